// The system's HTTP stack: one GET at a time on a session that keeps its
// settings between requests. WinInet on Windows, libsoup elsewhere.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace lv {

enum class HttpOutcome {
  Ok,       // a response was received and its body read, whatever its status
  Timeout,  // the server did not connect or answer in time
  Failed,   // any other failure: name, connection, certificate, protocol
};

// Modelled on WinInet's documented defaults (connect one minute, receive 30
// seconds), so every backend gives up after the same waits. `receive` is the
// longest time without any data arriving.
// `total` bounds the whole request, redirects included: a server that
// trickles its body in never ends one otherwise.
struct HttpTimeouts {
  std::chrono::milliseconds connect{60000};
  std::chrono::milliseconds receive{30000};
  std::chrono::milliseconds total{30000};
};

// The client's answers are a few bytes. A server, or anyone on the path of a
// plain-http request, could otherwise stream without end into the 32-bit
// program until an allocation fails.
inline constexpr std::size_t kMaxHttpBody = 1 << 20;

// Appends `size` bytes to a body being received; false, leaving the body as
// it was, when they would take it past kMaxHttpBody.
inline bool AppendHttpBody(std::string& body, const char* data, std::size_t size) {
  if (size > kMaxHttpBody - body.size()) return false;
  body.append(data, size);
  return true;
}

// A receiver that moved keeps its reports: the backends follow redirects
// themselves, to http and https addresses only and this many hops at most
// (not every system's own limit stops a loop).
inline constexpr int kMaxHttpRedirects = 10;

// The statuses whose Location is followed.
inline constexpr bool IsHttpRedirect(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

struct HttpRequest {
  std::wstring url;                  // sent as it stands: nothing is escaped
  std::vector<std::wstring> headers;  // whole lines such as "Accept-Language: zh-cn", in order
};

// A session belongs to one thread. Requests are never answered from a cache
// and never stored in one; redirects are followed, to http and https
// addresses only and for a bounded number of hops. HTTPS accepts a
// certificate issued for another host name and refuses every other
// certificate fault.
class HttpSession {
 public:
  virtual ~HttpSession() = default;
  // GET. `body` receives every byte of the response body on Ok and is left
  // empty otherwise. A body longer than kMaxHttpBody fails the request; one
  // that takes longer than the timeouts' total times out.
  virtual HttpOutcome Get(const HttpRequest& request, std::string& body) = 0;
};

// Null when the system refuses to open a session.
std::unique_ptr<HttpSession> CreateHttpSession(const std::wstring& user_agent, const HttpTimeouts& timeouts);

}  // namespace lv
