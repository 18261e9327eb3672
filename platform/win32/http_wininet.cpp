// The HTTP session over WinInet.
#include "platform/win32/windows_api.h"

#include <wininet.h>

#include <algorithm>
#include <chrono>

#include "platform/http.h"

namespace lv {
namespace {

using Clock = std::chrono::steady_clock;

constexpr DWORD_PTR kContext = 1;
constexpr DWORD kReadChunk = 1024;
// Always from the server, never into the cache, and the connection kept for
// the next request. Redirects are followed here rather than by WinInet, so
// that they go to http and https only and stop after kMaxHttpRedirects hops.
constexpr DWORD kRequestFlags =
    INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_KEEP_CONNECTION | INTERNET_FLAG_NO_AUTO_REDIRECT;
// A certificate for another host name is accepted; every other fault is not.
constexpr DWORD kSecureFlags = INTERNET_FLAG_SECURE | INTERNET_FLAG_IGNORE_CERT_CN_INVALID;

class InternetHandle {
 public:
  explicit InternetHandle(HINTERNET h) : h_(h) {}
  ~InternetHandle() {
    if (h_) ::InternetCloseHandle(h_);
  }
  InternetHandle(const InternetHandle&) = delete;
  InternetHandle& operator=(const InternetHandle&) = delete;
  HINTERNET get() const { return h_; }
  explicit operator bool() const { return h_ != nullptr; }

 private:
  HINTERNET h_;
};

HttpOutcome FailureOutcome() {
  return ::GetLastError() == ERROR_INTERNET_TIMEOUT ? HttpOutcome::Timeout : HttpOutcome::Failed;
}

// Scheme, host, port and the object (path and query) of an address, taken
// apart without decoding or escaping anything.
struct Address {
  INTERNET_SCHEME scheme = INTERNET_SCHEME_UNKNOWN;
  std::wstring host;
  INTERNET_PORT port = 0;
  std::wstring object;
};

bool Parse(const std::wstring& url, Address& address) {
  URL_COMPONENTSW parts{};
  parts.dwStructSize = sizeof parts;
  parts.dwHostNameLength = 1;  // non-zero lengths with null pointers: point into `url`
  parts.dwUrlPathLength = 1;
  parts.dwExtraInfoLength = 1;
  if (!::InternetCrackUrlW(url.c_str(), static_cast<DWORD>(url.size()), 0, &parts)) return false;
  address.scheme = parts.nScheme;
  address.host.assign(parts.lpszHostName, parts.dwHostNameLength);
  address.port = parts.nPort;
  address.object.assign(parts.lpszUrlPath, parts.dwUrlPathLength);
  address.object.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
  if (address.object.empty()) address.object = L"/";
  return true;
}

// Set on every request: not every WinInet hands the session's time-outs
// down to its requests. No wait may outlast the request's deadline.
void SetTimeouts(HINTERNET request, const HttpTimeouts& timeouts, std::chrono::milliseconds left) {
  DWORD connect_ms = static_cast<DWORD>(std::min(timeouts.connect, left).count());
  DWORD receive_ms = static_cast<DWORD>(std::min(timeouts.receive, left).count());
  ::InternetSetOptionW(request, INTERNET_OPTION_CONNECT_TIMEOUT, &connect_ms, sizeof connect_ms);
  ::InternetSetOptionW(request, INTERNET_OPTION_RECEIVE_TIMEOUT, &receive_ms, sizeof receive_ms);
}

// Reads what has arrived, never waiting for a whole chunk (a read waits for
// every byte it asks for), so that a body trickling in meets the deadline
// between two reads.
HttpOutcome ReadBody(HINTERNET file, Clock::time_point deadline, std::string& body) {
  std::string received;
  char chunk[kReadChunk];
  for (;;) {
    if (Clock::now() >= deadline) return HttpOutcome::Timeout;
    DWORD available = 0;
    if (!::InternetQueryDataAvailable(file, &available, 0, 0)) return FailureOutcome();
    DWORD read = 0;
    if (!::InternetReadFile(file, chunk, std::clamp<DWORD>(available, 1, kReadChunk), &read)) return FailureOutcome();
    if (read == 0) break;
    if (!AppendHttpBody(received, chunk, read)) return HttpOutcome::Failed;
  }
  body = std::move(received);
  return HttpOutcome::Ok;
}

class WinInetSession : public HttpSession {
 public:
  WinInetSession(HINTERNET session, const HttpTimeouts& timeouts) : session_(session), timeouts_(timeouts) {}

  HttpOutcome Get(const HttpRequest& request, std::string& body) override {
    body.clear();
    const Clock::time_point deadline = Clock::now() + timeouts_.total;
    std::wstring url = request.url;
    for (int hop = 0; hop <= kMaxHttpRedirects; ++hop) {
      std::wstring location;
      const HttpOutcome outcome = Fetch(url, request.headers, deadline, body, location);
      if (outcome != HttpOutcome::Ok || location.empty()) return outcome;
      url = location;  // a scheme other than http and https fails at the next Fetch
    }
    return HttpOutcome::Failed;
  }

 private:
  // One request. A redirect gives its target in `location`, resolved against
  // `url`, and no body.
  HttpOutcome Fetch(const std::wstring& url, const std::vector<std::wstring>& headers, Clock::time_point deadline,
                    std::string& body, std::wstring& location) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return HttpOutcome::Timeout;
    Address address;
    if (!Parse(url, address)) return HttpOutcome::Failed;
    const bool secure = address.scheme == INTERNET_SCHEME_HTTPS;
    if (!secure && address.scheme != INTERNET_SCHEME_HTTP) return HttpOutcome::Failed;

    const InternetHandle connection(::InternetConnectW(session_.get(), address.host.c_str(), address.port, nullptr,
                                                       nullptr, INTERNET_SERVICE_HTTP,
                                                       INTERNET_FLAG_KEEP_CONNECTION | (secure ? INTERNET_FLAG_SECURE : 0),
                                                       kContext));
    if (!connection) return FailureOutcome();
    const InternetHandle file(::HttpOpenRequestW(connection.get(), L"GET", address.object.c_str(), nullptr, nullptr,
                                                 nullptr, kRequestFlags | (secure ? kSecureFlags : 0), kContext));
    if (!file) return FailureOutcome();
    SetTimeouts(file.get(), timeouts_, left);
    for (const std::wstring& header : headers) {
      ::HttpAddRequestHeadersW(file.get(), header.c_str(), static_cast<DWORD>(-1), HTTP_ADDREQ_FLAG_ADD_IF_NEW);
    }
    if (!::HttpSendRequestW(file.get(), nullptr, 0, nullptr, 0)) return FailureOutcome();
    if (IsRedirect(file.get())) return RedirectTarget(file.get(), url, location);
    return ReadBody(file.get(), deadline, body);
  }

  static bool IsRedirect(HINTERNET file) {
    DWORD status = 0, size = sizeof status;
    if (!::HttpQueryInfoW(file, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr)) return false;
    return IsHttpRedirect(static_cast<int>(status));
  }

  static HttpOutcome RedirectTarget(HINTERNET file, const std::wstring& url, std::wstring& location) {
    std::wstring target(INTERNET_MAX_URL_LENGTH, L'\0');
    DWORD size = static_cast<DWORD>(target.size() * sizeof(wchar_t));
    if (!::HttpQueryInfoW(file, HTTP_QUERY_LOCATION, target.data(), &size, nullptr)) return HttpOutcome::Failed;
    target.resize(size / sizeof(wchar_t));
    std::wstring combined(INTERNET_MAX_URL_LENGTH, L'\0');
    DWORD length = static_cast<DWORD>(combined.size());
    if (!::InternetCombineUrlW(url.c_str(), target.c_str(), combined.data(), &length, ICU_NO_ENCODE)) {
      return HttpOutcome::Failed;
    }
    combined.resize(length);
    location = std::move(combined);
    return HttpOutcome::Ok;
  }

  InternetHandle session_;
  HttpTimeouts timeouts_;
};

}  // namespace

std::unique_ptr<HttpSession> CreateHttpSession(const std::wstring& user_agent, const HttpTimeouts& timeouts) {
  const HINTERNET session = ::InternetOpenW(user_agent.c_str(), INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
  if (!session) return nullptr;
  return std::make_unique<WinInetSession>(session, timeouts);
}

}  // namespace lv
