/*
 * Tests the game window as a whole under the headless desk. The cases cover its opening size and
 * place for several screens, its minimum track size, and maximise and restore in step with the
 * launcher's remembered flag. They also cover the return to the launcher, opening without a
 * browser pane, edge hit-testing with cursors, the start of drags, layout for an offset work area,
 * paint order and the title text. Further cases cover how keys pass between the window, the
 * browser pane and the engine's accelerators, and what closing releases. The coordinates given to
 * Mouse and HitAt are relative to the window's top-left corner.
 */
#include <gtest/gtest.h>

#include "browser/web_dlg.h"
#include "support/game_fixture.h"

namespace lv {
namespace {

using headless::DrawOp;

class GameWindowTest : public testing::GameTest {
 protected:
  // Opens the game window restored, where its geometry is its own.
  void OpenRestored(Size screen = {1366, 768}, Rect work_area = {0, 0, 1366, 728}) {
    StartLauncher(screen, work_area);
    launcher->m_bGameMaximized = 0;
    OpenGame();
  }
  // Turns window-relative coordinates into screen coordinates by adding the recorded window
  // rectangle's top-left corner.
  Point Screen(int x, int y) { return Point{st().rect.left + x, st().rect.top + y}; }
  LRESULT HitAt(int x, int y) {
    const Point s = Screen(x, y);
    return desk.HitTest(h, s.x, s.y);
  }
};

// On a 1366 screen the window is 1300 x 688 with its left edge at (1366-1300)/2 = 33. On screens
// of 1280 or less it takes the full screen width at left 0.
TEST_F(GameWindowTest, OpensCentredAtTheSizeTheScreenAllows) {
  const struct {
    Size screen;
    Rect window;
  } kCases[] = {
      {{1366, 768}, {33, 21, 33 + 1300, 21 + 688}},
      {{1280, 1024}, {0, 83, 1280, 83 + 820}},
      {{1024, 768}, {0, 21, 1024, 21 + 688}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.screen.cx);
    OpenRestored(c.screen, Rect{0, 0, c.screen.cx, c.screen.cy - 40});
    EXPECT_EQ(st().rect, c.window);
    EXPECT_EQ(game->m_nWidth, c.window.Width());
    EXPECT_EQ(game->m_nHeight, c.window.Height());
    EXPECT_EQ(st().text, L"LumioVeyra");
    EXPECT_TRUE(st().visible);
    EXPECT_FALSE(desk.state(launcher->GetSafeHwnd()).visible);
    ASSERT_NE(pane(), nullptr);
    EXPECT_EQ(pane()->control_id(), 175);
    // Below the caption band from the start, inside a 2-pixel frame.
    EXPECT_EQ(pane()->rect, (Rect{2, 40, c.window.Width() - 2, c.window.Height() - 2}));
    EXPECT_EQ(g_pGameWnd, game);
    CloseGame();
  }
}

TEST_F(GameWindowTest, TracksNoSmallerThan1050By700) {
  OpenRestored({1024, 768});
  MinMaxInfo info{};
  // The minimum holds even on a 1024 screen, narrower than the minimum width itself.
  platform().SendMessage(h, wm::GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(info.min_track_size.x, 1050);
  EXPECT_EQ(info.min_track_size.y, 700);
}

TEST_F(GameWindowTest, LauncherOpensItMaximisedAndTakesItBackWithTheListReloaded) {
  StartLauncher();
  OpenGame();
  EXPECT_TRUE(st().zoomed);
  EXPECT_EQ(st().rect, (Rect{0, 0, 1366, 728}));
  EXPECT_EQ(game->m_nWidth, 1366);
  EXPECT_EQ(game->m_nHeight, 728);
  EXPECT_EQ(pane()->rect, (Rect{2, 40, 1364, 726}));
  EXPECT_TRUE(st().visible);
  EXPECT_FALSE(desk.state(launcher->GetSafeHwnd()).visible);

  headless::FakeBrowserPane* list = desk.PaneOf(launcher->m_pWebDlg->GetSafeHwnd());
  ASSERT_NE(list, nullptr);
  const int refreshes = list->refreshes;
  // The launcher handles the post: it destroys the game window, reloads its list once, and shows
  // itself in the foreground.
  platform().PostMessage(launcher->GetSafeHwnd(), WM_BACK_TO_LAUNCHER, 0, 0);
  desk.Pump();
  EXPECT_EQ(launcher->m_pGameWnd, nullptr);
  EXPECT_FALSE(platform().IsWindow(h));
  EXPECT_EQ(list->refreshes, refreshes + 1);
  EXPECT_TRUE(desk.state(launcher->GetSafeHwnd()).visible);
  EXPECT_TRUE(desk.state(launcher->GetSafeHwnd()).foreground);
  EXPECT_EQ(g_pGameWnd, nullptr);
}

TEST_F(GameWindowTest, WithoutABrowserNoGameWindowIsLeftAndTheLauncherStays) {
  StartLauncher();
  const std::size_t windows = desk.windows().size();
  // The pane fails after the game window was created; the unchanged window count shows that the
  // window was destroyed again.
  desk.FailNextBrowserPane();
  platform().SendMessage(launcher->GetSafeHwnd(), WM_OPEN_GAME, 0, 0);
  desk.Pump();
  EXPECT_EQ(launcher->m_pGameWnd, nullptr);
  EXPECT_EQ(desk.windows().size(), windows);
  EXPECT_TRUE(desk.state(launcher->GetSafeHwnd()).visible);
  EXPECT_EQ(g_pGameWnd, nullptr);
}

// The point (2, 2) is TOPLEFT, but (500, 4) and (3, 300) are client, so the top band covers rows
// 0..3 and the left band columns 0..2. Points just outside the window, such as (-3, b+1), still
// hit the nearby corner. (r-1, 3) gives TOP, not RIGHT, so the top band is tested before the right
// one.
TEST_F(GameWindowTest, EdgesHitTestInTableOrderWithTheirCursors) {
  OpenRestored();
  const int r = 1300, b = 688;
  const struct {
    Point p;
    int code;
    Cursor cursor;
  } kCases[] = {
      {{0, b - 1}, ht::BOTTOMLEFT, Cursor::SizeNESW},  {{-3, b + 1}, ht::BOTTOMLEFT, Cursor::SizeNESW},
      {{0, 0}, ht::TOPLEFT, Cursor::SizeNWSE},         {{2, 2}, ht::TOPLEFT, Cursor::SizeNWSE},
      {{r + 1, -3}, ht::TOPRIGHT, Cursor::SizeNESW},   {{r - 1, b - 1}, ht::BOTTOMRIGHT, Cursor::SizeNWSE},
      {{0, 300}, ht::LEFT, Cursor::SizeWE},            {{500, 3}, ht::TOP, Cursor::SizeNS},
      {{r - 1, 3}, ht::TOP, Cursor::SizeNS},           {{500, b - 1}, ht::BOTTOM, Cursor::SizeNS},
      {{r - 1, 300}, ht::RIGHT, Cursor::SizeWE},       {{500, 4}, ht::CLIENT, Cursor::Arrow},
      {{3, 300}, ht::CLIENT, Cursor::Arrow},           {{r, 300}, ht::CLIENT, Cursor::Arrow},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::PrintToString(c.p.x) + "," + ::testing::PrintToString(c.p.y));
    const LRESULT code = HitAt(c.p.x, c.p.y);
    EXPECT_EQ(code, c.code);
    // lParam carries the hit code in its low word and the mouse message in its high word; the
    // cursor must follow the code.
    platform().SendMessage(h, wm::SETCURSOR, h, MakeLParam(static_cast<int>(code), wm::MOUSEMOVE));
    EXPECT_EQ(desk.cursor(), c.cursor);
  }
}

TEST_F(GameWindowTest, BordersAndCaptionMoveAndSizeOnlyWhileRestored) {
  OpenRestored();
  const Point s = Screen(0, 300);
  // Each press on a border starts a resize drag with its own hit code, whatever the point given.
  platform().SendMessage(h, wm::NCLBUTTONDOWN, ht::LEFT, MakeLParam(s.x, s.y));
  platform().SendMessage(h, wm::NCLBUTTONDOWN, ht::BOTTOMRIGHT, MakeLParam(s.x, s.y));
  EXPECT_EQ(desk.resize_drags(), (std::vector<int>{ht::LEFT, ht::BOTTOMRIGHT}));
  Mouse(wm::LBUTTONDOWN, 300, 20);  // the free caption
  EXPECT_EQ(desk.move_drags(), 1);
  Mouse(wm::LBUTTONDOWN, 300, 60);  // the page area is not the caption
  EXPECT_EQ(desk.move_drags(), 1);

  // With the flag set, neither borders nor caption start a drag, yet hit-testing still answers, so
  // the sizing cursors keep showing.
  launcher->m_bGameMaximized = 1;
  platform().SendMessage(h, wm::NCLBUTTONDOWN, ht::LEFT, MakeLParam(s.x, s.y));
  Mouse(wm::LBUTTONDOWN, 300, 20);
  EXPECT_EQ(desk.resize_drags().size(), 2u);
  EXPECT_EQ(desk.move_drags(), 1);
  EXPECT_EQ(HitAt(0, 300), ht::LEFT);  // the cursors still show
}

TEST_F(GameWindowTest, AMaximisedWindowIsLaidOutForTheWorkArea) {
  // A task bar at the left, and a notice that still carries the size from
  // before the maximise, as a desktop may send it.
  OpenRestored({1366, 768}, {60, 0, 1366, 768});
  // The stale 1300 x 688 in lParam is ignored: the size comes from the work area, 1366-60 = 1306
  // by 768, and close ends at 1306-7.
  platform().SendMessage(h, wm::SIZE, size_type::MAXIMIZED, MakeLParam(1300, 688));
  EXPECT_EQ(st().rect, (Rect{60, 0, 1366, 768}));
  EXPECT_EQ(game->m_nWidth, 1306);
  EXPECT_EQ(game->m_nHeight, 768);
  EXPECT_EQ(game->m_rcClose.right, 1306 - 7);
  EXPECT_EQ(pane()->rect, (Rect{2, 40, 1304, 766}));
}

TEST_F(GameWindowTest, OnlyExactlyScMaximizeSetsTheMaximisedFlag) {
  OpenRestored();
  // Only the exact value sets the flag; a neighbouring value leaves it at 0.
  platform().SendMessage(h, wm::SYSCOMMAND, sc::MAXIMIZE + 1, 0);
  EXPECT_EQ(launcher->m_bGameMaximized, 0);
  platform().SendMessage(h, wm::SYSCOMMAND, sc::RESTORE, 0);
  platform().SendMessage(h, wm::SYSCOMMAND, sc::MAXIMIZE, 0);
  EXPECT_EQ(launcher->m_bGameMaximized, 1);
  EXPECT_EQ(st().rect, (Rect{0, 0, 1366, 728}));
}

TEST_F(GameWindowTest, DoubleClickInTheCaptionTogglesAndTheLauncherRemembersIt) {
  StartLauncher();
  OpenGame();
  Mouse(wm::LBUTTONDBLCLK, 300, 20);
  EXPECT_EQ(launcher->m_bGameMaximized, 0);
  EXPECT_FALSE(st().zoomed);
  // The restored place is the same as when the window opens restored; the pane is 1300-2 = 1298 by
  // 688-2 = 686.
  EXPECT_EQ(st().rect, (Rect{33, 21, 33 + 1300, 21 + 688}));
  EXPECT_EQ(pane()->rect, (Rect{2, 40, 1298, 686}));
  Mouse(wm::LBUTTONDBLCLK, 300, 60);  // below the caption: nothing
  EXPECT_FALSE(st().zoomed);

  CloseGame();
  // The flag set by the double click carries over to the next OpenGame.
  OpenGame();  // the next game opens as the last one was left
  EXPECT_FALSE(st().zoomed);
  Mouse(wm::LBUTTONDBLCLK, 300, 20);
  EXPECT_EQ(launcher->m_bGameMaximized, 1);
  EXPECT_TRUE(st().zoomed);
}

TEST_F(GameWindowTest, PaintsFrameLogoToolbarAndTitleInOrder) {
  StartLauncher();
  OpenGame();
  std::vector<int> images;
  for (const DrawOp& op : st().last_paint) {
    if (op.kind == DrawOp::kImage) images.push_back(op.image_id);
  }
  // frame band and body, logo, choose server, pay, boss key, close, minimise, restore (maximised), clear cache
  EXPECT_EQ(images, (std::vector<int>{143, 143, 147, 154, 155, 140, 136, 151, 157, 134}));
  const std::vector<DrawOp>& ops = st().last_paint;
  // Image 143 is drawn twice: its top 40 rows are stretched across the 1366 wide band, then its
  // body across the rest of the window.
  EXPECT_EQ(ops[0].src, (Rect{0, 0, 800, 40}));
  EXPECT_EQ(ops[0].dst, (Rect{0, 0, 1366, 40}));
  EXPECT_EQ(ops[1].src, (Rect{0, 40, 800, 500}));  // rows 40..510, as far as the image goes
  EXPECT_EQ(ops[1].dst, (Rect{0, 40, 1366, 728}));
  EXPECT_EQ(ops[2].dst, (Rect{10, 5, 58, 34}));
  const DrawOp& title = ops.back();
  ASSERT_EQ(title.kind, DrawOp::kText);
  EXPECT_EQ(title.text, L"LumioVeyra--双线一区(F9刷新)");
  EXPECT_EQ(title.font.family, L"宋体");
  EXPECT_EQ(title.font.pixel_size, 13);
  EXPECT_FALSE(title.font.bold);
  // ARGB with alpha 0xFF, so the title is opaque.
  EXPECT_EQ(title.argb, 0xFFE4D10Du);
  EXPECT_EQ(title.layout.x, 60);
  EXPECT_EQ(title.layout.y, 13);

  // Without a server name the painting ends with an image, no title text, and the window text
  // loses its suffix.
  launcher->m_strServerName.clear();
  platform().InvalidateRect(h, nullptr, false);
  desk.Pump();
  EXPECT_EQ(st().last_paint.back().kind, DrawOp::kImage);
  EXPECT_EQ(st().text, L"LumioVeyra");
}

TEST_F(GameWindowTest, EscapeIsSwallowedAndSystemMinimiseIconifies) {
  StartLauncher();
  OpenGame();
  // Escape is taken before the accelerators see it, so accelerator_keys stays empty; a key the
  // window does not take, such as F5, returns false.
  EXPECT_TRUE(desk.Key(pane()->hwnd(), wm::KEYDOWN, vk::ESCAPE));
  EXPECT_TRUE(pane()->accelerator_keys.empty());
  EXPECT_FALSE(desk.Key(pane()->hwnd(), wm::KEYDOWN, vk::F5));  // other keys go on to the page

  platform().PostMessage(h, wm::SYSCOMMAND, sc::MINIMIZE, 0);
  desk.Pump();
  EXPECT_TRUE(st().iconic);
  // Minimising leaves the maximised flag as it was, so restoring brings the maximised layout back.
  EXPECT_EQ(launcher->m_bGameMaximized, 1);  // still maximised underneath
}

// The page's text fields get Tab, Delete and the clipboard keys through the
// engine's accelerators: every key of the game page goes there after the
// window's own, and one the engine took goes no further.
TEST_F(GameWindowTest, TheGamePagesKeysGoToTheEngineAfterTheWindowsOwn) {
  StartLauncher();
  OpenGame();
  const Handle page = pane()->hwnd();
  // The engine takes only Tab here. V goes to the engine untaken, so Key returns false.
  pane()->keys_engine_takes = {testing::kTabKey};
  EXPECT_FALSE(desk.Key(page, wm::KEYDOWN, 'V'));
  EXPECT_FALSE(desk.Key(page, wm::KEYUP, 'V'));
  EXPECT_TRUE(desk.Key(page, wm::KEYDOWN, testing::kTabKey));
  EXPECT_FALSE(desk.Key(page, wm::KEYDOWN, vk::F9));
  // F9 causes the window's second navigation and still reaches the engine afterwards, as the
  // accelerator list shows; Escape, taken by the window, does not.
  EXPECT_EQ(pane()->navigations.size(), 2u) << "F9 is still the window's";
  EXPECT_TRUE(desk.Key(page, wm::KEYDOWN, vk::ESCAPE));
  EXPECT_EQ(pane()->accelerator_keys, (std::vector<WPARAM>{'V', 'V', testing::kTabKey, vk::F9}));
  // The window's own keys (its toolbar has no pane) are not the page's.
  desk.Key(h, wm::KEYDOWN, 'V');
  EXPECT_EQ(pane()->accelerator_keys.size(), 4u);
}

TEST_F(GameWindowTest, APressIsHitTestedAsOnADesktop) {
  OpenRestored();
  // The caption's top rows are the top edge: a resize, not a move.
  const int moves = desk.move_drags();
  // y 2 lies inside the top band of rows 0..3, so the press starts a TOP resize instead of a move.
  Mouse(wm::LBUTTONDOWN, 600, 2);
  EXPECT_EQ(desk.resize_drags(), std::vector<int>{ht::TOP});
  EXPECT_EQ(desk.move_drags(), moves);
  EXPECT_EQ(desk.cursor(), Cursor::SizeNS);
  // Below them, the free caption moves the window.
  Mouse(wm::LBUTTONDOWN, 600, 20);
  EXPECT_EQ(desk.move_drags(), moves + 1);
  EXPECT_EQ(desk.cursor(), Cursor::Arrow);
}

TEST_F(GameWindowTest, ClosingReleasesTheBrowserTheTimerAndTheWindow) {
  StartLauncher();
  launcher->m_bHideBindBtn = 0;
  OpenGame();
  platform().SendMessage(h, wm::CLOSE, 0, 0);
  EXPECT_FALSE(platform().IsWindow(h));
  EXPECT_EQ(pane(), nullptr);
  // The blink gate is closed on close, so a worker can no longer run.
  EXPECT_FALSE(shared.lock()->m_hBlinkGate.IsOpen());
  EXPECT_EQ(game->m_pImgFrame, nullptr);
  EXPECT_EQ(game->m_pFont, nullptr);
  // A full second of virtual time with no sleeps shows that the worker never started.
  desk.Advance(1000);  // the blink's start timer went with the window
  EXPECT_EQ(desk.sleeps(), 0);
}

}  // namespace
}  // namespace lv
