// A borderless panel that shows one operator page inside the game window:
// the account-activation and payment panels, and the VIP chat window. It is created hidden,
// becomes the game window's child (clipped by it, moving, hiding and showing
// with it, above the game page), shows itself once its page has loaded, and
// asks the game window to close it by a posted message; the game window
// owns and deletes it.
#pragma once

#include <memory>
#include <string>

#include "browser/js_dispatch.h"
#include "browser/user_browser.h"
#include "platform/platform.h"

namespace lv {

class CWebCtrlInterFace;

class CPopupPanel : public Window, public IJSDispatch, public BrowserEvents {
 public:
  ~CPopupPanel() override;

  LRESULT WindowProc(unsigned message, WPARAM wParam, LPARAM lParam) override;
  bool PreTranslateMessage(const Msg& msg) override;

  // Every completed document shows the panel; the first one makes it visible.
  void OnDocumentComplete(const std::wstring& url) override;
  // The panel never opens a window of its own.
  void OnNewWindow(const std::wstring& url, bool& cancel) override;

 protected:
  CPopupPanel(Window* parent, Size size, int control_id);
  // Creates the window at `placement` (in the game window's client area)
  // with its page loading, and makes it the game window's child. Called by
  // the most derived constructor: WM_CREATE runs the overrides below.
  void Create(const Rect& placement, const std::wstring& address);
  // The game window's size, which the panel's place is figured from.
  Size ParentSize() const;
  // WM_CREATE: the panel's place, then its pane set up and its page loading.
  virtual void OnCreate();
  // Where the pane sits in the panel: all of it, unless the panel draws something of its own.
  virtual Rect PaneRect() const { return Rect{0, 0, m_nWidth, m_nHeight}; }
  BrowserPane* Pane() const { return m_pWebBrowser.get(); }

  Window* m_pParentWnd;  // not owned
  int m_nWidth;
  int m_nHeight;
  NewWindowThrottle m_newWindows;  // for the panels that hand them to the user's browser

 private:

  int m_nControlId;
  Rect m_rcPlacement;
  std::wstring m_strAddress;
  CWebCtrlInterFace* m_pClientSite;  // with the window's reference
  std::unique_ptr<BrowserPane> m_pWebBrowser;
};

}  // namespace lv
