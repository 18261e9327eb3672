// The HTTP session over libsoup 3, the library the web engine already loads:
// one HTTP stack in the process, with the engine's proxy settings (the
// desktop's) and the system's certificate store.
#include <libsoup/soup.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string_view>
#include <thread>

#include "platform/http.h"
#include "platform/text.h"

namespace lv {
namespace {

using Clock = std::chrono::steady_clock;

constexpr gsize kReadChunk = 16384;
// Addresses as libsoup takes them.
constexpr auto kUriFlags = static_cast<GUriFlags>(SOUP_HTTP_URI_FLAGS);

struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct GUriUnref {
  void operator()(GUri* uri) const { g_uri_unref(uri); }
};
using UriPtr = std::unique_ptr<GUri, GUriUnref>;

struct GErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
using ErrorPtr = std::unique_ptr<GError, GErrorFree>;

// Closes a response without reading the rest of its body, as closing it
// otherwise does: a body without end would never close.
struct StreamAbandon {
  void operator()(GInputStream* stream) const {
    const GObjectPtr<GCancellable> now(g_cancellable_new());
    g_cancellable_cancel(now.get());
    g_input_stream_close(stream, now.get(), nullptr);
    g_object_unref(stream);
  }
};
using StreamPtr = std::unique_ptr<GInputStream, StreamAbandon>;

struct MainContextUnref {
  void operator()(GMainContext* context) const { g_main_context_unref(context); }
};
using MainContextPtr = std::unique_ptr<GMainContext, MainContextUnref>;

// The session's own context is the thread's default while libsoup works, so
// that nothing it sets up lands on the program's main context, whose thread
// runs the toolkit. Nobody iterates it: every call here blocks.
class ContextScope {
 public:
  explicit ContextScope(GMainContext* context) : context_(context) { g_main_context_push_thread_default(context_); }
  ~ContextScope() { g_main_context_pop_thread_default(context_); }
  ContextScope(const ContextScope&) = delete;
  ContextScope& operator=(const ContextScope&) = delete;

 private:
  GMainContext* context_;
};

// The waits of one request, as WinInet counts them: until the request has
// gone out, `connect`; then `receive` for each wait for data; and `total`
// for everything, redirects included. A watcher thread cancels the request
// when one runs out; a body trickling in meets the total deadline between
// two bytes.
class Deadline {
 public:
  Deadline(const HttpTimeouts& timeouts, GCancellable* cancellable)
      : timeouts_(timeouts),
        cancellable_(cancellable),
        end_(Clock::now() + timeouts.total),
        wait_end_(end_),
        watcher_([this](std::stop_token stop) { Watch(stop); }) {}
  Deadline(const Deadline&) = delete;
  Deadline& operator=(const Deadline&) = delete;

  // A request is about to go out, perhaps on a new connection.
  void Connecting() { WaitFor(timeouts_.connect); }
  // Something was sent or received: the next wait for data starts now.
  void Progress() { WaitFor(timeouts_.receive); }

  bool Expired() {
    std::lock_guard lock(mutex_);
    return expired_;
  }

 private:
  void WaitFor(std::chrono::milliseconds wait) {
    {
      std::lock_guard lock(mutex_);
      wait_end_ = Clock::now() + wait;
    }
    wakeup_.notify_one();  // the new wait may end before the one watched
  }

  void Watch(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    while (!stop.stop_requested()) {
      const Clock::time_point until = std::min(end_, wait_end_);
      if (Clock::now() >= until) {
        expired_ = true;
        lock.unlock();
        g_cancellable_cancel(cancellable_);
        return;
      }
      // Wakes at the stop, at the time, or when the wait changes.
      wakeup_.wait_until(lock, stop, until, [&] { return std::min(end_, wait_end_) != until; });
    }
  }

  const HttpTimeouts timeouts_;
  GCancellable* const cancellable_;
  std::mutex mutex_;
  std::condition_variable_any wakeup_;
  const Clock::time_point end_;
  Clock::time_point wait_end_;
  bool expired_ = false;
  std::jthread watcher_;  // last: started once the rest exists, stopped and joined first
};

void OnProgress(SoupMessage*, gpointer deadline) { static_cast<Deadline*>(deadline)->Progress(); }

// A certificate for another host name is accepted; an untrusted, expired or
// otherwise faulty one is not.
gboolean AcceptCertificate(SoupMessage*, GTlsCertificate*, GTlsCertificateFlags errors, gpointer) {
  return errors == G_TLS_CERTIFICATE_BAD_IDENTITY;
}

// The address with its path and query as written. GLib's parser rewrites
// them (bytes beyond ASCII escaped, escapes of letters undone), and the
// address goes out as it stands; the authority it may take apart.
UriPtr AddressAsWritten(const std::string& url) {
  const std::size_t authority = url.find("://");
  if (authority == std::string::npos) return nullptr;
  const std::size_t target = url.find_first_of("/?#", authority + 3);
  const UriPtr server(g_uri_parse(url.substr(0, target).c_str(), kUriFlags, nullptr));
  if (!server) return nullptr;
  const std::string rest = target == std::string::npos ? "" : url.substr(target, url.find('#', target) - target);
  const std::size_t query = rest.find('?');
  return UriPtr(g_uri_build(kUriFlags, g_uri_get_scheme(server.get()), g_uri_get_userinfo(server.get()),
                            g_uri_get_host(server.get()), g_uri_get_port(server.get()),
                            rest.substr(0, query).c_str(),
                            query == std::string::npos ? nullptr : rest.c_str() + query + 1, nullptr));
}

bool IsWebScheme(GUri* uri) {
  const std::string_view scheme = g_uri_get_scheme(uri);
  return scheme == "http" || scheme == "https";
}

// "Name: value" lines, in their order.
void AddHeaders(SoupMessage* message, const std::vector<std::wstring>& headers) {
  SoupMessageHeaders* target = soup_message_get_request_headers(message);
  for (const std::wstring& header : headers) {
    const std::string line = ToUtf8(header);
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    const std::size_t value = line.find_first_not_of(" \t", colon + 1);
    soup_message_headers_append(target, line.substr(0, colon).c_str(),
                                value == std::string::npos ? "" : line.c_str() + value);
  }
}

class SoupHttpSession : public HttpSession {
 public:
  SoupHttpSession(MainContextPtr context, GObjectPtr<SoupSession> session, const HttpTimeouts& timeouts)
      : context_(std::move(context)), session_(std::move(session)), timeouts_(timeouts) {}

  HttpOutcome Get(const HttpRequest& request, std::string& body) override {
    body.clear();
    const ContextScope scope(context_.get());
    const GObjectPtr<GCancellable> cancellable(g_cancellable_new());
    Deadline deadline(timeouts_, cancellable.get());
    UriPtr uri = AddressAsWritten(ToUtf8(request.url));
    for (int hop = 0; hop <= kMaxHttpRedirects; ++hop) {
      if (!uri || !IsWebScheme(uri.get())) return HttpOutcome::Failed;
      deadline.Connecting();
      const GObjectPtr<SoupMessage> message(soup_message_new_from_uri(SOUP_METHOD_GET, uri.get()));
      soup_message_add_flags(message.get(), SOUP_MESSAGE_NO_REDIRECT);
      AddHeaders(message.get(), request.headers);
      g_signal_connect(message.get(), "accept-certificate", G_CALLBACK(AcceptCertificate), nullptr);
      g_signal_connect(message.get(), "wrote-headers", G_CALLBACK(OnProgress), &deadline);
      g_signal_connect(message.get(), "got-headers", G_CALLBACK(OnProgress), &deadline);

      GError* error = nullptr;
      const StreamPtr stream(soup_session_send(session_.get(), message.get(), cancellable.get(), &error));
      if (!stream) return Failure(ErrorPtr(error), deadline);
      const guint status = soup_message_get_status(message.get());
      const char* location =
          soup_message_headers_get_one(soup_message_get_response_headers(message.get()), "Location");
      if (!IsHttpRedirect(static_cast<int>(status)) || location == nullptr) {
        return ReadBody(stream.get(), cancellable.get(), deadline, body);
      }
      uri.reset(g_uri_parse_relative(uri.get(), location, kUriFlags, nullptr));
    }
    return HttpOutcome::Failed;
  }

 private:
  static HttpOutcome Failure(ErrorPtr error, Deadline& deadline) {
    const bool timed_out = deadline.Expired() || g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_TIMED_OUT);
    return timed_out ? HttpOutcome::Timeout : HttpOutcome::Failed;
  }

  static HttpOutcome ReadBody(GInputStream* stream, GCancellable* cancellable, Deadline& deadline, std::string& body) {
    std::string received;
    char chunk[kReadChunk];
    for (;;) {
      GError* error = nullptr;
      const gssize read = g_input_stream_read(stream, chunk, sizeof chunk, cancellable, &error);
      if (read < 0) return Failure(ErrorPtr(error), deadline);
      if (read == 0) break;
      if (!AppendHttpBody(received, chunk, static_cast<std::size_t>(read))) return HttpOutcome::Failed;
      deadline.Progress();
    }
    body = std::move(received);
    return HttpOutcome::Ok;
  }

  MainContextPtr context_;
  GObjectPtr<SoupSession> session_;
  HttpTimeouts timeouts_;
};

}  // namespace

std::unique_ptr<HttpSession> CreateHttpSession(const std::wstring& user_agent, const HttpTimeouts& timeouts) {
  MainContextPtr context(g_main_context_new());
  const ContextScope scope(context.get());
  // No time-out of libsoup's own: the deadline counts every wait. The proxy
  // resolver stays the default one, the desktop's settings.
  GObjectPtr<SoupSession> session(
      soup_session_new_with_options("user-agent", ToUtf8(user_agent).c_str(), "timeout", 0U, nullptr));
  // The request's headers are the client's alone: no Accept-Encoding of
  // libsoup's, and the bodies come as they were sent.
  soup_session_remove_feature_by_type(session.get(), SOUP_TYPE_CONTENT_DECODER);
  return std::make_unique<SoupHttpSession>(std::move(context), std::move(session), timeouts);
}

}  // namespace lv
