// The activation and payment panels inside the game window.
#include <gtest/gtest.h>

#include "browser/jihuo_wnd.h"
#include "browser/pay_wnd.h"
#include "support/game_fixture.h"
#include "support/script_call.h"

namespace lv {
namespace {

using testing::Text;

constexpr wchar_t kPayUrl[] = L"http://127.0.0.1:8080/pay/";
constexpr wchar_t kActivationUrl[] = L"http://127.0.0.1:8080/game/s/jihuo/?game=mdrs";

// Builds on the game fixture's launcher, game window and game-page pane. The helpers reach each
// panel's browser pane through the desktop fake.
class PanelsTest : public testing::GameTest {
 protected:
  // A restored game window of 1300 x 820 on a large screen.
  void OpenRestoredGame(bool trial = true) {
    // The work area is 1920 wide, which decides where the payment panel goes once the game is
    // maximised.
    StartLauncher(Size{1920, 1080}, Rect{0, 0, 1920, 1040});
    launcher->m_bGameMaximized = 0;
    // A value of zero keeps the trial button; the binding test checks that it turns to 1.
    launcher->m_bHideBindBtn = trial ? 0 : 1;
    launcher->m_strPayUrl = kPayUrl;
    OpenGame();
  }
  Handle PayPanel() const { return game->m_pPayWnd ? game->m_pPayWnd->GetSafeHwnd() : 0; }
  Handle BindPanel() const { return game->m_pBindWnd ? game->m_pBindWnd->GetSafeHwnd() : 0; }
  headless::FakeBrowserPane* PaneIn(Handle panel) { return desk.PaneOf(panel); }
  // Fires document-complete for the pane's last navigation and pumps. A panel becomes visible only
  // after this.
  void LoadPage(Handle panel) {
    PaneIn(panel)->events()->OnDocumentComplete(PaneIn(panel)->navigations.back());
    desk.Pump();
  }
  // Calls WD_JAPI on the page's external object with the method name and an empty argument, as the
  // page's script would.
  void Script(Handle panel, const wchar_t* method) {
    testing::Call(testing::ExternalOf(PaneIn(panel)->site()), L"WD_JAPI", {Text(method), Text(L"")});
    desk.Pump();
  }
  // Press and release on the activation or payment button.
  void PressActivation() {
    // The activation button lies 500 pixels left of the 1300-wide window's right edge. A press and
    // release open it with no hover before them.
    Mouse(wm::LBUTTONDOWN, 1300 - 500, 20);
    Mouse(wm::LBUTTONUP, 1300 - 500, 20);
  }
  void PressPay() {
    // The rectangle is read from the game window, so the press follows its layout.
    const Rect& pay = game->m_rcPay;
    Mouse(wm::MOUSEMOVE, pay.left + 5, pay.top + 5);
    Mouse(wm::LBUTTONUP, pay.left + 5, pay.top + 5);
  }
};

// Placements are client-relative. The 479 x 287 activation panel is centred, (1300 - 479) / 2 =
// 410. The 238 x 270 payment panel ends 162 pixels from the right edge, at 1138. Each panel holds
// one silent pane that fills it and navigates once. The panel shows with its page and hides and
// shows with the game window.
TEST_F(PanelsTest, PanelsOpenHiddenInsideTheGameWindowAndShowWithTheirPage) {
  OpenRestoredGame();
  PressActivation();
  PressPay();
  const struct {
    Handle panel;
    Rect placement;
    int control_id;
    const wchar_t* address;
  } kCases[] = {
      {BindPanel(), {410, 266, 410 + 479, 266 + 287}, 171, kActivationUrl},
      {PayPanel(), {900, 40, 1138, 310}, 172, kPayUrl},
  };
  const Rect game_rect = platform().GetWindowRect(h);
  for (const auto& c : kCases) {
    ASSERT_NE(c.panel, 0u);
    headless::WindowState& s = desk.state(c.panel);
    EXPECT_EQ(s.rect, c.placement);
    // In screen coordinates, a panel's left edge is the game window's left plus the child offset.
    EXPECT_EQ(platform().GetWindowRect(c.panel).left, game_rect.left + c.placement.left);
    EXPECT_TRUE(s.child);
    EXPECT_TRUE(s.ex_style & ws::EX_TOOLWINDOW);
    ASSERT_NE(PaneIn(c.panel), nullptr);
    EXPECT_EQ(PaneIn(c.panel)->control_id(), c.control_id);
    EXPECT_EQ(PaneIn(c.panel)->rect, (Rect{0, 0, c.placement.Width(), c.placement.Height()}));
    EXPECT_EQ(PaneIn(c.panel)->navigations, std::vector<std::wstring>{c.address});
    EXPECT_TRUE(PaneIn(c.panel)->silent);
    EXPECT_FALSE(platform().IsWindowVisible(c.panel)) << "shown before its page loaded";
    LoadPage(c.panel);
    EXPECT_TRUE(platform().IsWindowVisible(c.panel));
    // The panel hides and shows with the game window (boss key, minimise).
    platform().ShowWindow(h, sw::HIDE);
    EXPECT_FALSE(platform().IsWindowVisible(c.panel));
    platform().ShowWindow(h, sw::SHOW);
    EXPECT_TRUE(platform().IsWindowVisible(c.panel));
  }
}

// Centring uses the width at opening: (1050 - 479) / 2 = 285.
TEST_F(PanelsTest, TheActivationPanelIsCentredInTheGameWindowAsItIsThen) {
  OpenRestoredGame();
  platform().MoveWindow(h, Rect{0, 0, 1050, 820}, true);
  game->OpenActivation();
  EXPECT_EQ(desk.state(BindPanel()).rect, (Rect{285, 266, 285 + 479, 266 + 287}));
}

// Maximised to 1920 wide, the panel keeps its 162-pixel margin: 1920 - 162 = 1758, less 238 gives
// 1520. Restoring puts it back.
TEST_F(PanelsTest, ThePaymentPanelFollowsMaximiseAndRestore) {
  OpenRestoredGame();
  PressPay();
  game->ToggleMaximize();  // the work area: 1920 wide
  EXPECT_EQ(desk.state(PayPanel()).rect, (Rect{1520, 40, 1520 + 238, 310}));
  game->ToggleMaximize();
  EXPECT_EQ(desk.state(PayPanel()).rect, (Rect{900, 40, 1138, 310}));
}

// CloseBindPage destroys the panel and clears m_pBindWnd. It keeps m_bHideBindBtn at 0 and the
// shared button rectangle, so another press makes a new panel.
TEST_F(PanelsTest, ClosingWithoutBindingKeepsTheTrialButtonForANewPanel) {
  OpenRestoredGame();
  PressActivation();
  const Handle first = BindPanel();
  LoadPage(first);
  Script(first, L"CloseBindPage");
  EXPECT_FALSE(platform().IsWindow(first));
  EXPECT_EQ(game->m_pBindWnd, nullptr);
  EXPECT_EQ(launcher->m_bHideBindBtn, 0);
  EXPECT_FALSE(game->m_pShared->m_rcBind.IsEmpty());
  PressActivation();
  EXPECT_NE(BindPanel(), 0u);
  EXPECT_NE(BindPanel(), first);
}

// AccountBindSuccess sets m_bHideBindBtn to 1 but leaves the panel open.
TEST_F(PanelsTest, BindingWithoutClosingKeepsThePanelAndEndsTheTrialButton) {
  OpenRestoredGame();
  PressActivation();
  const Handle panel = BindPanel();
  LoadPage(panel);
  Script(panel, L"AccountBindSuccess");
  EXPECT_EQ(launcher->m_bHideBindBtn, 1);
  EXPECT_TRUE(platform().IsWindowVisible(panel));
  Script(panel, L"closedBox");  // the payment panel's operation does nothing here
  EXPECT_TRUE(platform().IsWindow(panel));
}

// Each close operation belongs to one panel. After closedBox, the next panel navigates to
// m_strPayUrl as it stands then.
TEST_F(PanelsTest, ThePaymentPageClosesItsPanelAndANewOneReadsTheAddressAgain) {
  OpenRestoredGame();
  PressPay();
  const Handle first = PayPanel();
  Script(first, L"CloseBindPage");  // the activation panel's operation does nothing here
  EXPECT_TRUE(platform().IsWindow(first));
  Script(first, L"closedBox");
  EXPECT_FALSE(platform().IsWindow(first));
  EXPECT_EQ(game->m_pPayWnd, nullptr);
  launcher->m_strPayUrl = L"http://127.0.0.1:8080/pay/?amount=30";
  PressPay();
  EXPECT_EQ(PaneIn(PayPanel())->navigations, std::vector<std::wstring>{launcher->m_strPayUrl});
}

// Presses while both panels exist keep the same windows, navigate nothing again and open nothing
// in the browser.
TEST_F(PanelsTest, APressWhileAPanelExistsOpensNothingMore) {
  OpenRestoredGame();
  PressPay();
  PressActivation();
  const Handle pay = PayPanel(), bind = BindPanel();
  launcher->m_strPayUrl = L"http://127.0.0.1:8080/pay/?amount=68";  // an open panel is not reloaded
  PressPay();
  PressActivation();
  EXPECT_EQ(PayPanel(), pay);
  EXPECT_EQ(BindPanel(), bind);
  EXPECT_EQ(PaneIn(pay)->navigations, std::vector<std::wstring>{kPayUrl});
  EXPECT_TRUE(desk.shell_opens().empty());
}

// An empty m_strPayUrl makes no panel and hands the recharge address to the browser instead.
TEST_F(PanelsTest, WithoutAPaymentAddressTheRechargeCentreOpensInTheBrowser) {
  OpenRestoredGame();
  launcher->m_strPayUrl.clear();
  PressPay();
  EXPECT_EQ(game->m_pPayWnd, nullptr);
  EXPECT_EQ(desk.shell_opens(), std::vector<std::wstring>{L"http://127.0.0.1:8080/?g=vy"});
}

// Both panels cancel every new window, but only the payment panel passes the link to the browser.
// Later, kNext opens and kLink, following in the same second, does not.
TEST_F(PanelsTest, NewWindowsGoToTheBrowserFromThePaymentPanelOnly) {
  OpenRestoredGame();
  PressPay();
  PressActivation();
  const wchar_t kLink[] = L"http://127.0.0.1:8080/?g=vy&more=1";
  bool cancel = false;
  PaneIn(BindPanel())->events()->OnNewWindow(kLink, cancel);
  EXPECT_TRUE(cancel);
  EXPECT_TRUE(desk.shell_opens().empty());
  cancel = false;
  PaneIn(PayPanel())->events()->OnNewWindow(kLink, cancel);
  EXPECT_TRUE(cancel);
  EXPECT_EQ(desk.shell_opens(), std::vector<std::wstring>{kLink});
  // Only web addresses leave the client, at most one a second.
  desk.Advance(1000);
  for (const wchar_t* other : {L"file:///etc/passwd", L"javascript:alert(1)", L"\\\\host\\share\\x.exe"}) {
    cancel = false;
    PaneIn(PayPanel())->events()->OnNewWindow(other, cancel);
    EXPECT_TRUE(cancel) << other;
  }
  const wchar_t kNext[] = L"http://127.0.0.1:8080/?g=vy&more=2";
  for (const wchar_t* link : {kNext, kLink}) {
    cancel = false;
    PaneIn(PayPanel())->events()->OnNewWindow(link, cancel);
    EXPECT_TRUE(cancel);
  }
  EXPECT_EQ(desk.shell_opens(), (std::vector<std::wstring>{kLink, kNext}));
}

TEST_F(PanelsTest, KeysInAPanelPassItsRulesAndThenTheGameWindows) {
  OpenRestoredGame();
  PressPay();
  const Handle pay_pane = PaneIn(PayPanel())->hwnd();
  EXPECT_TRUE(desk.Key(pay_pane, wm::KEYDOWN, vk::ESCAPE));
  EXPECT_FALSE(desk.Key(pay_pane, wm::KEYDOWN, 'A'));
  // A key the panel's engine translated goes no further: not to the page a
  // second time, and not to the game page below.
  PaneIn(PayPanel())->keys_engine_takes = {testing::kDeleteKey};
  EXPECT_TRUE(desk.Key(pay_pane, wm::KEYDOWN, testing::kDeleteKey));
  // Escape is absent because the panel's own rules took it before the engine. 'A' and Delete each
  // reached the engine once.
  EXPECT_EQ(PaneIn(PayPanel())->accelerator_keys, (std::vector<WPARAM>{'A', testing::kDeleteKey}));
  EXPECT_TRUE(pane()->accelerator_keys.empty()) << "the game page's engine got the panel's keys";
  desk.AnswerNextMessageBox(mb::IDCANCEL);
  EXPECT_TRUE(desk.Key(pay_pane, wm::SYSKEYDOWN, vk::F4));
  ASSERT_EQ(desk.message_boxes().size(), 1u);
  EXPECT_EQ(desk.message_boxes()[0].text, L"确定要退出吗？");
  EXPECT_TRUE(platform().IsWindow(PayPanel()));
  // F9 in the panel still reloads the game, as in the game page.
  desk.Key(pay_pane, wm::KEYDOWN, vk::F9);
  // A second navigation of the game page is the reload.
  EXPECT_EQ(pane()->navigations.size(), 2u);
}

// Closing the game destroys both panels, leaving at most one pane.
TEST_F(PanelsTest, TheGameWindowTakesItsPanelsWithItWhenItCloses) {
  OpenRestoredGame();
  PressPay();
  PressActivation();
  const Handle pay = PayPanel(), bind = BindPanel();
  CloseGame();
  EXPECT_FALSE(platform().IsWindow(pay));
  EXPECT_FALSE(platform().IsWindow(bind));
  EXPECT_TRUE(desk.panes().size() <= 1u) << "only the server list's pane is left";
}

}  // namespace
}  // namespace lv
