// The seam tests on Windows (Wine under Xvfb in the tests): the user's hands
// are SendInput, the eyes the screen's device context.
#include "platform/win32/windows_api.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/conformance/real_time_desk.h"

namespace lv::conformance {
namespace {

using namespace std::chrono_literals;

// Sends the press and the release in one SendInput call, so they reach the input stream back to
// back; only the second carries KEYEVENTF_KEYUP.
void SendKey(unsigned vk) {
  INPUT keys[2] = {};
  for (INPUT& key : keys) {
    key.type = INPUT_KEYBOARD;
    key.ki.wVk = static_cast<WORD>(vk);
  }
  keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
  ::SendInput(2, keys, sizeof(INPUT));
}

// The message boxes of this program, by their dialog class.
BOOL CALLBACK FindMessageBoxIn(HWND w, ::LPARAM out) {
  DWORD pid = 0;
  ::GetWindowThreadProcessId(w, &pid);
  wchar_t cls[16] = {};
  ::GetClassNameW(w, cls, 16);
  // Only visible windows of this process count. Returning FALSE stops EnumWindows at the first
  // match, whose handle goes out through out. The 16-character buffer is long enough for the
  // dialog class name.
  if (pid == ::GetCurrentProcessId() && ::IsWindowVisible(w) && lstrcmpW(cls, L"#32770") == 0) {
    *reinterpret_cast<HWND*>(out) = w;
    return FALSE;
  }
  return TRUE;
}

HWND FindMessageBox() {
  HWND found = nullptr;
  ::EnumWindows(FindMessageBoxIn, reinterpret_cast<::LPARAM>(&found));
  // Null when no such box is shown.
  return found;
}

class Win32Desk : public RealTimeDesk {
 public:
  ~Win32Desk() override {
    // A joinable std::thread must be joined before it is destroyed, so a pending answerer is
    // waited for here.
    if (answerer_.joinable()) answerer_.join();
  }
  std::string name() const override { return "win32"; }

  void MoveMouse(Point screen) override {
    INPUT move{};
    move.type = INPUT_MOUSE;
    // Absolute input is scaled to 0..65535 across the screen, and adding 65535 rounds up. For
    // example x 100 on a 1366 wide screen gives (6553600+65535)/1366 = 4845.
    move.mi.dx = static_cast<LONG>((screen.x * 65536 + 65535) / ::GetSystemMetrics(SM_CXSCREEN));
    move.mi.dy = static_cast<LONG>((screen.y * 65536 + 65535) / ::GetSystemMetrics(SM_CYSCREEN));
    move.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    ::SendInput(1, &move, sizeof move);
  }
  void Click(Point screen) override {
    MoveMouse(screen);
    INPUT buttons[2] = {};
    buttons[0].type = buttons[1].type = INPUT_MOUSE;
    buttons[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    buttons[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    ::SendInput(2, buttons, sizeof(INPUT));
  }
  void PressKey(unsigned vk) override { SendKey(vk); }
  void AnswerNextMessageBox(unsigned vk) override {
    if (answerer_.joinable()) answerer_.join();
    // The box blocks the thread that shows it, so the answer comes from another thread. It polls
    // every 20 ms for up to 10 s, raises the box, waits 100 ms, and then sends the key. An earlier
    // answerer is joined first, so only one runs.
    answerer_ = std::thread([vk] {
      for (auto until = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < until;) {
        if (const HWND box = FindMessageBox()) {
          ::SetForegroundWindow(box);
          std::this_thread::sleep_for(100ms);
          SendKey(vk);
          return;
        }
        std::this_thread::sleep_for(20ms);
      }
    });
  }
  std::optional<std::uint32_t> PixelAt(Point screen) override {
    const HDC dc = ::GetDC(nullptr);
    const COLORREF c = ::GetPixel(dc, screen.x, screen.y);
    ::ReleaseDC(nullptr, dc);
    if (c == CLR_INVALID) return std::nullopt;
    // COLORREF keeps red in its low byte; this repacks the colour as 0xRRGGBB.
    return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
  }

 private:
  std::thread answerer_;
};

Win32Desk* g_desk = nullptr;

// After the test program's own environment (win32_environment.cpp), which
// sets the platform up.
class Win32DeskEnvironment : public testing::Environment {
 public:
  // Created here, after the environment that sets the platform up, so desk() is valid only between
  // SetUp and TearDown.
  void SetUp() override { g_desk = new Win32Desk; }
  void TearDown() override { delete g_desk; }
};

testing::Environment* const kEnvironment = testing::AddGlobalTestEnvironment(new Win32DeskEnvironment);

}  // namespace

Desk& desk() { return *g_desk; }

}  // namespace lv::conformance
