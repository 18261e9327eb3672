/*
 * Builds the process's one Win32Platform. The constructor records it for Instance and makes the
 * message-only marshal window; the destructor undoes both in reverse. The window, input, time and
 * screen methods here are thin wrappers over user32 calls. Each turns a Handle into its HWND with
 * HwndOf first. For a handle with no window they skip the call and return false, an empty string,
 * zero or a zero rectangle, while ScreenToClient returns the point unchanged.
 */
#include "platform/win32/win32_platform.h"

#include "platform/win32/browser_pane.h"

namespace lv::win32 {
namespace {

constexpr wchar_t kMarshalClass[] = L"LumioVeyraMarshal";
// FILETIME counts 100-nanosecond steps from 1601-01-01; Unix time starts 1970-01-01.
constexpr std::int64_t kFileTimeTicksPerSecond = 10000000;
// 369 years with 89 leap days is 134774 days; multiplied by 86400 seconds a day, that gives
// 11644473600.
constexpr std::int64_t kSecondsFrom1601To1970 = 11644473600;

// Set by the constructor and cleared by the destructor. Instance dereferences it, so it may be
// called only while the one instance exists.
Win32Platform* g_instance = nullptr;

// Both structures keep their fields in the order left, top, right, bottom, so the conversion is
// field by field.
RECT ToRECT(const Rect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }
Rect FromRECT(const RECT& r) { return Rect{r.left, r.top, r.right, r.bottom}; }

}  // namespace

// The constructor is documented to run on the GUI thread. The marshal window therefore belongs to
// that thread, and messages posted to it are handled there by MarshalProcedure.
Win32Platform::Win32Platform() {
  g_instance = this;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = MarshalProcedure;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.lpszClassName = kMarshalClass;
  ::RegisterClassExW(&wc);
  // HWND_MESSAGE as the parent makes a message-only window: it is never shown or enumerated, and
  // it exists only to receive sent and posted messages. Its size and style do not matter.
  marshal_ = ::CreateWindowExW(0, kMarshalClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
}

Win32Platform::~Win32Platform() {
  ::DestroyWindow(marshal_);
  // The marshal window is destroyed before the instance is forgotten, since its procedure may
  // still be called during destruction.
  g_instance = nullptr;
}

Win32Platform& Win32Platform::Instance() { return *g_instance; }

// --- Windows ---------------------------------------------------------------

bool Win32Platform::ShowWindow(Handle h, int cmd) {
  // A handle with no window gives false without calling Win32, so a null HWND is never passed on.
  const HWND hwnd = HwndOf(h);
  return hwnd && ::ShowWindow(hwnd, cmd);
}

bool Win32Platform::IsWindowVisible(Handle h) {
  const HWND hwnd = HwndOf(h);
  return hwnd && ::IsWindowVisible(hwnd);
}

bool Win32Platform::IsIconic(Handle h) {
  const HWND hwnd = HwndOf(h);
  return hwnd && ::IsIconic(hwnd);
}

bool Win32Platform::IsZoomed(Handle h) {
  const HWND hwnd = HwndOf(h);
  return hwnd && ::IsZoomed(hwnd);
}

void Win32Platform::MoveWindow(Handle h, const Rect& rect, bool repaint) {
  // Win32's MoveWindow takes a width and a height, not the right and bottom edges.
  if (const HWND hwnd = HwndOf(h)) ::MoveWindow(hwnd, rect.left, rect.top, rect.Width(), rect.Height(), repaint);
}

// An unknown handle gives an all-zero rectangle.
Rect Win32Platform::GetWindowRect(Handle h) {
  RECT r{};
  if (const HWND hwnd = HwndOf(h)) ::GetWindowRect(hwnd, &r);
  return FromRECT(r);
}

// A client rectangle always starts at 0,0, so right and bottom are its size.
Rect Win32Platform::GetClientRect(Handle h) {
  RECT r{};
  if (const HWND hwnd = HwndOf(h)) ::GetClientRect(hwnd, &r);
  return FromRECT(r);
}

Point Win32Platform::ScreenToClient(Handle h, Point p) {
  POINT pt{p.x, p.y};
  if (const HWND hwnd = HwndOf(h)) ::ScreenToClient(hwnd, &pt);
  return Point{pt.x, pt.y};
}

void Win32Platform::SetWindowText(Handle h, const std::wstring& text) {
  if (const HWND hwnd = HwndOf(h)) ::SetWindowTextW(hwnd, text.c_str());
}

std::wstring Win32Platform::GetWindowText(Handle h) {
  const HWND hwnd = HwndOf(h);
  if (!hwnd) return L"";
  // The length excludes the terminator, hence the +1. The length may overstate the text, so the
  // string is cut to what GetWindowTextW actually copied. For "Lumio", the length is 5, so the
  // buffer holds 6; 5 characters are copied and the size ends at 5.
  std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(hwnd)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(::GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
  return text;
}

std::uint32_t Win32Platform::GetExStyle(Handle h) {
  const HWND hwnd = HwndOf(h);
  // The cast keeps the bits of the LONG as they are; an unknown handle reads as no extended
  // styles.
  return hwnd ? static_cast<std::uint32_t>(::GetWindowLongW(hwnd, GWL_EXSTYLE)) : 0;
}

void Win32Platform::SetExStyle(Handle h, std::uint32_t ex_style) {
  if (const HWND hwnd = HwndOf(h)) ::SetWindowLongW(hwnd, GWL_EXSTYLE, static_cast<LONG>(ex_style));
}

void Win32Platform::SetForegroundWindow(Handle h) {
  if (const HWND hwnd = HwndOf(h)) ::SetForegroundWindow(hwnd);
}

void Win32Platform::SetFocus(Handle h) {
  if (const HWND hwnd = HwndOf(h)) ::SetFocus(hwnd);
}

void Win32Platform::EnableWindow(Handle h, bool enable) {
  if (const HWND hwnd = HwndOf(h)) ::EnableWindow(hwnd, enable);
}

void Win32Platform::SetTopmost(Handle h, bool topmost) {
  if (const HWND hwnd = HwndOf(h)) {
    ::SetWindowPos(hwnd, topmost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
}

void Win32Platform::InvalidateRect(Handle h, const Rect* rect, bool erase) {
  const HWND hwnd = HwndOf(h);
  if (!hwnd) return;
  // A null rectangle invalidates the whole client area.
  if (rect) {
    const RECT r = ToRECT(*rect);
    ::InvalidateRect(hwnd, &r, erase);
  } else {
    ::InvalidateRect(hwnd, nullptr, erase);
  }
}

void Win32Platform::UpdateWindow(Handle h) {
  if (const HWND hwnd = HwndOf(h)) ::UpdateWindow(hwnd);
}

// --- Input -----------------------------------------------------------------

void Win32Platform::SetCursor(Cursor cursor) {
  // Arrow is the starting value, so any Cursor value without a case also gives the arrow.
  const wchar_t* id = IDC_ARROW;
  switch (cursor) {
    case Cursor::Arrow:
      break;
    case Cursor::Hand:
      id = IDC_HAND;
      break;
    case Cursor::SizeNS:
      id = IDC_SIZENS;
      break;
    case Cursor::SizeWE:
      id = IDC_SIZEWE;
      break;
    case Cursor::SizeNWSE:
      id = IDC_SIZENWSE;
      break;
    case Cursor::SizeNESW:
      id = IDC_SIZENESW;
      break;
  }
  ::SetCursor(::LoadCursorW(nullptr, id));
}

Point Win32Platform::GetCursorPos() {
  POINT pt{};
  ::GetCursorPos(&pt);
  return Point{pt.x, pt.y};
}

void Win32Platform::ReleaseCapture() { ::ReleaseCapture(); }

// TME_LEAVE delivers a single WM_MOUSELEAVE, so tracking must be asked for again after each leave.
void Win32Platform::TrackMouseLeave(Handle h) {
  const HWND hwnd = HwndOf(h);
  if (!hwnd) return;
  TRACKMOUSEEVENT track{};
  track.cbSize = sizeof track;
  track.dwFlags = TME_LEAVE;
  track.hwndTrack = hwnd;
  ::TrackMouseEvent(&track);
}

// --- Time and screen -------------------------------------------------------

std::int64_t Win32Platform::NowUnixSeconds() {
  FILETIME now{};
  ::GetSystemTimeAsFileTime(&now);
  // The two 32-bit halves make one 64-bit count of 100-nanosecond ticks.
  const std::int64_t ticks = (static_cast<std::int64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  // Integer division drops the part of a second first. For example, two seconds after the Unix
  // epoch the ticks are 116444736020000000, giving 11644473602 − 11644473600 = 2.
  return ticks / kFileTimeTicksPerSecond - kSecondsFrom1601To1970;
}

// GetTickCount64 does not wrap after about 49.7 days the way the 32-bit tick count does.
std::int64_t Win32Platform::TickCountMs() { return static_cast<std::int64_t>(::GetTickCount64()); }

void Win32Platform::Sleep(unsigned ms) { ::Sleep(ms); }

// These metrics give the size of the primary monitor only.
Size Win32Platform::GetScreenSize() { return Size{::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)}; }

// SPI_GETWORKAREA gives the primary monitor's area without the taskbar. If the call fails, the
// rectangle stays zero.
Rect Win32Platform::GetWorkArea() {
  RECT r{};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0);
  return FromRECT(r);
}

// --- The rest --------------------------------------------------------------

std::unique_ptr<BrowserPane> Win32Platform::CreateBrowserPane(Handle parent, const Rect& rect, int control_id,
                                                              BrowserEvents* events) {
  // The pane itself is built by CreateWebBrowserPane in the browser pane code.
  return CreateWebBrowserPane(parent, rect, control_id, events);
}

// This forwards to the process module, which grows its buffer for paths longer than MAX_PATH.
std::wstring Win32Platform::ModulePath() { return os::ModulePath(); }

}  // namespace lv::win32
