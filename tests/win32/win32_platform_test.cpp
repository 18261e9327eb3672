// What the Windows desktop adds to the seam's common rules (which
// tests/conformance checks on every backend): handles mapped to HWNDs,
// popups made Win32 child windows above the browser control, and the
// PreTranslateMessage chain through the controls' own inner windows.
#include "platform/win32/win32_platform.h"
#include "tests/conformance/recording_window.h"

#include <gtest/gtest.h>

namespace lv::win32 {
namespace {

using conformance::RecordingWindow;

Handle Create(RecordingWindow& window, std::uint32_t style = ws::POPUP, Handle parent = 0, std::uint32_t ex_style = 0) {
  WindowSpec spec;
  spec.title = L"test window";
  spec.style = style;
  spec.ex_style = ex_style;
  spec.rect = Rect{10, 10, 210, 110};
  spec.parent = parent;
  return platform().CreateWindowFor(&window, spec);
}

// A stand-in for a browser pane: a control window filling `parent`'s client area.
HWND CreatePaneControl(Handle parent) {
  const Rect area = platform().GetClientRect(parent);
  return ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, area.Width(),
                           area.Height(), HwndOf(parent), nullptr, nullptr, nullptr);
}

Point TopLeftIn(Handle parent, Handle child) {
  const Rect r = platform().GetWindowRect(child);
  return platform().ScreenToClient(parent, Point{r.left, r.top});
}

// Runs everything posted so far: the quit message comes after them.
void Pump() {
  platform().PostQuitMessage(0);
  platform().RunMessageLoop();
}

// Handles and HWNDs map both ways while the window lives, and not after.
TEST(Win32Windows, HandlesNameTheirHwndUntilTheWindowIsGone) {
  RecordingWindow window;
  const Handle h = Create(window);
  ASSERT_NE(h, 0u);
  EXPECT_EQ(HandleOf(HwndOf(h)), h);
  platform().DestroyWindow(h);
  EXPECT_EQ(HwndOf(h), nullptr);
}

// A panel put into the game window: a tool popup made the child of a
// top-level window whose client area does not start at its corner (it has a
// caption) and that a browser pane fills.
TEST(Win32Windows, SetParentMakesAPopupAChildAtTheSameNumbersInTheParentsClientArea) {
  RecordingWindow parent, panel;
  const Handle parent_h = Create(parent, WS_CAPTION | ws::CLIPCHILDREN | ws::VISIBLE);
  ASSERT_NE(parent_h, 0u);
  platform().MoveWindow(parent_h, Rect{100, 80, 500, 380}, true);
  const HWND pane = CreatePaneControl(parent_h);
  RegisterControl(pane, parent_h);
  // Hidden until it is a child: Wine without a window manager waits two
  // seconds for every top-level window it unmaps.
  const Handle panel_h = Create(panel, ws::POPUP, 0, ws::EX_TOOLWINDOW);
  ASSERT_NE(panel_h, 0u);
  platform().MoveWindow(panel_h, Rect{40, 50, 140, 110}, true);

  platform().SetParent(panel_h, parent_h);
  platform().ShowWindow(panel_h, sw::SHOW);
  const HWND panel_hwnd = HwndOf(panel_h), parent_hwnd = HwndOf(parent_h);
  EXPECT_EQ(::GetParent(panel_hwnd), parent_hwnd);
  EXPECT_EQ(TopLeftIn(parent_h, panel_h), (Point{40, 50}));
  EXPECT_EQ(platform().GetWindowRect(panel_h).Width(), 100);
  EXPECT_EQ(platform().GetWindowRect(panel_h).Height(), 60);
  EXPECT_EQ(::GetTopWindow(parent_hwnd), panel_hwnd) << "above the browser pane";
  CreatePaneControl(parent_h);
  EXPECT_EQ(::GetTopWindow(parent_hwnd), panel_hwnd) << "and above a pane made later";

  // Moved to overhang the parent's client area's corner, it shows only inside it.
  const Rect area = platform().GetClientRect(parent_h);
  platform().MoveWindow(panel_h, Rect{area.right - 30, area.bottom - 20, area.right + 70, area.bottom + 40}, true);
  const HDC dc = ::GetDC(panel_hwnd);
  RECT visible{};
  ::GetClipBox(dc, &visible);
  ::ReleaseDC(panel_hwnd, dc);
  EXPECT_EQ(Rect(visible.left, visible.top, visible.right, visible.bottom), (Rect{0, 0, 30, 20}));

  // It moves, hides and shows with the parent.
  const Rect before = platform().GetWindowRect(panel_h);
  platform().MoveWindow(parent_h, Rect{130, 100, 530, 400}, true);
  const Rect after = platform().GetWindowRect(panel_h);
  EXPECT_EQ(Point(after.left - before.left, after.top - before.top), (Point{30, 20}));
  platform().ShowWindow(parent_h, sw::HIDE);
  EXPECT_FALSE(platform().IsWindowVisible(panel_h));
  platform().ShowWindow(parent_h, sw::SHOW);
  EXPECT_TRUE(platform().IsWindowVisible(panel_h));
  platform().DestroyWindow(parent_h);
}

// The panel was a popup owned by another window (the launcher, say): its
// keys now pass its parent's pre-translation, not its old owner's, and it
// lives and dies with the parent.
TEST(Win32Windows, AChildMadeBySetParentPreTranslatesThroughAndGoesWithItsNewParent) {
  RecordingWindow owner, parent, panel;
  const Handle owner_h = Create(owner);
  const Handle parent_h = Create(parent);
  const Handle panel_h = Create(panel, ws::POPUP, owner_h, ws::EX_TOOLWINDOW);
  ASSERT_NE(panel_h, 0u);
  platform().SetParent(panel_h, parent_h);

  std::vector<Handle> asked_parent, asked_owner;
  parent.pretranslate = [&](const Msg& msg) {
    if (msg.message == wm::KEYDOWN) asked_parent.push_back(msg.hwnd);
    return false;
  };
  owner.pretranslate = [&](const Msg& msg) {
    if (msg.message == wm::KEYDOWN) asked_owner.push_back(msg.hwnd);
    return false;
  };
  platform().PostMessage(panel_h, wm::KEYDOWN, vk::F5, 0);
  Pump();
  EXPECT_EQ(asked_parent, std::vector<Handle>{panel_h});
  EXPECT_TRUE(asked_owner.empty());

  platform().DestroyWindow(owner_h);
  EXPECT_TRUE(platform().IsWindow(panel_h)) << "no longer owned, the panel outlives its old owner";
  platform().DestroyWindow(parent_h);
  EXPECT_FALSE(platform().IsWindow(panel_h));
  ASSERT_FALSE(panel.seen.empty());
  EXPECT_EQ(panel.seen.back().message, wm::NCDESTROY);
  EXPECT_EQ(panel.GetSafeHwnd(), 0u);
}

// A key for a control's inner window (the browser's document window, say)
// passes its owner's window, that window's parent and the parent's owner,
// named by the control's handle, with the real target still at hand.
TEST(Win32Messages, QueuedMessagesPassThePreTranslateChainUpThroughParentsAndOwners) {
  RecordingWindow owner, page, child;
  const Handle owner_h = Create(owner);
  ASSERT_NE(owner_h, 0u);
  const Handle page_h = Create(page, ws::POPUP, owner_h);
  ASSERT_NE(page_h, 0u);
  const Handle child_h = Create(child, ws::CHILD | ws::VISIBLE, page_h);
  ASSERT_NE(child_h, 0u);
  const HWND control = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, HwndOf(child_h),
                                         nullptr, nullptr, nullptr);
  const HWND inner = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, control, nullptr,
                                       nullptr, nullptr);
  const Handle control_h = RegisterControl(control, child_h);

  std::vector<std::pair<Handle, HWND>> asked;  // the message's handle, the real target
  auto record = [&](const Msg& msg) {
    if (msg.message == wm::KEYDOWN) asked.emplace_back(msg.hwnd, CurrentMessage()->hwnd);
    return false;
  };
  child.pretranslate = page.pretranslate = owner.pretranslate = record;
  ::PostMessageW(inner, WM_KEYDOWN, vk::F5, 0);
  Pump();
  const std::vector<std::pair<Handle, HWND>> expected(3, {control_h, inner});
  EXPECT_EQ(asked, expected);

  // A window that takes the message ends the chain, and it is not dispatched.
  bool owner_asked = false;
  page.pretranslate = [](const Msg& msg) { return msg.message == wm::KEYUP; };
  owner.pretranslate = [&](const Msg& msg) {
    if (msg.message == wm::KEYUP) owner_asked = true;
    return false;
  };
  platform().PostMessage(child_h, wm::KEYUP, vk::F5, 0);
  Pump();
  EXPECT_FALSE(owner_asked);
  EXPECT_EQ(child.Last(wm::KEYUP), nullptr);

  platform().DestroyWindow(child_h);
  EXPECT_EQ(HwndOf(control_h), nullptr) << "a control goes with its parent";
  platform().DestroyWindow(owner_h);
}

}  // namespace
}  // namespace lv::win32
