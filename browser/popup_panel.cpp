#include "browser/popup_panel.h"

#include "browser/key_routing.h"
#include "browser/web_ctrl_interface.h"

namespace lv {

CPopupPanel::CPopupPanel(Window* parent, Size size, int control_id)
    : m_pParentWnd(parent), m_nWidth(size.cx), m_nHeight(size.cy), m_nControlId(control_id),
      m_pClientSite(new CWebCtrlInterFace) {
  m_pClientSite->AddRef();
  m_pClientSite->m_pExternal = new CJSDispatch(this);
}

CPopupPanel::~CPopupPanel() {
  if (GetSafeHwnd()) platform().DestroyWindow(GetSafeHwnd());
  // A panel whose window never got as far as its end still holds these.
  ReleaseBrowser(m_pClientSite, m_pWebBrowser);
}

void CPopupPanel::Create(const Rect& placement, const std::wstring& address) {
  m_rcPlacement = placement;
  m_strAddress = address;
  WindowSpec spec;
  spec.style = ws::POPUP;
  spec.ex_style = ws::EX_TOOLWINDOW;  // not on the task bar
  Platform& p = platform();
  const Handle h = p.CreateWindowFor(this, spec);
  if (h && m_pParentWnd) p.SetParent(h, m_pParentWnd->GetSafeHwnd());
}

Size CPopupPanel::ParentSize() const {
  const Rect r = platform().GetWindowRect(m_pParentWnd ? m_pParentWnd->GetSafeHwnd() : 0);
  return Size{r.Width(), r.Height()};
}

LRESULT CPopupPanel::WindowProc(unsigned message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case wm::CREATE:
      OnCreate();
      return 0;
    case wm::DESTROY:
      ReleaseBrowser(m_pClientSite, m_pWebBrowser);
      break;
    default:
      break;
  }
  return Default(message, wParam, lParam);
}

// A pane that cannot be made leaves the panel hidden: its owner keeps it
// until it closes it, and the button that opened it does nothing meanwhile.
void CPopupPanel::OnCreate() {
  Platform& p = platform();
  const Handle h = GetSafeHwnd();
  p.MoveWindow(h, m_rcPlacement, true);
  p.SetTopmost(h, true);
  m_pWebBrowser = p.CreateBrowserPane(h, PaneRect(), m_nControlId, this);
  if (!m_pWebBrowser) return;
  AttachClientSite(*m_pWebBrowser, m_pClientSite);
  m_pWebBrowser->SetSilent(true);
  m_pWebBrowser->Navigate(m_strAddress);
}

bool CPopupPanel::PreTranslateMessage(const Msg& msg) {
  if (TakePopupKey(msg)) return true;
  return PassKeyToPane(m_pWebBrowser.get(), msg);
}

void CPopupPanel::OnDocumentComplete(const std::wstring&) { platform().ShowWindow(GetSafeHwnd(), sw::SHOW); }

void CPopupPanel::OnNewWindow(const std::wstring&, bool& cancel) { cancel = true; }

}  // namespace lv
