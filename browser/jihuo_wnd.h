// The account-activation panel: the operator's page where a player on a
// trial game account binds or registers a full account. It sits in the
// middle of the game window; the page reports the binding and asks for the
// panel to close through window.external.
#pragma once

#include "browser/popup_panel.h"

namespace lv {

class CJihuoWnd : public CPopupPanel {
 public:
  // Creates the panel hidden, its page loading, inside `parent`.
  explicit CJihuoWnd(Window* parent);

  // From the page's script. The texts are not used.
  void AccountBindSuccess(std::wstring text) override;
  void CloseBindPage(std::wstring text) override;
};

}  // namespace lv
