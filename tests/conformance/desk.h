// What a seam test needs of a desktop beyond the seam itself: a way to run
// the GUI until something has happened, the user's hands (mouse, keys, the
// answer to a message box) and eyes (a pixel on screen). Each backend's
// runner provides one; the tests are written once, against Platform and
// this.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/platform.h"

namespace lv::conformance {

class Desk {
 public:
  virtual ~Desk() = default;
  // "headless", "gtk" or "win32", for the tests that name a platform they skip.
  virtual std::string name() const = 0;

  // Runs the GUI thread's message loop until done() holds, or until
  // timeout_ms of the backend's clock have passed; returns done().
  virtual bool RunUntil(const std::function<bool()>& done, unsigned timeout_ms = 5000) = 0;
  // Runs the loop for a while with nothing to wait for: what is under way
  // (the window manager's answers, queued messages) arrives meanwhile.
  void Settle(unsigned ms = 150) {
    RunUntil([] { return false; }, ms);
  }

  // The user's mouse, at screen coordinates.
  virtual void MoveMouse(Point screen) = 0;
  virtual void Click(Point screen) = 0;  // the left button pressed and let go
  // A key pressed and let go, to the window with the keyboard focus.
  virtual void PressKey(unsigned vk) = 0;
  // The next message box that comes up is answered with this key (vk::RETURN
  // for its default button, vk::ESCAPE), as a user would press it.
  virtual void AnswerNextMessageBox(unsigned vk) = 0;
  // Whether the desktop's browser engine runs pages: not the headless pane,
  // and not a Windows control without its HTML engine (Wine here), which
  // cannot be created or never completes a navigation. Found out once.
  virtual bool RunsPages() = 0;
  // The colour (0xRRGGBB) on screen at a point; none where the backend keeps
  // no pixels.
  virtual std::optional<std::uint32_t> PixelAt(Point screen) = 0;
};

Desk& desk();

// Why a test is skipped on a platform, for the tests' output.
#define LV_SKIP_ON(platform_name, reason)                                                 \
  if (::lv::conformance::desk().name() == (platform_name)) GTEST_SKIP() << (reason)

}  // namespace lv::conformance
