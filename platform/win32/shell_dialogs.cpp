// Message boxes and the user's default browser.
#include "platform/win32/win32_platform.h"

#include <shellapi.h>

namespace lv::win32 {

int Win32Platform::MessageBox(Handle owner, const std::wstring& text, const std::wstring& caption, unsigned flags) {
  const int answer = ::MessageBoxW(HwndOf(owner), text.c_str(), caption.c_str(), flags);
  // A box that ends without a button (its owner destroyed, the quit message
  // in its loop) or cannot come up at all (its owner gone) answers 0 or -1.
  return answer == mb::IDOK || answer == mb::IDCANCEL ? answer : mb::ClosedAnswer(flags);
}

void Win32Platform::ShellOpen(const std::wstring& address, int show_cmd) {
  ::ShellExecuteW(nullptr, L"open", address.c_str(), nullptr, nullptr, show_cmd);
}

}  // namespace lv::win32
