/*
 * Tests of CMainWnd, the launcher window, run on a headless desktop fake that records window
 * state, layered-surface updates, shell opens, message boxes, tray icons and posted messages. The
 * fixture sets a 1366 x 768 screen, builds the launcher, shows it in mode 0 and pumps the queue.
 * The Move and Click helpers then send mouse messages straight to its window. Tests also read and
 * set the launcher's own members (hover states, m_pWebDlg, m_pGameWnd, m_bFirstLoad) to check or
 * force its state.
 */
#include <gtest/gtest.h>

#include <memory>

#include "app/main_wnd.h"
#include "app/messages.h"
#include "browser/web_dlg.h"
#include "game/vaziv_game.h"
#include "support/headless_fixture.h"

namespace lv {
namespace {

using headless::WindowState;

class LauncherTest : public testing::HeadlessTest {
 protected:
  // The screen is set before construction because the constructor places the window on it. Mode 0
  // shows the window afterwards; any other mode leaves it hidden, which the hidden-start test
  // relies on.
  void Start(int mode = 0) {
    desk.SetScreen(Size{1366, 768}, Rect{0, 0, 1366, 728});
    launcher = std::make_unique<CMainWnd>(mode);
    h = launcher->GetSafeHwnd();
    ASSERT_NE(h, 0u);
    if (mode == 0) platform().ShowWindow(h, sw::SHOW);
    desk.Pump();
  }
  WindowState& st() { return desk.state(h); }
  void Move(int x, int y) { desk.Mouse(h, wm::MOUSEMOVE, x, y); }
  void Click(int x, int y, unsigned message) { desk.Mouse(h, message, x, y); }
  // Zero when no page window exists, so tests can tell whether the launcher has made one yet.
  Handle page() const { return launcher->m_pWebDlg ? launcher->m_pWebDlg->GetSafeHwnd() : 0; }

  std::unique_ptr<CMainWnd> launcher;
  Handle h = 0;
};

TEST_F(LauncherTest, OpensCentredWithItsSkinAndTitle) {
  Start();
  EXPECT_EQ(st().rect, (Rect{83, -16, 1283, 784}));  // (1366-1200)/2, (768-800)/2 truncated
  EXPECT_EQ(st().text, L"LumioVeyra");
  EXPECT_TRUE(st().visible);
  // A layered window reaches the desktop as one 1200 x 800 surface placed at its top-left corner,
  // not through painting.
  EXPECT_TRUE(st().ex_style & ws::EX_LAYERED);
  ASSERT_GE(st().layered_updates, 1);
  EXPECT_EQ(st().layered_surface.width, 1200);
  EXPECT_EQ(st().layered_surface.height, 800);
  EXPECT_EQ(st().layered_dest, (Point{83, -16}));
  // Only a launcher that opened becomes g_pMainWnd; the failed-skin test checks the opposite.
  EXPECT_EQ(g_pMainWnd, launcher.get());
}

// Each area: its rectangle, and what a click after hovering does.
struct AreaCase {
  const char* name;
  Point inside;
  const wchar_t* opens;  // null: not a link
};

TEST_F(LauncherTest, LinksOpenOnceAfterHoverAndNeverWithoutIt) {
  // Pointing the module path at the temporary folder makes the launcher read this servers.ini.
  desk.SetModulePath(folder.wide("lumioveyra"));
  folder.Write("servers.ini", "[servers]\nsite=http://127.0.0.1:9001\npay=http://127.0.0.1:9002/\n"
                              "kefu=http://127.0.0.1:9003\n");
  Start();
  // The pay address already ends in a slash and gains only "?g=vy". The service address gains
  // "/kefu/". The forum area opens the site address.
  const AreaCase cases[] = {
      {"site", {367, 219}, L"http://127.0.0.1:9001"},
      {"pay", {568, 254}, L"http://127.0.0.1:9002/?g=vy"},
      {"forum", {800, 230}, L"http://127.0.0.1:9001"},
      {"service", {900, 240}, L"http://127.0.0.1:9003/kefu/"},
  };
  for (const AreaCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t before = desk.shell_opens().size();
    Click(c.inside.x, c.inside.y, wm::LBUTTONUP);  // no hover first: nothing
    EXPECT_EQ(desk.shell_opens().size(), before);
    Move(c.inside.x, c.inside.y);
    Click(c.inside.x, c.inside.y, wm::LBUTTONDOWN);
    // A press inside a link must not start a window drag, unlike a press on bare skin.
    EXPECT_EQ(desk.move_drags(), 0);
    Click(c.inside.x, c.inside.y, wm::LBUTTONUP);
    ASSERT_EQ(desk.shell_opens().size(), before + 1);
    EXPECT_EQ(desk.shell_opens().back(), c.opens);
    EXPECT_EQ(desk.shell_open_shows().back(), sw::SHOW);
    Click(c.inside.x, c.inside.y, wm::LBUTTONUP);  // the release reset the state
    EXPECT_EQ(desk.shell_opens().size(), before + 1);
  }
}

// With PNG decoding failing, the constructor leaves no window handle and no page window. The pane
// count returns to where it was, and g_pMainWnd is not set.
TEST_F(LauncherTest, WithoutItsBackgroundTheLauncherDoesNotOpenAndItsPageWindowGoesToo) {
  // The page window starts before the skins decode, so a background that
  // will not decode must take it down again.
  desk.FailPngDecoding(true);
  desk.SetScreen(Size{1366, 768}, Rect{0, 0, 1366, 728});
  const std::size_t panes_before = desk.panes().size();
  launcher = std::make_unique<CMainWnd>(0);
  desk.Pump();
  EXPECT_EQ(launcher->GetSafeHwnd(), 0u);
  EXPECT_EQ(launcher->m_pWebDlg, nullptr);
  EXPECT_EQ(desk.panes().size(), panes_before);
  EXPECT_NE(g_pMainWnd, launcher.get());
}

// The expected surface is the first one with the 28 x 28 close area, from (1025, 213), reset to
// background pixels and then blended with frame 1 of the close image.
TEST_F(LauncherTest, HoverShowsTheSecondFrameOfExactlyOneButton) {
  Start();
  const Surface normal = st().layered_surface;
  EXPECT_EQ(st().layered_changed, (Rect{0, 0, 1200, 800}));
  Move(1030, 220);  // close
  EXPECT_EQ(launcher->m_nCloseState, 1);
  EXPECT_EQ(desk.cursor(), Cursor::Hand);
  const Surface hover = st().layered_surface;
  // The close area now holds frame 1 of image 138; nothing outside it changed.
  ASSERT_TRUE(launcher->m_pImgClose && launcher->m_pImgClose->ok);
  ImagePtr background;
  ASSERT_TRUE(LoadPngImage(149, background) && background->ok);
  Surface expected = normal;
  for (int y = 213; y < 241; ++y)
    for (int x = 1025; x < 1053; ++x) expected.Row(y)[x] = background->pixels.At(x, y);
  // Source rows 28 to 56 hold the second 28-pixel frame, so the close image's frames sit one above
  // the other.
  BlendInto(expected, launcher->m_pImgClose->pixels, Rect{0, 28, 28, 56}, Rect{1025, 213, 1053, 241});
  EXPECT_TRUE(hover.pixels == expected.pixels);
  // The update names what changed, so the desktop need look nowhere else.
  EXPECT_EQ(st().layered_changed, (Rect{1025, 213, 1053, 241}));

  Move(400, 230);  // onto the site link: close goes back to normal
  EXPECT_EQ(launcher->m_nCloseState, 0);
  EXPECT_EQ(launcher->m_nSiteState, 1);
  // Two buttons changed, so the reported area is their bounding box: from the site button at (367,
  // 213) to the close button's right edge, down to y 255.
  EXPECT_EQ(st().layered_changed, (Rect{367, 213, 1053, 255}));  // both buttons
  Move(10, 10);  // nowhere: all back, the surface equals the first one
  EXPECT_EQ(launcher->m_nSiteState, 0);
  EXPECT_TRUE(st().layered_surface.pixels == normal.pixels);
}

TEST_F(LauncherTest, PressOutsideTheButtonsDragsTheWindow) {
  Start();
  Click(600, 400, wm::LBUTTONDOWN);
  EXPECT_EQ(desk.move_drags(), 1);
  EXPECT_EQ(desk.capture_releases(), 1);
}

// A release over minimise without an earlier hover does nothing; after a hover, the same release
// makes the window iconic.
TEST_F(LauncherTest, MinimiseNeedsAHoverFirst) {
  Start();
  Click(1080, 220, wm::LBUTTONUP);
  EXPECT_FALSE(st().iconic);
  Move(1080, 220);
  Click(1080, 220, wm::LBUTTONUP);
  EXPECT_TRUE(st().iconic);
}

// The close button asks even without a hover, in a box with no owner. Cancel keeps the window and
// its tray icon. OK destroys the window, removes the tray icon, posts quit and clears m_pWebDlg.
TEST_F(LauncherTest, CloseAlwaysAsksAndOnlyOkEndsTheProgram) {
  Start();
  desk.AnswerNextMessageBox(mb::IDCANCEL);
  Click(1030, 220, wm::LBUTTONUP);  // no hover needed
  ASSERT_EQ(desk.message_boxes().size(), 1u);
  EXPECT_EQ(desk.message_boxes()[0].text, L"确定要退出吗？");
  EXPECT_EQ(desk.message_boxes()[0].caption, L"退出提示");
  EXPECT_EQ(desk.message_boxes()[0].flags, mb::OKCANCEL | mb::ICONQUESTION);
  EXPECT_EQ(desk.message_boxes()[0].owner, 0u);
  EXPECT_TRUE(platform().IsWindow(h));
  ASSERT_EQ(desk.tray_icons().size(), 1u);

  desk.AnswerNextMessageBox(mb::IDOK);
  Click(1030, 220, wm::LBUTTONUP);
  EXPECT_FALSE(platform().IsWindow(h));
  EXPECT_TRUE(desk.tray_icons().empty());
  EXPECT_TRUE(desk.quit_posted());
  EXPECT_EQ(launcher->m_pWebDlg, nullptr);
}

TEST_F(LauncherTest, ReportTimerFiresOnceAfterTenSeconds) {
  Start();
  desk.ClearPostedLog();
  desk.AdvanceTime(9999);
  EXPECT_TRUE(desk.posted_log().empty());
  desk.AdvanceTime(1);
  ASSERT_EQ(desk.posted_log().size(), 1u);
  EXPECT_EQ(desk.posted_log()[0].message, wm::TIMER);
  EXPECT_EQ(desk.posted_log()[0].wParam, kReportTimerId);
  // A further minute posts nothing, so the timer fires once only.
  desk.AdvanceTime(60000);
  EXPECT_EQ(desk.posted_log().size(), 1u);
}

// The page window sits at the launcher's origin plus (351, 263) to (976, 632). After a move to
// (200, 100), that gives (551, 363) to (1176, 732). It shows with the launcher only once
// m_bFirstLoad is zero.
TEST_F(LauncherTest, PageWindowFollowsTheLauncherAndShowsOnlyAfterItsFirstPage) {
  Start();
  ASSERT_NE(page(), 0u);
  EXPECT_FALSE(desk.state(page()).visible);
  EXPECT_EQ(desk.state(page()).rect, (Rect{83 + 351, -16 + 263, 83 + 976, -16 + 632}));
  desk.UserMove(h, 200, 100);
  EXPECT_EQ(desk.state(page()).rect, (Rect{551, 363, 1176, 732}));

  platform().ShowWindow(h, sw::HIDE);
  platform().ShowWindow(h, sw::SHOW);
  EXPECT_FALSE(desk.state(page()).visible);  // its first page has not loaded yet
  // Clearing the flag directly puts the launcher in its after-first-load state.
  launcher->m_bFirstLoad = 0;
  platform().ShowWindow(h, sw::HIDE);
  EXPECT_FALSE(desk.state(page()).visible);
  platform().ShowWindow(h, sw::SHOW);
  EXPECT_TRUE(desk.state(page()).visible);
}

// Mode 1 starts hidden with a tray icon and no page window. That window is made at the first
// showing, at the usual offset, and stays hidden.
TEST_F(LauncherTest, HiddenStartCreatesThePageWindowAtTheFirstShowing) {
  Start(1);
  EXPECT_FALSE(st().visible);
  EXPECT_EQ(launcher->m_pWebDlg, nullptr);
  ASSERT_EQ(desk.tray_icons().size(), 1u);
  platform().ShowWindow(h, sw::SHOW);
  ASSERT_NE(page(), 0u);
  EXPECT_EQ(launcher->m_bPageCreated, 1);
  EXPECT_EQ(desk.state(page()).rect, (Rect{83 + 351, -16 + 263, 83 + 976, -16 + 632}));
  EXPECT_FALSE(desk.state(page()).visible);
}

// A second WM_OPEN_GAME reuses m_pGameWnd and hides the launcher again. The posted
// WM_BACK_TO_LAUNCHER acts only once pumped. It clears the pointer, brings the launcher to the
// foreground, and still shows it when there is no game window.
TEST_F(LauncherTest, OpenGameHidesTheLauncherAndBackShowsItAgain) {
  Start();
  platform().SendMessage(h, WM_OPEN_GAME, 0, 0);
  ASSERT_NE(launcher->m_pGameWnd, nullptr);
  CVazivGame* game = launcher->m_pGameWnd;
  EXPECT_FALSE(st().visible);
  EXPECT_TRUE(desk.state(game->GetSafeHwnd()).visible);

  platform().ShowWindow(h, sw::SHOW);
  platform().SendMessage(h, WM_OPEN_GAME, 0, 0);  // a second one: no second window
  EXPECT_EQ(launcher->m_pGameWnd, game);
  EXPECT_FALSE(st().visible);

  platform().PostMessage(h, WM_BACK_TO_LAUNCHER, 0, 0);
  desk.Pump();
  EXPECT_EQ(launcher->m_pGameWnd, nullptr);
  EXPECT_TRUE(st().visible);
  EXPECT_TRUE(st().foreground);
  platform().PostMessage(h, WM_BACK_TO_LAUNCHER, 0, 0);  // without a game window
  desk.Pump();
  EXPECT_TRUE(st().visible);
}

// The tray menu has a single exit item. Choosing it destroys the launcher without the box the
// close button shows.
TEST_F(LauncherTest, TrayExitEndsWithoutAsking) {
  Start();
  desk.TrayMouse(wm::RBUTTONDOWN);
  ASSERT_EQ(desk.last_menu().size(), 1u);
  EXPECT_EQ(desk.last_menu()[0].text, L"退出");
  desk.ChooseMenuItem(kTrayMenuExit);
  EXPECT_TRUE(desk.message_boxes().empty());
  EXPECT_FALSE(platform().IsWindow(h));
}

}  // namespace
}  // namespace lv
