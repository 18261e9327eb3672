#include "browser/jihuo_wnd.h"

#include "app/main_wnd.h"
#include "app/messages.h"
#include "app/operator_hosts.h"
#include "game/vaziv_game.h"

namespace lv {
namespace {

constexpr Size kPanelSize{479, 287};
constexpr int kBrowserControlId = 171;
constexpr wchar_t kActivationPath[] = L"/game/s/jihuo/?game=mdrs";

}  // namespace

// Centred in the game window as it is now; nothing moves the panel later.
CJihuoWnd::CJihuoWnd(Window* parent) : CPopupPanel(parent, kPanelSize, kBrowserControlId) {
  const Size game = ParentSize();
  const int x = (game.cx - m_nWidth) / 2, y = (game.cy - m_nHeight) / 2;
  Create(Rect{x, y, x + m_nWidth, y + m_nHeight}, PortalAddress(kActivationPath));
}

// The activation button stops and disappears at the end of its blink cycle.
void CJihuoWnd::AccountBindSuccess(std::wstring) { g_pMainWnd->m_bHideBindBtn = 1; }

void CJihuoWnd::CloseBindPage(std::wstring) {
  if (g_pMainWnd->m_pGameWnd) platform().PostMessage(g_pMainWnd->m_pGameWnd->GetSafeHwnd(), WM_CLOSE_BIND, 0, 0);
}

}  // namespace lv
