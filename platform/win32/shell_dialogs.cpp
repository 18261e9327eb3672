// Message boxes and the user's default browser.
#include "platform/win32/win32_platform.h"

#include <shellapi.h>

namespace lv::win32 {

int Win32Platform::MessageBox(Handle owner, const std::wstring& text, const std::wstring& caption, unsigned flags) {
  // A box for a window that has gone does not come up: without its owner
  // it would be a box of its own.
  if (owner && !IsWindow(owner)) return mb::ClosedAnswer(flags);
  const int answer = ::MessageBoxW(HwndOf(owner), text.c_str(), caption.c_str(), flags);
  // The box's loop ends when it meets the quit message and leaves it for
  // the loops outside, answering OK as if pressed; a box whose owner is
  // destroyed answers 0.
  MSG quit;
  if (::PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE)) return mb::ClosedAnswer(flags);
  return answer == mb::IDOK || answer == mb::IDCANCEL ? answer : mb::ClosedAnswer(flags);
}

void Win32Platform::ShellOpen(const std::wstring& address, int show_cmd) {
  ::ShellExecuteW(nullptr, L"open", address.c_str(), nullptr, nullptr, show_cmd);
}

}  // namespace lv::win32
