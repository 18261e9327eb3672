/*
 * Places the payment panel from the game window's width and creates it. The page's new windows go
 * to the user's browser through the panel's throttle, and the page's closedBox becomes a close
 * request posted to the game window.
 */
#include "browser/pay_wnd.h"

#include "app/main_wnd.h"
#include "app/messages.h"
#include "game/caption.h"
#include "game/vaziv_game.h"

namespace lv {
namespace {

constexpr Size kPanelSize{238, 270};
constexpr int kBrowserControlId = 172;
constexpr int kLeftFromRight = 400;  // the panel's left edge, from the game window's right edge

}  // namespace

Rect PayPanelPlacement(int game_width) {
  // Example: in a game window 800 wide, the panel spans x 400 to 638, just below the caption band.
  const int x = game_width - kLeftFromRight;
  return Rect{x, kCaptionHeight, x + kPanelSize.cx, kCaptionHeight + kPanelSize.cy};
}

CPayWnd::CPayWnd(Window* parent, const std::wstring& address) : CPopupPanel(parent, kPanelSize, kBrowserControlId) {
  Create(PayPanelPlacement(ParentSize().cx), address);
}

void CPayWnd::OnNewWindow(const std::wstring& url, bool& cancel) {
  // The base sets cancel, so the control opens no window and the throttle decides whether the
  // user's browser gets the address.
  CPopupPanel::OnNewWindow(url, cancel);
  m_newWindows.Open(url, sw::SHOWNORMAL);
}

void CPayWnd::closedBox() {
  if (g_pMainWnd->m_pGameWnd) platform().PostMessage(g_pMainWnd->m_pGameWnd->GetSafeHwnd(), WM_CLOSE_PAY, 0, 0);
}

}  // namespace lv
