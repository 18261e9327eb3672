// The VIP customer-service chat window: the chat page below a 30-pixel
// skinned title strip with an icon, the agent's status and a close button.
// It sits in the middle of the game window, as its child. The page sets the
// status through window.external and asks to be closed; the window never
// closes itself but asks the game window, which owns it.
#pragma once

#include <string>

#include "app/skin_image.h"
#include "browser/popup_panel.h"

namespace lv {

class CVipmsgWnd : public CPopupPanel {
 public:
  // Creates the window hidden inside `parent`, its chat page at `url`
  // loading; with `show_on_load` it shows itself once the page has loaded.
  CVipmsgWnd(Window* parent, const std::wstring& url, bool show_on_load);

  LRESULT WindowProc(unsigned message, WPARAM wParam, LPARAM lParam) override;
  bool PreTranslateMessage(const Msg& msg) override;

  void OnDocumentComplete(const std::wstring& url) override;
  void OnNewWindow(const std::wstring& url, bool& cancel) override;
  void OnWindowClosing(bool& cancel) override;

  // From the page's script.
  void API_close() override;
  // "name|status|": the agent's name, or "客服不在线", and whether the agent is online.
  void DialogBoxTopInfo(std::wstring text) override;

  std::wstring m_strUrl;
  bool m_bShowOnLoad;
  std::wstring m_strCaption;
  int m_nCloseState = 0;
  Rect m_rcClose;
  ImagePtr m_pImgIcon, m_pImgTitle, m_pImgClose;
  FontSpec m_font;

 protected:
  void OnCreate() override;
  Rect PaneRect() const override;

 private:
  void OnPaint();
  void OnMouseMove(Point p);
  void OnLButtonDown(Point p);
  void OnLButtonUp(Point p);
  void AskToClose();
};

}  // namespace lv
