// A popup made the child of another window (a panel put into the game
// window), the way Windows documents it: SetParent leaves the window's
// style as it was, so WS_POPUP becomes WS_CHILD before it, or the window
// would stay a popup that happens to have a parent (and ::GetParent would
// not name it). As a child it is clipped by its parent and moves, hides and
// shows with it. Parent 0 makes it a popup again.
#include "platform/win32/win32_platform.h"

namespace lv::win32 {
namespace {

// Where the window is in its parent's client area (on the screen for a
// top-level window): the numbers it keeps under the new parent.
POINT PositionInParent(HWND hwnd) {
  RECT r{};
  ::GetWindowRect(hwnd, &r);
  POINT at{r.left, r.top};
  ::MapWindowPoints(HWND_DESKTOP, ::GetAncestor(hwnd, GA_PARENT), &at, 1);
  return at;
}

void SetChildStyle(HWND hwnd, bool child) {
  const DWORD style = static_cast<DWORD>(::GetWindowLongW(hwnd, GWL_STYLE));
  const DWORD kind = child ? WS_CHILD : WS_POPUP;
  ::SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>((style & ~(WS_CHILD | WS_POPUP)) | kind));
}

// Focus rectangles and keyboard cues show in the child as in its parent.
void TakeUiState(HWND hwnd, HWND parent) {
  constexpr WORD kCues = UISF_HIDEFOCUS | UISF_HIDEACCEL;
  const WORD hidden = static_cast<WORD>(::SendMessageW(parent, WM_QUERYUISTATE, 0, 0)) & kCues;
  ::SendMessageW(hwnd, WM_UPDATEUISTATE, MAKEWPARAM(UIS_SET, hidden), 0);
  ::SendMessageW(hwnd, WM_UPDATEUISTATE, MAKEWPARAM(UIS_CLEAR, kCues & ~hidden), 0);
}

}  // namespace

void Win32Platform::SetParent(Handle child, Handle parent) {
  const HWND hwnd = HwndOf(child);
  const HWND new_parent = HwndOf(parent);
  if (!hwnd || (parent && !new_parent)) return;
  const POINT at = PositionInParent(hwnd);
  if (new_parent) SetChildStyle(hwnd, true);
  ::SetParent(hwnd, new_parent);
  if (!new_parent) SetChildStyle(hwnd, false);
  // On top of its new siblings, so above the parent's browser pane (a pane
  // made later goes below it: new child windows start at the bottom).
  // SWP_FRAMECHANGED makes the changed style take effect.
  ::SetWindowPos(hwnd, HWND_TOP, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  if (new_parent) TakeUiState(hwnd, new_parent);
  // The PreTranslateMessage chain now runs through the new parent.
  if (WindowTable::Entry* entry = table_.Find(child)) entry->parent = parent;
}

}  // namespace lv::win32
