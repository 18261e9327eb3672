/*
 * Keeps a map from handle to window entry, with a mutex-guarded copy of the live handles so other
 * threads can ask whether a handle exists. Send calls a window procedure at once. Dispatch first
 * walks the PreTranslateMessage chain from the target up its parents, then calls the target's
 * procedure.
 */
#include "platform/common/window_table.h"

namespace lv {

Handle WindowTable::Add(Window* window, const WindowSpec& spec) {
  // Handles start at 1 and are never reused, so 0 can mean no window and end the parent walk.
  const Handle h = next_++;
  entries_[h] = Entry{window, spec.parent, spec};
  {
    std::lock_guard lock(live_mutex_);
    live_.insert(h);
  }
  if (window) window->hwnd_ = h;
  return h;
}

WindowTable::Entry* WindowTable::Find(Handle h) {
  auto it = entries_.find(h);
  return it == entries_.end() ? nullptr : &it->second;
}

void WindowTable::Remove(Handle h) {
  auto it = entries_.find(h);
  if (it == entries_.end()) return;
  // Cleared only if the object still names this handle, so a newer handle it took is kept.
  if (it->second.window && it->second.window->hwnd_ == h) it->second.window->hwnd_ = 0;
  entries_.erase(it);
  std::lock_guard lock(live_mutex_);
  live_.erase(h);
}

bool WindowTable::IsLive(Handle h) const {
  std::lock_guard lock(live_mutex_);
  return live_.count(h) != 0;
}

std::vector<Handle> WindowTable::ChildrenOf(Handle h) const {
  std::vector<Handle> out;
  for (const auto& [handle, entry] : entries_) {
    if (entry.parent == h) out.push_back(handle);
  }
  return out;
}

std::vector<Handle> WindowTable::All() const {
  std::vector<Handle> out;
  for (const auto& [handle, entry] : entries_) out.push_back(handle);
  return out;
}

LRESULT WindowTable::Send(Handle h, unsigned message, WPARAM wParam, LPARAM lParam) {
  Entry* e = Find(h);
  if (!e || !e->window) return 0;
  return e->window->WindowProc(message, wParam, lParam);
}

bool WindowTable::PreTranslate(const Msg& msg) {
  for (Handle h = msg.hwnd; h != 0;) {
    Entry* e = Find(h);
    if (!e) return false;
    // Read before PreTranslateMessage, which may remove this entry and leave `e` dangling.
    const Handle parent = e->parent;
    if (e->window && e->window->PreTranslateMessage(msg)) return true;
    h = parent;
  }
  return false;
}

bool WindowTable::Dispatch(const Msg& msg) {
  if (PreTranslate(msg)) return true;
  Entry* e = Find(msg.hwnd);
  if (!e || !e->window) return false;
  // The procedure's result is dropped; a window object was found, so the message counts as taken.
  e->window->WindowProc(msg.message, msg.wParam, msg.lParam);
  return true;
}

}  // namespace lv
