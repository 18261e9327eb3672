// The fuzzers' HTTP session: it answers from what the fuzzer set and records
// each request, so that no input can ever make real traffic.
#include "support/fake_http.h"

#include <mutex>

namespace lv {
namespace fuzz {

namespace {
std::mutex g_mutex;
FakeHttp g_http;
}  // namespace

void SetFakeHttp(const FakeHttp& state) {
  std::lock_guard lock(g_mutex);
  g_http = state;
}

FakeHttp GetFakeHttp() {
  std::lock_guard lock(g_mutex);
  return g_http;
}

}  // namespace fuzz

namespace {

class FakeSession : public HttpSession {
 public:
  HttpOutcome Get(const HttpRequest& request, std::string& body) override {
    std::lock_guard lock(fuzz::g_mutex);
    fuzz::g_http.requested.push_back(request.url);
    body.clear();
    if (fuzz::g_http.outcome == HttpOutcome::Ok) body = fuzz::g_http.body;
    return fuzz::g_http.outcome;
  }
};

}  // namespace

std::unique_ptr<HttpSession> CreateHttpSession(const std::wstring&, const HttpTimeouts&) {
  return std::make_unique<FakeSession>();
}

}  // namespace lv
