/*
 * Key rules for the browser popups: Escape and Alt+F4 stop at the popup, and other key messages
 * may go to the pane's engine first.
 */
#include "browser/key_routing.h"

#include "app/main_wnd.h"

namespace lv {

bool TakePopupKey(const Msg& msg) {
  if (msg.message == wm::KEYDOWN && msg.wParam == vk::ESCAPE) return true;
  if (msg.message == wm::SYSKEYDOWN && msg.wParam == vk::F4) {
    // This call may destroy the popup, so the function only returns true after it.
    if (g_pMainWnd) g_pMainWnd->ConfirmExit();
    return true;
  }
  return false;
}

bool IsKeyMessage(unsigned message) { return message >= wm::KEYDOWN && message <= wm::KEYLAST; }

bool PassKeyToPane(BrowserPane* pane, const Msg& msg) {
  return pane && IsKeyMessage(msg.message) && pane->TranslateAccelerator(msg);
}

}  // namespace lv
