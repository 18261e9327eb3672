// The real client on the real Windows desktop: a launcher started hidden
// (so it opens no server-list page) from a program folder of its own, and
// the game window it opens restored on WM_OPEN_GAME, as the server-list page
// asks for it. Where the WebBrowser control has no HTML engine (Wine here)
// no document ever completes: what every test can look at is the windows,
// their places and what the workers leave behind.
#pragma once

#include "test_desk.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/main_wnd.h"
#include "app/messages.h"
#include "game/vaziv_game.h"

namespace lv {

inline void PrintTo(const Rect& r, std::ostream* os) {
  *os << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}

}  // namespace lv

namespace lv::win32 {

// Runs everything posted to the GUI thread so far (the quit message comes after them).
inline void Pump() {
  platform().PostQuitMessage(0);
  platform().RunMessageLoop();
}

// Pumps the GUI thread's messages until `done` or `limit` has passed; whether `done` came.
template <typename Done>
bool PumpUntil(Done done, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    Pump();
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    ::Sleep(10);
  }
}

// Pumps the GUI thread's messages for `time`.
inline void PumpFor(std::chrono::milliseconds time) {
  PumpUntil([] { return false; }, time);
}

// The window's direct children, top of the z-order first.
inline std::vector<HWND> ChildrenOf(HWND parent) {
  std::vector<HWND> out;
  for (HWND child = ::GetWindow(parent, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    out.push_back(child);
  }
  return out;
}

// Where `child` is in `parent`'s client area.
inline Rect RectIn(HWND parent, HWND child) {
  RECT r{};
  ::GetWindowRect(child, &r);
  ::MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&r), 2);
  return Rect{r.left, r.top, r.right, r.bottom};
}

class GameWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH] = {};
    ASSERT_NE(::GetTempPathW(MAX_PATH, temp), 0u);
    folder_ = std::wstring(temp) + L"lv_game_" + std::to_wstring(::GetCurrentProcessId()) + L"_" +
              std::to_wstring(::GetTickCount());
    ASSERT_TRUE(::CreateDirectoryW(folder_.c_str(), nullptr)) << ::GetLastError();
    PrepareFolder();
    if (HasFatalFailure()) return;
    desk().SetModulePath(folder_ + L"\\LumioVeyra.exe");
    desk().TakeShellOpened();

    launcher_ = std::make_unique<CMainWnd>(1);
    ASSERT_NE(launcher_->GetSafeHwnd(), 0u);
    ASSERT_EQ(g_pMainWnd, launcher_.get());
    // Nothing listens on port 1: no page ever arrives.
    launcher_->m_strGameUrl = L"http://127.0.0.1:1/game/play?server=1";
    launcher_->m_strServerName = L"双线一区";
    launcher_->m_bGameMaximized = 0;  // restored, at the size it opens with
    platform().SendMessage(launcher_->GetSafeHwnd(), WM_OPEN_GAME, 0, 0);
    Pump();
    game_ = launcher_->m_pGameWnd;
    ASSERT_NE(game_, nullptr);
    game_hwnd_ = HwndOf(game_->GetSafeHwnd());
    ASSERT_NE(game_hwnd_, nullptr);
    ASSERT_TRUE(::IsWindowVisible(game_hwnd_));
  }

  void TearDown() override {
    CloseGame();
    if (launcher_) {
      platform().SendMessage(launcher_->GetSafeHwnd(), wm::CLOSE, 0, 0);  // its tray icon goes with it
      launcher_.reset();
      Pump();  // the quit message that the launcher's end posts
    }
    desk().SetModulePath(L"");
    desk().TakeShellOpened();
    if (!folder_.empty()) {
      ::DeleteFileW((folder_ + L"\\static.ini").c_str());
      EXPECT_TRUE(::RemoveDirectoryW(folder_.c_str())) << "the program folder holds more than static.ini";
    }
  }

  // What an installer leaves in the program's folder before the program
  // starts there: the launcher reads servers.ini when it starts. A test that
  // adds files takes them away again before TearDown, which expects only
  // static.ini.
  virtual void PrepareFolder() {}

  // Takes the game window down as the launcher does (without showing the
  // launcher again), then waits until its workers have ended.
  void CloseGame() {
    if (!launcher_ || !launcher_->m_pGameWnd) return;
    const std::weak_ptr<GameThreadState> shared = launcher_->m_pGameWnd->m_pShared;
    platform().SendMessage(launcher_->m_pGameWnd->GetSafeHwnd(), wm::CLOSE, 0, 0);
    delete launcher_->m_pGameWnd;
    launcher_->m_pGameWnd = nullptr;
    game_ = nullptr;
    EXPECT_TRUE(PumpUntil([&] { return shared.expired(); })) << "a worker of the game window is still running";
  }

  // The game window's client area, which the panels are placed in.
  Size GameClientSize() const {
    RECT r{};
    ::GetClientRect(game_hwnd_, &r);
    return Size{r.right - r.left, r.bottom - r.top};
  }

  std::wstring folder_;  // the program's folder
  std::unique_ptr<CMainWnd> launcher_;
  CVazivGame* game_ = nullptr;
  HWND game_hwnd_ = nullptr;
};

}  // namespace lv::win32
