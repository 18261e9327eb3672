#include "tests/conformance/real_time_desk.h"

#include <chrono>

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

}  // namespace lv::conformance
