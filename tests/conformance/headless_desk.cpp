// The seam tests on the tests' own desktop: its clock runs only when the
// desk advances it, so waiting costs next to no time.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/headless/headless_platform.h"
#include "tests/conformance/desk.h"

namespace lv::conformance {
namespace {

constexpr unsigned kStepMs = 10;

class HeadlessDesk : public Desk {
 public:
  headless::HeadlessPlatform platform;

  std::string name() const override { return "headless"; }
  bool RunUntil(const std::function<bool()>& done, unsigned timeout_ms) override {
    for (unsigned waited = 0;; waited += kStepMs) {
      platform.Pump();
      if (done()) return true;
      if (waited >= timeout_ms) return false;
      // Worker threads run in real time: give them some of it with each step.
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      platform.AdvanceTime(kStepMs);
    }
  }
  void MoveMouse(Point screen) override { platform.MouseAt(wm::MOUSEMOVE, screen); }
  void Click(Point screen) override {
    platform.MouseAt(wm::LBUTTONDOWN, screen);
    platform.MouseAt(wm::LBUTTONUP, screen);
  }
  void PressKey(unsigned vk) override {
    if (const Handle h = platform.focus()) {
      platform.Key(h, wm::KEYDOWN, vk);
      platform.Key(h, wm::KEYUP, vk);
    }
  }
  void AnswerNextMessageBox(unsigned vk) override {
    platform.AnswerNextMessageBox(vk == vk::ESCAPE ? mb::IDCANCEL : mb::IDOK);
  }
  bool RunsPages() override { return false; }  // the behaviour tests fire its events themselves
  std::optional<std::uint32_t> PixelAt(Point) override { return std::nullopt; }
};

HeadlessDesk* g_desk = nullptr;

class HeadlessEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    g_desk = new HeadlessDesk;
    SetPlatform(&g_desk->platform);
  }
  void TearDown() override {
    SetPlatform(nullptr);
    delete g_desk;
  }
};

testing::Environment* const kEnvironment = testing::AddGlobalTestEnvironment(new HeadlessEnvironment);

}  // namespace

Desk& desk() { return *g_desk; }

}  // namespace lv::conformance
