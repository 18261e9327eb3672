// Waiting on a real desktop: the backend's own message loop runs, and a
// hidden window's timer looks every few milliseconds whether the wait is
// over. Shared by the GTK and the Windows runners.
#pragma once

#include <memory>
#include <optional>

#include "tests/conformance/desk.h"

namespace lv::conformance {

class RealTimeDesk : public Desk {
 public:
  RealTimeDesk();
  ~RealTimeDesk() override;
  bool RunUntil(const std::function<bool()>& done, unsigned timeout_ms) override;
  bool RunsPages() override;

 private:
  std::optional<bool> runs_pages_;
  class Poller;
  std::unique_ptr<Poller> poller_;
};

}  // namespace lv::conformance
