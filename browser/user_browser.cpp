#include "browser/user_browser.h"

#include "platform/platform.h"
#include "services/web_address.h"

namespace lv {

void OpenInUserBrowser(const std::wstring& address) {
  if (IsWebAddress(address)) platform().ShellOpen(address);
}

}  // namespace lv
