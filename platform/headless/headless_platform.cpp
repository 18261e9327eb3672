/*
 * Simulates a desktop in memory, with each window kept as a WindowState record in states_ under
 * its handle. Posted messages and deferred drawing are closures in queue_, which is guarded by
 * mutex_. Pump runs the queue first and paints one dirty, visible window whenever the queue is
 * empty. Time moves only through AdvanceTime, which fires timers in due order, pumping after each
 * one, and then wakes any Sleep callers. Message boxes and modal loops run the same queue and then
 * take scripted answers, and drawing is recorded as DrawOp lists that a test can read back.
 */
#include "platform/headless/headless_platform.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "platform/common/key_names.h"
#include "platform/posix/png_decode.h"

namespace lv::headless {
namespace {

// Appends one DrawOp per call to a vector it refers to but does not own, so the vector must
// outlive the canvas.
class RecordingCanvas : public Canvas {
 public:
  explicit RecordingCanvas(std::vector<DrawOp>& ops) : ops_(ops) {}
  void DrawImage(const Image& image, const Rect& src, const Rect& dst) override {
    if (!image.ok) return;  // a failed image draws nothing
    DrawOp op;
    op.kind = DrawOp::kImage;
    op.image_id = image.resource_id;
    op.src = src;
    op.dst = dst;
    ops_.push_back(op);
  }
  void DrawText(const std::wstring& text, const FontSpec& font, std::uint32_t argb, const RectF& layout) override {
    DrawOp op;
    op.kind = DrawOp::kText;
    op.text = text;
    op.font = font;
    op.argb = argb;
    op.layout = layout;
    ops_.push_back(op);
  }

 private:
  std::vector<DrawOp>& ops_;
};

// Stores the last key and modifiers it was given and names them through HotKeyName; Focus does
// nothing.
class FakeHotKeyControl : public HotKeyControl {
 public:
  void SetHotKey(unsigned vk, unsigned modifiers) override { vk_ = vk, mods_ = modifiers; }
  void GetHotKey(unsigned& vk, unsigned& modifiers) const override { vk = vk_, modifiers = mods_; }
  std::wstring GetHotKeyName() const override { return HotKeyName(vk_, mods_); }
  void Focus() override {}

 private:
  unsigned vk_ = 0;
  unsigned mods_ = 0;
};

// Keeps only the text and a visibility flag; relayed messages are ignored.
class FakeToolTip : public ToolTip {
 public:
  void SetText(const std::wstring& text) override { text_ = text; }
  void Show(bool show) override { visible_ = show; }
  bool IsVisible() const override { return visible_; }
  void RelayEvent(const Msg&) override {}

 private:
  std::wstring text_;
  bool visible_ = false;
};

}  // namespace

// Seeds the process list with this program's own id, so ListProcesses reports it alone until
// SetProcesses replaces the list.
HeadlessPlatform::HeadlessPlatform() : processes_(std::vector{static_cast<os::ProcessId>(::getpid())}) {}
HeadlessPlatform::~HeadlessPlatform() = default;

// --- Queue and clock -------------------------------------------------------

bool HeadlessPlatform::RunOneQueued() {
  // The task is moved out under the lock and run after the lock is released, because a task that
  // posts locks mutex_ again, and std::mutex cannot be locked twice by one thread.
  std::function<void()> task;
  {
    std::lock_guard lock(mutex_);
    if (queue_.empty()) return false;
    task = std::move(queue_.front());
    queue_.pop_front();
  }
  task();
  return true;
}

// Walks windows in table order. A hidden dirty window loses its dirty flag without being painted,
// and SetVisible(true) marks it dirty again. The method returns after one WM_PAINT so that Pump
// checks the queue before the next paint.
bool HeadlessPlatform::PaintOneDirty() {
  for (Handle h : table().All()) {
    auto it = states_.find(h);
    if (it == states_.end() || !it->second.dirty) continue;
    it->second.dirty = false;
    if (!it->second.visible) continue;
    table().Send(h, wm::PAINT, 0, 0);
    return true;
  }
  return false;
}

void HeadlessPlatform::Pump() {
  // The queue always goes first: a paint happens only when the queue is empty, and anything a
  // paint posts runs before the next window is painted.
  while (RunOneQueued() || PaintOneDirty()) {
  }
}

std::int64_t HeadlessPlatform::clock_ms() const {
  std::lock_guard lock(const_cast<std::mutex&>(mutex_));
  return clock_ms_;
}

// Each round rescans timers_ for the earliest timer due at or before up_to, since a handler may
// set or kill timers. For example, with A (period 30, due 30) and B (period 50, due 50), advancing
// from 0 to 100 fires A@30, B@50, A@60, A@90, B@100. On equal due times, the strict < keeps the
// first in key order.
void HeadlessPlatform::FireDueTimers(std::int64_t up_to) {
  for (;;) {
    auto next = timers_.end();
    for (auto it = timers_.begin(); it != timers_.end(); ++it) {
      if (it->second.due <= up_to && (next == timers_.end() || it->second.due < next->second.due)) next = it;
    }
    if (next == timers_.end()) return;
    const auto [h, id] = next->first;
    {
      std::lock_guard lock(mutex_);
      // The clock steps to the firing time before the message is posted, so the handler reads that
      // time; std::max keeps the clock from stepping back.
      clock_ms_ = std::max(clock_ms_, next->second.due);
    }
    // A zero period counts as 1 ms. SetTimer(h, 1, 0) at clock 0 followed by AdvanceTime(3)
    // therefore fires four times, at 0, 1, 2 and 3, rather than endlessly at 0.
    next->second.due += std::max(1u, next->second.period);
    PostMessage(h, wm::TIMER, id, 0);
    Pump();
  }
}

// The target is fixed before any timer fires. Timers due at or before it fire in order, then the
// clock lands exactly on the target, sleepers are woken, and the queue is pumped.
void HeadlessPlatform::AdvanceTime(unsigned ms) {
  const std::int64_t target = clock_ms() + ms;
  FireDueTimers(target);
  {
    std::lock_guard lock(mutex_);
    clock_ms_ = target;
  }
  // The clock is written under the lock before notifying, so a waiting Sleep's predicate sees the
  // new value.
  clock_moved_.notify_all();
  Pump();
}

// Whole seconds of the fake clock are added to the base set by SetWallClock; 2500 ms adds 2.
std::int64_t HeadlessPlatform::NowUnixSeconds() { return wall_base_ + clock_ms() / 1000; }

// Blocks until AdvanceTime has moved the clock to at least now + ms, rechecking on every wake-up.
// Sleep(0) returns at once.
void HeadlessPlatform::Sleep(unsigned ms) {
  std::unique_lock lock(mutex_);
  const std::int64_t until = clock_ms_ + ms;
  clock_moved_.wait(lock, [&] { return clock_ms_ >= until; });
}

void HeadlessPlatform::SetTimer(Handle h, unsigned id, unsigned elapse_ms) {
  if (!IsWindow(h)) return;
  // Setting an existing (h, id) replaces its period and restarts it from now; at clock 40,
  // SetTimer(h, 1, 100) makes it due at 140.
  timers_[{h, id}] = Timer{elapse_ms, clock_ms() + elapse_ms};
}

void HeadlessPlatform::KillTimer(Handle h, unsigned id) { timers_.erase({h, id}); }

// A dead handle returns false and is not logged. Otherwise the log entry and the queued dispatch
// are added under one lock, so posted_log_ keeps queue order; dispatch through the table happens
// only when the queue runs.
bool HeadlessPlatform::PostMessage(Handle h, unsigned message, WPARAM wParam, LPARAM lParam) {
  if (!IsWindow(h)) return false;
  std::lock_guard lock(mutex_);
  const Msg msg{h, message, wParam, lParam};
  posted_log_.push_back(msg);
  queue_.push_back([this, msg] { table().Dispatch(msg); });
  return true;
}

// Nothing is queued. quit_posted_ stays set for inspection, while quit_pending_ lasts until a
// message loop takes it and ends modal loops and GUI-thread boxes meanwhile.
void HeadlessPlatform::PostQuitMessage(int exit_code) {
  quit_posted_ = quit_pending_ = true;
  exit_code_ = exit_code;
}

// Drains everything and returns the last exit code given, or 0 if none was given.
int HeadlessPlatform::RunMessageLoop() {
  Pump();
  quit_pending_ = false;  // this run took the quit
  return exit_code_;
}

// As a real modal loop, it runs the queue until the dialog's result, its
// destruction or the quit; where the queue runs dry first, nothing is left
// that could end it (time moves only when a test moves it), so it ends as
// cancelled. A script stands in for the user meanwhile.
int HeadlessPlatform::RunModalLoop(Handle dialog) {
  // A result left from an earlier EndModalLoop on this handle is dropped, so it cannot end this
  // loop at once.
  modal_results_.erase(dialog);
  auto ended = [&] { return modal_results_.count(dialog) || !IsWindow(dialog) || quit_pending_; };
  // Only the oldest script runs. Pumping first lets the dialog's queued setup messages and first
  // paint happen before the script acts.
  if (!modal_scripts_.empty()) {
    auto script = std::move(modal_scripts_.front());
    modal_scripts_.erase(modal_scripts_.begin());
    Pump();
    script(dialog);
  }
  while (!ended() && (RunOneQueued() || PaintOneDirty())) {
  }
  auto it = modal_results_.find(dialog);
  const int result = it == modal_results_.end() ? mb::IDCANCEL : it->second;
  modal_results_.erase(dialog);
  return result;
}

// Only records the result; the loop sees it at its next check between queue steps.
void HeadlessPlatform::EndModalLoop(Handle dialog, int result) { modal_results_[dialog] = result; }

// Claims no message, so every message takes ordinary dispatch.
bool HeadlessPlatform::IsDialogMessage(Handle, const Msg&) { return false; }

// --- Windows ---------------------------------------------------------------

void HeadlessPlatform::NativeCreate(Handle h, const WindowSpec& spec) {
  // Only windows without ws::CHILD enter creation_order_, which windows() and WindowAt's first
  // pass read.
  WindowState& s = states_[h];
  s.rect = spec.rect;
  s.text = spec.title;
  s.ex_style = spec.ex_style;
  if (!(spec.style & ws::CHILD)) creation_order_.push_back(h);
}

// Dropping the window's timers and hot keys removes them from hotkeys(), and its combinations no
// longer block RegisterHotKey.
void HeadlessPlatform::NativeDestroy(Handle h) {
  states_.erase(h);
  std::erase(creation_order_, h);
  for (auto it = timers_.begin(); it != timers_.end();) it = it->first.first == h ? timers_.erase(it) : std::next(it);
  for (auto it = hotkeys_.begin(); it != hotkeys_.end();) it = it->first.first == h ? hotkeys_.erase(it) : std::next(it);
}

// operator[] adds a default record for a handle that has none.
WindowState& HeadlessPlatform::state(Handle h) { return states_[h]; }

std::vector<Handle> HeadlessPlatform::windows() { return creation_order_; }

// WM_SHOWWINDOW goes out before the flag changes, so its handler still sees the old state. The
// handler may destroy the window, which erases the record and invalidates s, so the code checks
// IsWindow and indexes states_ again. Becoming visible marks the window for a paint.
void HeadlessPlatform::SetVisible(Handle h, bool visible) {
  WindowState& s = states_[h];
  if (s.visible == visible) return;
  table().Send(h, wm::SHOWWINDOW, visible ? 1 : 0, 0);
  if (!IsWindow(h)) return;
  states_[h].visible = visible;
  if (visible) states_[h].dirty = true;
}

// The rect is stored before any message. WM_MOVE is sent only when the top-left changes, and
// WM_SIZE only when send_size is set and the size changed or the type is not RESTORED. Moving
// {0,0,100,50} to {10,0,110,50} sends WM_MOVE alone.
void HeadlessPlatform::SetRect(Handle h, const Rect& rect, bool send_size, unsigned size_type) {
  WindowState& s = states_[h];
  const Rect old = s.rect;
  s.rect = rect;
  if (old.left != rect.left || old.top != rect.top) table().Send(h, wm::MOVE, 0, MakeLParam(rect.left, rect.top));
  if (send_size && IsWindow(h) && (old.Width() != rect.Width() || old.Height() != rect.Height() ||
                                   size_type != size_type::RESTORED)) {
    table().Send(h, wm::SIZE, size_type, MakeLParam(rect.Width(), rect.Height()));
  }
  if (IsWindow(h)) states_[h].dirty = true;
}

// Returns whether the window was visible before this call; unknown commands change nothing.
bool HeadlessPlatform::ShowWindow(Handle h, int cmd) {
  if (!IsWindow(h)) return false;
  const bool was_visible = states_[h].visible;
  switch (cmd) {
    case sw::HIDE:
      SetVisible(h, false);
      break;
    case sw::SHOW:
    case sw::SHOWNORMAL:
      SetVisible(h, true);
      break;
    // Minimising keeps the rect and the visible flag, marks the window iconic, hides its owned
    // popups, and reports the minimised size as lParam 0.
    case sw::MINIMIZE:
    case sw::SHOWMINIMIZED:
      states_[h].iconic = true;
      SetVisible(h, true);
      ShowOwnedPopups(h, false);
      table().Send(h, wm::SIZE, size_type::MINIMIZED, 0);
      break;
    case sw::MAXIMIZE: {
      WindowState& s = states_[h];
      // The rect is saved only on the first maximise, so maximising twice does not overwrite it
      // with the work area.
      if (!s.zoomed) s.restore_rect = s.rect;
      s.zoomed = true;
      s.iconic = false;
      SetVisible(h, true);
      SetRect(h, work_area_, true, size_type::MAXIMIZED);
      break;
    }
    case sw::RESTORE: {
      WindowState& s = states_[h];
      // Coming back from iconic, the window reports MAXIMIZED if it was zoomed before minimising,
      // otherwise RESTORED, with its current size; back is re-read because the handlers have run.
      if (s.iconic) {
        s.iconic = false;
        SetVisible(h, true);
        ShowOwnedPopups(h, true);
        if (IsWindow(h)) {
          const WindowState& back = states_[h];
          table().Send(h, wm::SIZE, back.zoomed ? size_type::MAXIMIZED : size_type::RESTORED,
                       MakeLParam(back.rect.Width(), back.rect.Height()));
        }
      } else if (s.zoomed) {
        // Returns the window to the rect saved when it was first maximised.
        s.zoomed = false;
        SetRect(h, s.restore_rect, true, size_type::RESTORED);
      }
      SetVisible(h, true);
      break;
    }
    default:
      break;
  }
  return was_visible;
}

// A minimised owner hides the popups it owns, and its restore brings back
// those it hid, as on Windows and under an X window manager.
// A child shows only while its parent does.
bool HeadlessPlatform::IsWindowVisible(Handle h) {
  if (!IsWindow(h) || !states_[h].visible) return false;
  // The recursion climbs through every ancestor that SetParent made a child, so one hidden
  // ancestor hides the whole chain.
  return !states_[h].child || IsWindowVisible(table().Find(h)->parent);
}
bool HeadlessPlatform::IsIconic(Handle h) { return IsWindow(h) && states_[h].iconic; }
bool HeadlessPlatform::IsZoomed(Handle h) { return IsWindow(h) && states_[h].zoomed; }

// The repaint flag is ignored; a size change always sends WM_SIZE, and the window is marked dirty.
void HeadlessPlatform::MoveWindow(Handle h, const Rect& rect, bool) {
  if (IsWindow(h)) SetRect(h, rect, true, size_type::RESTORED);
}

// Keeps the size and sends WM_MOVE but no WM_SIZE.
void HeadlessPlatform::UserMove(Handle h, int x, int y) {
  if (!IsWindow(h)) return;
  const Rect r = states_[h].rect;
  SetRect(h, Rect{x, y, x + r.Width(), y + r.Height()}, false, size_type::RESTORED);
}

// A child's rect is relative to its parent and is shifted by the parent's screen origin,
// recursively: a parent at (100,50) and a child at {10,20,60,40} give {110,70,160,90}.
Rect HeadlessPlatform::GetWindowRect(Handle h) {
  if (!IsWindow(h)) return Rect{};
  const WindowState& s = states_[h];
  if (!s.child) return s.rect;
  const Rect parent = GetWindowRect(table().Find(h)->parent);
  return Rect{parent.left + s.rect.left, parent.top + s.rect.top, parent.left + s.rect.right,
              parent.top + s.rect.bottom};
}

void HeadlessPlatform::SetWindowText(Handle h, const std::wstring& text) {
  if (IsWindow(h)) states_[h].text = text;
}
std::wstring HeadlessPlatform::GetWindowText(Handle h) { return IsWindow(h) ? states_[h].text : L""; }
std::uint32_t HeadlessPlatform::GetExStyle(Handle h) { return IsWindow(h) ? states_[h].ex_style : 0; }
void HeadlessPlatform::SetExStyle(Handle h, std::uint32_t ex_style) {
  if (IsWindow(h)) states_[h].ex_style = ex_style;
}

void HeadlessPlatform::SetForegroundWindow(Handle h) {
  if (!IsWindow(h)) return;
  // Exactly one record ends up with the flag; every other record is cleared.
  for (auto& [handle, s] : states_) s.foreground = handle == h;
}

void HeadlessPlatform::SetFocus(Handle h) {
  if (!IsWindow(h)) return;
  for (auto& [handle, s] : states_) s.focused = handle == h;
}

void HeadlessPlatform::EnableWindow(Handle h, bool enable) {
  if (IsWindow(h)) states_[h].enabled = enable;
}

// Nothing changes if Reparent refuses. Otherwise the window leaves creation_order_, so it no
// longer counts as top-level.
void HeadlessPlatform::SetParent(Handle child, Handle parent) {
  if (!Reparent(child, parent)) return;
  states_[child].child = true;  // its rectangle's numbers are now the parent's client coordinates
  std::erase(creation_order_, child);
}

void HeadlessPlatform::SetTopmost(Handle h, bool topmost) {
  if (IsWindow(h)) states_[h].topmost = topmost;
}

void HeadlessPlatform::InvalidateRect(Handle h, const Rect* rect, bool) {
  if (!IsWindow(h)) return;
  WindowState& s = states_[h];
  // A null rect is logged as the whole client rect.
  s.invalidated.push_back(rect ? *rect : GetClientRect(h));
  s.dirty = true;
}

// Paints at once, unlike the deferred paint in Pump, and clears the dirty flag so Pump will not
// paint again.
void HeadlessPlatform::UpdateWindow(Handle h) {
  if (!IsWindow(h) || !states_[h].dirty || !states_[h].visible) return;
  states_[h].dirty = false;
  table().Send(h, wm::PAINT, 0, 0);
}

void HeadlessPlatform::TrackMouseLeave(Handle h) {
  if (IsWindow(h)) states_[h].tracking_leave = true;
}

// Leave tracking is one-shot: the message is posted once, and tracking must be requested again for
// the next one.
void HeadlessPlatform::MouseLeave(Handle h) {
  if (!IsWindow(h) || !states_[h].tracking_leave) return;
  states_[h].tracking_leave = false;
  PostMessage(h, wm::MOUSELEAVE, 0, 0);
  Pump();
}

// --- Input -----------------------------------------------------------------

void HeadlessPlatform::Mouse(Handle h, unsigned message, int x, int y) {
  // The screen point is the window's screen origin plus the client point.
  if (!IsWindow(h)) return;
  const Rect r = GetWindowRect(h);
  DeliverMouse(h, message, Point{x, y}, Point{r.left + x, r.top + y});
  Pump();
}

// Among top-level windows, the last one in creation order that contains the point wins; right and
// bottom edges are exclusive. The search then descends into the last containing SetParent child at
// each level.
Handle HeadlessPlatform::WindowAt(Point screen) {
  auto contains = [&](Handle h) {
    const Rect r = GetWindowRect(h);
    return IsWindowVisible(h) && screen.x >= r.left && screen.x < r.right && screen.y >= r.top && screen.y < r.bottom;
  };
  Handle found = 0;
  for (Handle h : creation_order_) {
    if (contains(h)) found = h;
  }
  // Children made by SetParent sit above their parent's own surface.
  for (Handle parent = found; parent;) {
    Handle inner = 0;
    for (Handle child : table().ChildrenOf(parent)) {
      if (states_.count(child) && states_[child].child && contains(child)) inner = child;
    }
    if (inner) found = inner;
    parent = inner;
  }
  return found;
}

void HeadlessPlatform::MouseAt(unsigned message, Point screen) {
  // The cursor moves even over empty desktop, and the window being left gets its leave message
  // before the new window gets its message.
  cursor_pos_ = screen;
  const Handle h = WindowAt(screen);
  if (mouse_window_ != h && IsWindow(mouse_window_)) MouseLeave(mouse_window_);
  mouse_window_ = h;
  if (!h) return;
  const Rect r = GetWindowRect(h);
  Mouse(h, message, screen.x - r.left, screen.y - r.top);
}

Handle HeadlessPlatform::focus() {
  // Returns the first focused live record in handle order, or 0 if none is focused.
  for (const auto& [h, s] : states_) {
    if (s.focused && IsWindow(h)) return h;
  }
  return 0;
}

LRESULT HeadlessPlatform::HitTest(Handle h, int screen_x, int screen_y) {
  return SendMessage(h, wm::NCHITTEST, 0, MakeLParam(screen_x, screen_y));
}

// A message that pre-translation consumes is never sent to h; either way the queue is pumped
// afterwards.
bool HeadlessPlatform::Key(Handle h, unsigned message, unsigned vk) {
  const Msg msg{h, message, vk, 0};
  const bool consumed = table().PreTranslate(msg);
  if (!consumed) table().Send(h, message, vk, 0);
  Pump();
  return consumed;
}

// --- Drawing ---------------------------------------------------------------

std::unique_ptr<Canvas> HeadlessPlatform::BeginPaint(Handle h) {
  // last_paint is cleared here, so it holds only the ops of the latest paint.
  WindowState& s = states_[h];
  s.last_paint.clear();
  return std::make_unique<RecordingCanvas>(s.last_paint);
}

// The drawing runs when the queue does and is skipped if the window is gone by then. Its ops are
// appended to direct_draws, which this code never clears.
void HeadlessPlatform::DrawOnWindow(Handle h, std::function<void(Canvas&)> draw) {
  std::lock_guard lock(mutex_);
  queue_.push_back([this, h, draw = std::move(draw)] {
    if (!IsWindow(h)) return;
    RecordingCanvas canvas(states_[h].direct_draws);
    draw(canvas);
  });
}

void HeadlessPlatform::UpdateLayeredWindow(Handle h, std::shared_ptr<const Surface> surface, Point dest,
                                           const Rect& changed) {
  // A dead window or null surface leaves the count and the stored surface unchanged.
  if (!IsWindow(h) || !surface) return;
  WindowState& s = states_[h];
  ++s.layered_updates;
  s.layered_surface = *surface;  // a copy: tests compare one update with the next
  s.layered_dest = dest;
  s.layered_changed = changed;
}

std::optional<Surface> HeadlessPlatform::DecodePng(std::span<const std::uint8_t> bytes) {
  if (fail_png_) return std::nullopt;
  return DecodePremultipliedPng(bytes);
}

void HeadlessPlatform::SetFontAvailable(const std::wstring& family, bool available) { fonts_[family] = available; }

// Families never configured count as present; only SetFontAvailable(family, false) makes one
// missing.
bool HeadlessPlatform::FontFamilyExists(const std::wstring& family) {
  auto it = fonts_.find(family);
  return it == fonts_.end() ? true : it->second;
}

// --- Browser ---------------------------------------------------------------

std::unique_ptr<BrowserPane> HeadlessPlatform::CreateBrowserPane(Handle parent, const Rect& rect, int control_id,
                                                                 BrowserEvents* events) {
  // The failure flag is one-shot and is cleared even when the real cause is a dead parent.
  if (fail_next_pane_ || !IsWindow(parent)) {
    fail_next_pane_ = false;
    return nullptr;
  }
  // The control's rect and visibility are set directly, so no WM_SHOWWINDOW is sent.
  const Handle h = AddControl(parent, rect);
  states_[h].rect = rect;
  states_[h].visible = true;
  return std::make_unique<FakeBrowserPane>(*this, parent, h, rect, control_id, events);
}

std::vector<FakeBrowserPane*> HeadlessPlatform::panes() const {
  std::vector<FakeBrowserPane*> out;
  for (const auto& [h, pane] : panes_) out.push_back(pane);
  return out;
}

// Returns the pane with the lowest control handle among those under this parent, or null.
FakeBrowserPane* HeadlessPlatform::PaneOf(Handle parent) const {
  for (const auto& [h, pane] : panes_) {
    if (pane->parent() == parent) return pane;
  }
  return nullptr;
}

FakeBrowserPane::FakeBrowserPane(HeadlessPlatform& owner, Handle parent, Handle hwnd, const Rect& rect,
                                 int control_id, BrowserEvents* events)
    : rect(rect), owner_(owner), parent_(parent), hwnd_(hwnd), control_id_(control_id), events_(events) {
  // Registration here and removal in the destructor keep panes() limited to live panes; the
  // destructor also destroys the control window.
  owner_.panes_[hwnd_] = this;
}

FakeBrowserPane::~FakeBrowserPane() {
  owner_.panes_.erase(hwnd_);
  owner_.DestroyWindow(hwnd_);
}

// --- Dialog pieces ---------------------------------------------------------

bool HeadlessPlatform::DeleteUrlCacheEntries() {
  // The counter is atomic, so worker threads may clear the cache.
  ++url_cache_clears_;
  return true;
}

std::wstring HeadlessPlatform::InternetCacheFolder() {
  std::lock_guard lock(mutex_);
  return cache_folder_;
}

std::optional<std::vector<os::ProcessId>> HeadlessPlatform::ListProcesses() {
  std::lock_guard lock(mutex_);
  return processes_;
}

bool HeadlessPlatform::TrimProcessWorkingSet(os::ProcessId id) {
  std::lock_guard lock(mutex_);
  trimmed_processes_.push_back(id);
  return true;
}

// The box is recorded and the one-shot action is taken under boxes_mutex_, but the action runs
// unlocked, so it may itself call AnswerNextMessageBox or DuringNextMessageBox. A box closed
// because its owner died or a quit is pending takes no scripted answer; an owner of 0 is never
// treated as dead.
int HeadlessPlatform::MessageBox(Handle owner, const std::wstring& text, const std::wstring& caption,
                                 unsigned flags) {
  std::function<void()> during;
  {
    std::lock_guard lock(boxes_mutex_);
    boxes_.push_back(MessageBoxRecord{owner, text, caption, flags});
    during = std::move(during_box_);
    during_box_ = nullptr;
  }
  if (during) during();
  // On the GUI thread the box's own loop runs the queue while it is up,
  // and ends the box when its owner goes or the program quits, as Windows'
  // does. A worker's box waits on the GUI thread's loop, as it would there.
  if (std::this_thread::get_id() == gui_thread_) {
    const auto ended = [&] { return (owner && !IsWindow(owner)) || quit_pending_; };
    while (!ended() && (RunOneQueued() || PaintOneDirty())) {
    }
    if (ended()) return mb::ClosedAnswer(flags);
  }
  std::lock_guard lock(boxes_mutex_);
  return NextAnswer(flags);
}

// The scripted answer, or what the box's default button gives. Under boxes_mutex_.
int HeadlessPlatform::NextAnswer(unsigned flags) {
  // Scripted answers are used first in, first out.
  if (!box_answers_.empty()) {
    const int answer = box_answers_.front();
    box_answers_.erase(box_answers_.begin());
    return answer;
  }
  return mb::ClosedAnswer(flags);
}

std::unique_ptr<HotKeyControl> HeadlessPlatform::CreateHotKeyControl(Handle, const Rect&, int) {
  return std::make_unique<FakeHotKeyControl>();
}

std::unique_ptr<ToolTip> HeadlessPlatform::CreateToolTip(Handle) { return std::make_unique<FakeToolTip>(); }

// --- Hot keys and tray -------------------------------------------------------

bool HeadlessPlatform::RegisterHotKey(Handle h, int id, unsigned modifiers, unsigned vk) {
  // Registration is refused for a dead window, a combination held elsewhere, a combination already
  // registered by anyone (including this same h and id), or an id already used on h.
  if (!IsWindow(h) || foreign_hotkeys_.count({modifiers, vk})) return false;
  for (const auto& [key, value] : hotkeys_) {
    if (value == std::pair{modifiers, vk}) return false;  // held by another registration
  }
  if (hotkeys_.count({h, id})) return false;  // Win32 refuses an id in use
  hotkeys_[{h, id}] = {modifiers, vk};
  return true;
}

void HeadlessPlatform::UnregisterHotKey(Handle h, int id) { hotkeys_.erase({h, id}); }

std::vector<HeadlessPlatform::HotKeyRecord> HeadlessPlatform::hotkeys() const {
  std::vector<HotKeyRecord> out;
  for (const auto& [key, value] : hotkeys_) out.push_back({key.first, key.second, value.first, value.second});
  return out;
}

void HeadlessPlatform::PressHotKey(unsigned modifiers, unsigned vk) {
  // RegisterHotKey refuses duplicate combinations, so at most one registration matches; an
  // unregistered combination only pumps.
  for (const auto& [key, value] : hotkeys_) {
    if (value == std::pair{modifiers, vk}) PostMessage(key.first, wm::HOTKEY, static_cast<WPARAM>(key.second), 0);
  }
  Pump();
}

bool HeadlessPlatform::AddTrayIcon(Handle h, unsigned id, unsigned callback_message, const std::wstring& tip) {
  // Always succeeds, and duplicates are appended as separate icons.
  tray_.push_back(TrayRecord{h, id, callback_message, tip});
  return true;
}

void HeadlessPlatform::DeleteTrayIcon(Handle h, unsigned id) {
  // Removes every icon matching both h and id.
  std::erase_if(tray_, [&](const TrayRecord& r) { return r.h == h && r.id == id; });
}

void HeadlessPlatform::TrayMouse(unsigned mouse_message) {
  // Only the earliest-added icon gets the callback; with no icons, nothing is posted or pumped.
  if (tray_.empty()) return;
  const TrayRecord r = tray_.front();
  PostMessage(r.h, r.callback, r.id, static_cast<LPARAM>(mouse_message));
  Pump();
}

void HeadlessPlatform::TrackPopupMenu(Handle owner, const std::vector<MenuItem>& items, Point) {
  // Only records the menu and its owner; nothing blocks waiting for a choice.
  last_menu_ = items;
  menu_owner_ = owner;
}

void HeadlessPlatform::ChooseMenuItem(unsigned command) {
  // The command is not checked against last_menu_, and if the owner is gone nothing is queued,
  // though the queue is still pumped.
  PostMessage(menu_owner_, wm::COMMAND, command, 0);
  Pump();
}

}  // namespace lv::headless
