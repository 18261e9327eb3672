#include "browser/user_browser.h"

#include "platform/platform.h"
#include "services/web_address.h"

namespace lv {

void OpenInUserBrowser(const std::wstring& address, int show_cmd) {
  if (IsWebAddress(address)) platform().ShellOpen(address, show_cmd);
}

}  // namespace lv
