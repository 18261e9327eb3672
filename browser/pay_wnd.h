// The scan-to-pay panel: the payment page that the server list stored, just
// below the right part of the game window's caption band. Links it opens in
// a new window go to the user's browser; the page asks for the panel to
// close through window.external.
#pragma once

#include "browser/popup_panel.h"

namespace lv {

// Where the panel sits in a game window `game_width` wide.
Rect PayPanelPlacement(int game_width);

class CPayWnd : public CPopupPanel {
 public:
  // Creates the panel hidden inside `parent`, loading `address` (the
  // payment address as it is now: a later one does not reload the panel).
  CPayWnd(Window* parent, const std::wstring& address);

  void OnNewWindow(const std::wstring& url, bool& cancel) override;
  // From the page's script.
  void closedBox() override;
};

}  // namespace lv
