// A window that records every message it gets, lets a test answer any of
// them, and takes part in the PreTranslateMessage chain as the test says.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "platform/platform.h"

namespace lv::conformance {

struct Seen {
  unsigned message;
  WPARAM wParam;
  LPARAM lParam;
  Handle handle;  // the window's own handle while it handled the message
};

class RecordingWindow : public Window {
 public:
  // A result for a message instead of the default processing.
  std::function<std::optional<LRESULT>(unsigned, WPARAM, LPARAM)> on;
  std::function<bool(const Msg&)> pretranslate;
  std::vector<Seen> seen;

  LRESULT WindowProc(unsigned message, WPARAM wParam, LPARAM lParam) override {
    seen.push_back({message, wParam, lParam, GetSafeHwnd()});
    if (on) {
      if (const std::optional<LRESULT> result = on(message, wParam, lParam)) return *result;
    }
    return Default(message, wParam, lParam);
  }
  bool PreTranslateMessage(const Msg& msg) override { return pretranslate && pretranslate(msg); }

  const Seen* Last(unsigned message) const {
    for (auto it = seen.rbegin(); it != seen.rend(); ++it) {
      if (it->message == message) return &*it;
    }
    return nullptr;
  }
  int Count(unsigned message) const {
    int n = 0;
    for (const Seen& s : seen) n += s.message == message;
    return n;
  }
  // The messages seen, of those named, in order.
  std::vector<unsigned> Sequence(std::initializer_list<unsigned> of) const {
    std::vector<unsigned> out;
    for (const Seen& s : seen) {
      for (unsigned m : of) {
        if (s.message == m) out.push_back(m);
      }
    }
    return out;
  }
};

// A window that is destroyed with the test, whatever the test's end.
struct TestWindow {
  RecordingWindow window;
  Handle h = 0;

  explicit TestWindow(const Rect& rect = Rect{100, 100, 300, 250}, std::uint32_t style = ws::POPUP,
                      Handle parent = 0, std::uint32_t ex_style = 0) {
    Create(rect, style, parent, ex_style);
  }
  TestWindow(std::nullptr_t) {}  // created later, with on set first
  ~TestWindow() {
    if (h && platform().IsWindow(h)) platform().DestroyWindow(h);
  }
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;

  Handle Create(const Rect& rect, std::uint32_t style = ws::POPUP, Handle parent = 0, std::uint32_t ex_style = 0) {
    WindowSpec spec;
    spec.title = L"conformance";
    spec.style = style;
    spec.ex_style = ex_style;
    spec.rect = rect;
    spec.parent = parent;
    h = platform().CreateWindowFor(&window, spec);
    return h;
  }
};

}  // namespace lv::conformance
