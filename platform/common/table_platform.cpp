/*
 * Creates, routes messages to and destroys windows kept as entries in a handle table, each holding
 * its spec and an optional Window object. Messages reach a window through table_.Send and
 * Dispatch, while NativeCreate and NativeDestroy mirror the table on the native side. DeliverMouse
 * turns raw mouse input into hit-tested client or nonclient messages, and DefWindowProc answers
 * what a window leaves unhandled. hidden_by_owner_ remembers which popups were hidden along with
 * their owner, so showing the owner restores only those.
 */
#include "platform/common/table_platform.h"

namespace lv {

Handle TablePlatform::CreateWindowFor(Window* window, const WindowSpec& spec) {
  const Handle h = table_.Add(window, spec);
  NativeCreate(h, spec);
  // A CREATE result of -1 refuses creation: the entry is destroyed and 0 returned. The window may
  // also destroy itself inside CREATE, hence the second check; VISIBLE is applied only after both
  // pass.
  if (table_.Send(h, wm::CREATE, 0, 0) == -1) {
    DestroyWindow(h);
    return 0;
  }
  if (!IsWindow(h)) return 0;  // the window gave up during its creation
  if (spec.style & ws::VISIBLE) ShowWindow(h, sw::SHOW);
  return h;
}

void TablePlatform::DestroyWindow(Handle h) {
  WindowTable::Entry* e = table_.Find(h);
  if (!e) return;
  Window* window = e->window;
  // DESTROY reaches the parent before its children are destroyed. The Window pointer is read
  // beforehand because the entry is gone by the time NCDESTROY is sent.
  table_.Send(h, wm::DESTROY, 0, 0);
  for (Handle child : table_.ChildrenOf(h)) DestroyWindow(child);
  if (!table_.Find(h)) return;  // destroyed again from inside WM_DESTROY
  NativeDestroy(h);
  table_.Remove(h);
  hidden_by_owner_.erase(h);
  // The last message; the object may delete itself here, so nothing of it
  // is touched afterwards.
  if (window) window->WindowProc(wm::NCDESTROY, 0, 0);
}

bool TablePlatform::IsWindow(Handle h) { return h != 0 && table_.IsLive(h); }

LRESULT TablePlatform::SendMessage(Handle h, unsigned message, WPARAM wParam, LPARAM lParam) {
  return table_.Send(h, message, wParam, lParam);
}

Rect TablePlatform::GetClientRect(Handle h) {
  // The whole window counts as client area, with no border or caption subtracted, so the result is
  // origin 0,0 at the window's size.
  const Rect r = GetWindowRect(h);
  return Rect{0, 0, r.Width(), r.Height()};
}

Point TablePlatform::ScreenToClient(Handle h, Point p) {
  const Rect r = GetWindowRect(h);
  return Point{p.x - r.left, p.y - r.top};
}

bool TablePlatform::Reparent(Handle child, Handle parent) {
  WindowTable::Entry* e = table_.Find(child);
  // Turns a popup into a child, refusing a dead parent or the window itself, and drops any pending
  // restore mark for it.
  if (!e || !IsWindow(parent) || child == parent) return false;
  e->parent = parent;
  e->spec.style = (e->spec.style & ~ws::POPUP) | ws::CHILD;
  hidden_by_owner_.erase(child);
  return true;
}

void TablePlatform::ShowOwnedPopups(Handle owner, bool show) {
  for (Handle popup : table_.ChildrenOf(owner)) {
    const WindowTable::Entry* e = table_.Find(popup);
    // Controls without a Window object and child windows are skipped. Hiding records only popups
    // that were visible, so showing the owner again brings back just those.
    if (!e || !e->window || (e->spec.style & ws::CHILD)) continue;
    if (!show && IsWindowVisible(popup)) {
      hidden_by_owner_.insert(popup);
      ShowWindow(popup, sw::HIDE);
    } else if (show && hidden_by_owner_.erase(popup)) {
      ShowWindow(popup, sw::SHOW);
    }
  }
}

Handle TablePlatform::AddControl(Handle parent, const Rect& rect) {
  WindowSpec spec;
  spec.style = ws::CHILD | ws::VISIBLE;
  spec.rect = rect;
  spec.parent = parent;
  return table_.Add(nullptr, spec);
}

void TablePlatform::DeliverMouse(Handle h, unsigned client_message, Point client, Point screen) {
  // SETCURSOR carries the hit code in its low half and the mouse message in its high half. Either
  // handler may destroy the window, hence the checks. Outside the client area only left presses
  // and releases go on, as nonclient messages.
  const LRESULT hit = table_.Send(h, wm::NCHITTEST, 0, MakeLParam(screen.x, screen.y));
  if (!IsWindow(h)) return;
  table_.Send(h, wm::SETCURSOR, h, MakeLParam(static_cast<int>(hit), static_cast<int>(client_message)));
  if (!IsWindow(h)) return;
  if (hit == ht::CLIENT) {
    table_.Dispatch(Msg{h, client_message, 0, MakeLParam(client.x, client.y)});
    return;
  }
  unsigned nonclient = 0;
  if (client_message == wm::LBUTTONDOWN || client_message == wm::LBUTTONDBLCLK) nonclient = wm::NCLBUTTONDOWN;
  if (client_message == wm::LBUTTONUP) nonclient = wm::NCLBUTTONUP;
  if (nonclient) table_.Dispatch(Msg{h, nonclient, static_cast<WPARAM>(hit), MakeLParam(screen.x, screen.y)});
}

LRESULT TablePlatform::DefWindowProc(Handle h, unsigned message, WPARAM wParam, LPARAM) {
  switch (message) {
    case wm::CLOSE:
      DestroyWindow(h);
      return 0;
    case wm::ERASEBKGND:
      return 1;
    case wm::NCHITTEST:
      // Everything is client area by default; a window with its own edges or caption answers
      // NCHITTEST itself.
      return ht::CLIENT;
    case wm::SETCURSOR: {
      const WindowTable::Entry* e = table_.Find(h);
      SetCursor(e ? e->spec.cursor : Cursor::Arrow);
      return 1;
    }
    case wm::NCLBUTTONDOWN:
      if (wParam == ht::CAPTION) {
        BeginMoveDrag(h);
      } else if (wParam >= static_cast<WPARAM>(ht::LEFT) && wParam <= static_cast<WPARAM>(ht::BOTTOMRIGHT)) {
        BeginResizeDrag(h, static_cast<int>(wParam));
      }
      return 0;
    case wm::SYSCOMMAND:
      switch (wParam & 0xFFF0) {
        case sc::MOVE:
          BeginMoveDrag(h);
          break;
        case sc::SIZE: {
          // SC_SIZE + 1..8 name the edge: left, right, top, top-left,
          // top-right, bottom, bottom-left, bottom-right.
          static constexpr int kEdges[] = {ht::LEFT,    ht::LEFT,   ht::RIGHT,      ht::TOP,        ht::TOPLEFT,
                                           ht::TOPRIGHT, ht::BOTTOM, ht::BOTTOMLEFT, ht::BOTTOMRIGHT};
          // Index 0 is filler so the low four bits index directly: SC_SIZE + 4 gives kEdges[4],
          // the top-left corner. A value of 0 or 9 to 15 starts no drag.
          const unsigned edge = static_cast<unsigned>(wParam & 0xF);
          if (edge >= 1 && edge <= 8) BeginResizeDrag(h, kEdges[edge]);
          break;
        }
        case sc::MINIMIZE:
          ShowWindow(h, sw::MINIMIZE);
          break;
        case sc::MAXIMIZE:
          ShowWindow(h, sw::MAXIMIZE);
          break;
        case sc::RESTORE:
          ShowWindow(h, sw::RESTORE);
          break;
        case sc::CLOSE:
          // Posted rather than handled at once, so the close arrives after the current command has
          // returned.
          PostMessage(h, wm::CLOSE, 0, 0);
          break;
        default:
          break;
      }
      return 0;
    default:
      return 0;
  }
}

}  // namespace lv
