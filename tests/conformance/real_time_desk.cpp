#include "tests/conformance/real_time_desk.h"

#include <chrono>
#include <filesystem>
#include <fstream>

#include "platform/text.h"

namespace lv::conformance {

class RealTimeDesk::Poller : public Window {
 public:
  static constexpr unsigned kTimerId = 1, kPeriodMs = 5;

  std::function<bool()> done;
  std::chrono::steady_clock::time_point deadline;

  LRESULT WindowProc(unsigned message, WPARAM wParam, LPARAM lParam) override {
    if (message == wm::TIMER && wParam == kTimerId && done &&
        (done() || std::chrono::steady_clock::now() >= deadline)) {
      done = nullptr;
      platform().KillTimer(GetSafeHwnd(), kTimerId);
      platform().PostQuitMessage(0);
      return 0;
    }
    return Default(message, wParam, lParam);
  }
};

RealTimeDesk::RealTimeDesk() : poller_(std::make_unique<Poller>()) {}

RealTimeDesk::~RealTimeDesk() {
  if (const Handle h = poller_->GetSafeHwnd()) platform().DestroyWindow(h);
}

bool RealTimeDesk::RunUntil(const std::function<bool()>& done, unsigned timeout_ms) {
  if (!poller_->GetSafeHwnd()) {
    WindowSpec spec;
    spec.style = ws::POPUP;
    spec.ex_style = ws::EX_TOOLWINDOW;
    spec.rect = Rect{0, 0, 1, 1};
    platform().CreateWindowFor(poller_.get(), spec);  // never shown
  }
  poller_->done = done;
  poller_->deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  platform().SetTimer(poller_->GetSafeHwnd(), Poller::kTimerId, Poller::kPeriodMs);
  platform().RunMessageLoop();
  return done();
}

// A page of its own, from a file, in a pane of a window of its own: the
// engine runs pages if its document completes as HTML. A Windows control
// without its HTML engine never gets that far.
bool RealTimeDesk::RunsPages() {
  if (runs_pages_) return *runs_pages_;
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / "lv-engine-probe";
  fs::create_directories(folder);
  std::ofstream(folder / "probe.html", std::ios::binary) << "<!DOCTYPE html><html><body>probe</body></html>";
  std::string path = (folder / "probe.html").generic_string();
  if (path.front() != '/') path.insert(path.begin(), '/');  // C:/... on Windows
  const std::wstring url = FromUtf8("file://" + path);

  struct Completion : BrowserEvents {
    std::wstring url;
    bool complete = false;
    void OnDocumentComplete(const std::wstring& done) override { complete = complete || done == url; }
  } events;
  events.url = url;
  class Owner : public Window {} owner;
  WindowSpec spec;
  spec.style = ws::POPUP;
  spec.rect = Rect{0, 0, 200, 100};
  const Handle h = platform().CreateWindowFor(&owner, spec);
  std::unique_ptr<BrowserPane> pane = platform().CreateBrowserPane(h, Rect{0, 0, 200, 100}, 1, &events);
  bool runs = false;
  if (pane) {
    pane->Navigate(url);
    // A real engine loads a local file in well under a second; a loaded
    // machine gets ample room.
    runs = RunUntil([&] { return events.complete; }, 20000) && pane->IsDocumentHtml();
  }
  pane.reset();
  platform().DestroyWindow(h);
  std::error_code ec;
  fs::remove_all(folder, ec);
  runs_pages_ = runs;
  return runs;
}

}  // namespace lv::conformance
