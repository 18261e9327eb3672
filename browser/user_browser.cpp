/*
 * Sends web addresses to the shell and spaces one window's new-window requests at least a second
 * apart.
 */
#include "browser/user_browser.h"

#include "platform/platform.h"
#include "services/web_address.h"

namespace lv {

bool OpenInUserBrowser(const std::wstring& address, int show_cmd) {
  if (!IsWebAddress(address)) return false;
  platform().ShellOpen(address, show_cmd);
  return true;
}

void NewWindowThrottle::Open(const std::wstring& address, int show_cmd) {
  const std::int64_t now = platform().TickCountMs();
  // A dropped or refused address leaves the time unchanged, so the spacing counts from the last
  // address actually opened.
  if (m_lastOpenMs && now - *m_lastOpenMs < kNewWindowSpacingMs) return;
  if (OpenInUserBrowser(address, show_cmd)) m_lastOpenMs = now;
}

}  // namespace lv
