// The payment and activation panels of the real game window on the Windows
// desktop: real child windows of the game window at their places, above the
// game page, with the WebBrowser control in place inside them, hidden until
// their page has completed, one of each at a time, and gone on the message
// that closes them.
#include "game_window_fixture.h"

#include <algorithm>

#include "app/operator_hosts.h"
#include "tests/conformance/desk.h"
#include "browser/jihuo_wnd.h"
#include "browser/pay_wnd.h"

namespace lv::win32 {
namespace {

struct PanelCase {
  const char* name;
  void (CVazivGame::*open)();
  Window* (*panel)(const CVazivGame&);
  unsigned close_message;
  int control_id;
  // Its place in a game window whose client area is this size.
  Rect (*placement)(Size game);
};

const PanelCase kPanels[] = {
    {"payment", &CVazivGame::OpenPayment, [](const CVazivGame& g) -> Window* { return g.m_pPayWnd.get(); },
     WM_CLOSE_PAY, 172, [](Size g) { return Rect{g.cx - 400, 40, g.cx - 400 + 238, 40 + 270}; }},
    {"activation", &CVazivGame::OpenActivation, [](const CVazivGame& g) -> Window* { return g.m_pBindWnd.get(); },
     WM_CLOSE_BIND, 171, [](Size g) {
       const int x = (g.cx - 479) / 2, y = (g.cy - 287) / 2;
       return Rect{x, y, x + 479, y + 287};
     }},
};

class GamePanelsTest : public GameWindowTest {
 protected:
  HWND PanelHwnd(const PanelCase& c) const {
    const Window* panel = c.panel(*game_);
    return panel ? HwndOf(panel->GetSafeHwnd()) : nullptr;
  }
  HWND GamePage() const { return game_->m_pWebBrowser ? HwndOf(game_->m_pWebBrowser->hwnd()) : nullptr; }
};

// Both panels open together, as the toolbar allows: each is looked at, a
// second press leaves it as it is, and each closes on its own message while
// the other stays.
TEST_F(GamePanelsTest, PanelsAreHiddenChildrenAtTheirPlacesAboveTheGamePageOnceEachUntilClosed) {
  launcher_->m_strPayUrl = L"http://127.0.0.1:1/pay/";
  const Size game = GameClientSize();
  const HWND page = GamePage();
  ASSERT_NE(page, nullptr);
  const std::size_t children_before = ChildrenOf(game_hwnd_).size();

  for (const PanelCase& c : kPanels) (game_->*c.open)();
  // Whatever the control posts on its way gets its turn before the panels are looked at.
  PumpFor(std::chrono::milliseconds(300));
  ASSERT_EQ(ChildrenOf(game_hwnd_).size(), children_before + 2);

  for (const PanelCase& c : kPanels) {
    SCOPED_TRACE(c.name);
    const HWND panel = PanelHwnd(c);
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(::IsWindow(panel));
    EXPECT_EQ(::GetParent(panel), game_hwnd_);
    const LONG style = ::GetWindowLongW(panel, GWL_STYLE);
    EXPECT_TRUE(style & WS_CHILD);
    EXPECT_FALSE(style & WS_POPUP);
    EXPECT_EQ(RectIn(game_hwnd_, panel), c.placement(game)) << "in a game window of " << game.cx << " x " << game.cy;
    // Shown once its page has completed. Nothing listens at its address: a
    // real engine completes its own error page there; a control without its
    // HTML engine (Wine here) completes nothing, and the panel stays hidden.
    if (conformance::desk().RunsPages()) {
      EXPECT_TRUE(PumpUntil([&] { return ::IsWindowVisible(panel) != FALSE; })) << "not shown once its page completed";
    } else {
      EXPECT_FALSE(style & WS_VISIBLE) << "shown with no page loaded";
      EXPECT_FALSE(::IsWindowVisible(panel));
    }

    // Above the game page, or the page would cover it once it shows.
    const std::vector<HWND> z_order = ChildrenOf(game_hwnd_);
    const auto at = [&](HWND w) { return std::find(z_order.begin(), z_order.end(), w) - z_order.begin(); };
    EXPECT_LT(at(panel), at(page));

    // The control sits in place in a window that fills the panel.
    const HWND pane = ::GetDlgItem(panel, c.control_id);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(::GetParent(pane), panel);
    const Rect whole = c.placement(game);
    EXPECT_EQ(RectIn(panel, pane), (Rect{0, 0, whole.Width(), whole.Height()}));
    EXPECT_NE(::GetWindow(pane, GW_CHILD), nullptr) << "the WebBrowser control has no window in the pane";
  }

  // A second press while a panel exists opens nothing more.
  for (const PanelCase& c : kPanels) {
    SCOPED_TRACE(c.name);
    const Window* panel = c.panel(*game_);
    const HWND hwnd = PanelHwnd(c);
    (game_->*c.open)();
    Pump();
    EXPECT_EQ(c.panel(*game_), panel);
    EXPECT_EQ(PanelHwnd(c), hwnd);
    EXPECT_EQ(ChildrenOf(game_hwnd_).size(), children_before + 2);
  }

  // Each panel's message closes that panel only.
  std::size_t open = 2;
  for (const PanelCase& c : kPanels) {
    SCOPED_TRACE(c.name);
    const HWND panel = PanelHwnd(c);
    const HWND pane = ::GetDlgItem(panel, c.control_id);
    ASSERT_TRUE(::PostMessageW(game_hwnd_, c.close_message, 0, 0));
    Pump();
    EXPECT_FALSE(::IsWindow(panel));
    EXPECT_FALSE(::IsWindow(pane));
    EXPECT_EQ(c.panel(*game_), nullptr);
    EXPECT_EQ(ChildrenOf(game_hwnd_).size(), children_before + --open);
    EXPECT_TRUE(::IsWindow(page));
  }
  EXPECT_TRUE(desk().TakeShellOpened().empty());
}

// The recharge centre then opens in the user's browser (here the tests'
// desktop keeps the address), and nothing is added to the game window.
TEST_F(GamePanelsTest, WithoutAPaymentAddressThePaymentButtonOpensNoPanel) {
  ASSERT_TRUE(launcher_->m_strPayUrl.empty());
  const std::vector<HWND> children = ChildrenOf(game_hwnd_);
  game_->OpenPayment();
  Pump();
  EXPECT_EQ(game_->m_pPayWnd, nullptr);
  EXPECT_EQ(ChildrenOf(game_hwnd_), children);
  const std::vector<TestDesk::ShellOpened> expected{{RechargeCentreAddress(), sw::SHOW}};
  EXPECT_EQ(desk().TakeShellOpened(), expected);
}

}  // namespace
}  // namespace lv::win32
