// The HTTP session over libcurl, loaded on the first request: linked, it
// would load its TLS, directory and key libraries at every start, long
// before the first report goes out, and make each start slower.
#include <curl/curl.h>
#include <dlfcn.h>

#include <algorithm>

#include "platform/http.h"
#include "platform/text.h"

namespace lv {
namespace {

// Both schemes the client speaks; nothing else may be reached through a URL.
constexpr char kProtocols[] = "http,https";
constexpr long kMaxRedirects = 10;

constexpr char kLibrary[] = "libcurl.so.4";

// The few functions the session calls.
struct Curl {
  decltype(&curl_global_init) global_init;
  decltype(&curl_easy_init) easy_init;
  decltype(&curl_easy_setopt) easy_setopt;
  decltype(&curl_easy_perform) easy_perform;
  decltype(&curl_easy_cleanup) easy_cleanup;
  decltype(&curl_slist_append) slist_append;
  decltype(&curl_slist_free_all) slist_free_all;
};

template <typename Function>
bool Find(void* library, const char* name, Function& out) {
  out = reinterpret_cast<Function>(dlsym(library, name));
  return out != nullptr;
}

// Null when libcurl is missing or will not start; loaded and started once,
// whichever thread asks first, and kept for the program's life.
const Curl* LoadCurl() {
  static const Curl* loaded = []() -> const Curl* {
    void* library = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!library) return nullptr;
    static Curl curl;
    const bool found = Find(library, "curl_global_init", curl.global_init) &&
                       Find(library, "curl_easy_init", curl.easy_init) &&
                       Find(library, "curl_easy_setopt", curl.easy_setopt) &&
                       Find(library, "curl_easy_perform", curl.easy_perform) &&
                       Find(library, "curl_easy_cleanup", curl.easy_cleanup) &&
                       Find(library, "curl_slist_append", curl.slist_append) &&
                       Find(library, "curl_slist_free_all", curl.slist_free_all);
    return found && curl.global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK ? &curl : nullptr;
  }();
  return loaded;
}

// Taking less than it is given makes libcurl fail the transfer.
size_t AppendBody(char* data, size_t size, size_t count, void* body) {
  std::string& text = *static_cast<std::string*>(body);
  const size_t bytes = size * count;
  if (bytes > kMaxHttpBody - text.size()) return 0;
  text.append(data, bytes);
  return bytes;
}

// libcurl's stall rule (less than 1 byte a second for N seconds) stands in
// for WinInet's receive time-out; it works in whole seconds.
long StallSeconds(std::chrono::milliseconds receive) {
  const auto seconds = std::chrono::ceil<std::chrono::seconds>(receive).count();
  return std::max<long>(1, static_cast<long>(seconds));
}

class HeaderList {
 public:
  HeaderList(const Curl& curl, const std::vector<std::wstring>& headers) : curl_(curl) {
    for (const std::wstring& header : headers) list_ = curl_.slist_append(list_, ToUtf8(header).c_str());
  }
  ~HeaderList() { curl_.slist_free_all(list_); }
  HeaderList(const HeaderList&) = delete;
  HeaderList& operator=(const HeaderList&) = delete;
  curl_slist* get() const { return list_; }

 private:
  const Curl& curl_;
  curl_slist* list_ = nullptr;
};

class CurlSession : public HttpSession {
 public:
  CurlSession(const Curl& curl, CURL* handle, const std::wstring& user_agent, const HttpTimeouts& timeouts)
      : curl_(curl), handle_(handle) {
    Set(CURLOPT_USERAGENT, ToUtf8(user_agent).c_str());
    Set(CURLOPT_PROTOCOLS_STR, kProtocols);
    // A receiver that moved keeps its reports, as with WinInet: redirects
    // are followed, to http and https only, a bounded number of times.
    Set(CURLOPT_FOLLOWLOCATION, 1L);
    Set(CURLOPT_REDIR_PROTOCOLS_STR, kProtocols);
    Set(CURLOPT_MAXREDIRS, kMaxRedirects);
    Set(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    Set(CURLOPT_NOSIGNAL, 1L);  // sessions run on worker threads
    Set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeouts.connect.count()));
    Set(CURLOPT_LOW_SPEED_LIMIT, 1L);
    Set(CURLOPT_LOW_SPEED_TIME, StallSeconds(timeouts.receive));
    Set(CURLOPT_TIMEOUT_MS, static_cast<long>(timeouts.total.count()));
    // A certificate for another host name is accepted; an untrusted,
    // expired or otherwise faulty one is not.
    Set(CURLOPT_SSL_VERIFYPEER, 1L);
    Set(CURLOPT_SSL_VERIFYHOST, 0L);
    Set(CURLOPT_WRITEFUNCTION, AppendBody);
  }
  ~CurlSession() override { curl_.easy_cleanup(handle_); }
  CurlSession(const CurlSession&) = delete;
  CurlSession& operator=(const CurlSession&) = delete;

  HttpOutcome Get(const HttpRequest& request, std::string& body) override {
    body.clear();
    const HeaderList headers(curl_, request.headers);
    Set(CURLOPT_URL, ToUtf8(request.url).c_str());
    Set(CURLOPT_HTTPGET, 1L);
    Set(CURLOPT_HTTPHEADER, headers.get());
    Set(CURLOPT_WRITEDATA, &body);
    const CURLcode code = curl_.easy_perform(handle_);
    Set(CURLOPT_HTTPHEADER, nullptr);
    if (code == CURLE_OK) return HttpOutcome::Ok;
    body.clear();
    return code == CURLE_OPERATION_TIMEDOUT ? HttpOutcome::Timeout : HttpOutcome::Failed;
  }

 private:
  template <typename Value>
  void Set(CURLoption option, Value value) {
    curl_.easy_setopt(handle_, option, value);
  }

  const Curl& curl_;
  CURL* handle_;
};

}  // namespace

std::unique_ptr<HttpSession> CreateHttpSession(const std::wstring& user_agent, const HttpTimeouts& timeouts) {
  const Curl* curl = LoadCurl();
  if (!curl) return nullptr;
  CURL* handle = curl->easy_init();
  if (!handle) return nullptr;
  return std::make_unique<CurlSession>(*curl, handle, user_agent, timeouts);
}

}  // namespace lv
