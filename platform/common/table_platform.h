// Window creation, destruction and default processing for the backends that
// keep their own handle table. A backend adds only the native side.
#pragma once

#include <set>

#include "platform/common/window_table.h"

namespace lv {

class TablePlatform : public Platform {
 public:
  Handle CreateWindowFor(Window* window, const WindowSpec& spec) override;
  void DestroyWindow(Handle h) override;
  bool IsWindow(Handle h) override;
  LRESULT SendMessage(Handle h, unsigned message, WPARAM wParam, LPARAM lParam) override;
  LRESULT DefWindowProc(Handle h, unsigned message, WPARAM wParam, LPARAM lParam) override;
  // These windows have no frame: the client area is the whole window.
  Rect GetClientRect(Handle h) override;
  Point ScreenToClient(Handle h, Point p) override;

 protected:
  WindowTable& table() { return table_; }
  // A control window (a browser pane) under `parent`: a handle without a
  // window object, destroyed with its parent.
  Handle AddControl(Handle parent, const Rect& rect);
  // A mouse event as Windows delivers it: WM_NCHITTEST, then WM_SETCURSOR,
  // then the client message or, where the window says the point is not its
  // client area, the non-client one (a move there has none).
  void DeliverMouse(Handle h, unsigned client_message, Point client, Point screen);
  // The table's side of SetParent: `child` is now a child window of `parent`.
  // False when either is no window.
  bool Reparent(Handle child, Handle parent);
  // Owned popups hide while their owner is minimised and come back with it,
  // as Windows has them; a popup hidden before stays hidden. Children go
  // with their parent anyway.
  void ShowOwnedPopups(Handle owner, bool show);

  // The native side. NativeCreate runs before WM_CREATE, NativeDestroy after
  // WM_DESTROY and the children's destruction.
  virtual void NativeCreate(Handle h, const WindowSpec& spec) = 0;
  virtual void NativeDestroy(Handle h) = 0;
  virtual void BeginMoveDrag(Handle h) = 0;
  virtual void BeginResizeDrag(Handle h, int hit_test_edge) = 0;

 private:
  WindowTable table_;
  std::set<Handle> hidden_by_owner_;
};

}  // namespace lv
