// Mouse and keys as the user gives them: hit-testing before every mouse
// message, non-client messages where the window says so, the one
// WM_MOUSELEAVE of a tracked window, and keys through PreTranslateMessage.
#include <gtest/gtest.h>

#include "tests/conformance/desk.h"
#include "tests/conformance/paint.h"
#include "tests/conformance/recording_window.h"

namespace lv::conformance {
namespace {

constexpr Rect kPlace{200, 150, 440, 330};
constexpr int kCaptionHeight = 30;  // the test window's own caption strip

// A shown window with the focus, painted, whose top strip is its caption.
struct InputWindow : TestWindow {
  explicit InputWindow(Handle owner = 0) : TestWindow(nullptr) {
    window.on = [this](unsigned message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
      if (message == wm::NCHITTEST) {
        const Rect r = platform().GetWindowRect(h);
        return HiWord(static_cast<std::uintptr_t>(lParam)) - r.top < kCaptionHeight ? ht::CAPTION : ht::CLIENT;
      }
      if (message == wm::NCLBUTTONDOWN) return 0;  // no drag: the test only looks
      if (message == wm::PAINT) {
        if (auto canvas = platform().BeginPaint(h)) FillClient(*canvas, h, kBlue);
        return 0;
      }
      return std::nullopt;
    };
    Create(kPlace, ws::POPUP, owner);
    platform().ShowWindow(h, sw::SHOW);
    platform().SetForegroundWindow(h);
    platform().SetFocus(h);
    desk().Settle(300);
    window.seen.clear();
  }
};

// The messages just before the first `message`: what the system asked first.
std::vector<unsigned> Before(const RecordingWindow& w, unsigned message) {
  const std::vector<unsigned> order = w.Sequence({wm::NCHITTEST, wm::SETCURSOR, message});
  const auto it = std::find(order.begin(), order.end(), message);
  if (it == order.end() || it - order.begin() < 2) return {};
  return {*(it - 2), *(it - 1), *it};
}

TEST(Input, AClickInTheClientAreaIsHitTestedThenSetsTheCursorThenArrives) {
  InputWindow w;
  desk().Click(Point{kPlace.left + 20, kPlace.top + 60});
  ASSERT_TRUE(desk().RunUntil([&] { return w.window.Last(wm::LBUTTONUP) != nullptr; }));
  EXPECT_EQ(Before(w.window, wm::LBUTTONDOWN), (std::vector<unsigned>{wm::NCHITTEST, wm::SETCURSOR, wm::LBUTTONDOWN}));
  const Seen* down = w.window.Last(wm::LBUTTONDOWN);
  EXPECT_EQ(down->lParam, MakeLParam(20, 60)) << "client coordinates";
  const Seen* cursor = w.window.Last(wm::SETCURSOR);
  EXPECT_EQ(cursor->wParam, w.h);
  EXPECT_EQ(LoWord(static_cast<std::uintptr_t>(cursor->lParam)), static_cast<unsigned>(ht::CLIENT));
  EXPECT_EQ(w.window.Last(wm::NCHITTEST)->lParam, MakeLParam(kPlace.left + 20, kPlace.top + 60))
      << "screen coordinates";
  EXPECT_EQ(w.window.Last(wm::NCLBUTTONDOWN), nullptr);
}

TEST(Input, AClickWhereTheWindowAnswersCaptionArrivesAsItsNonClientForm) {
  InputWindow w;
  desk().Click(Point{kPlace.left + 50, kPlace.top + 10});
  ASSERT_TRUE(desk().RunUntil([&] { return w.window.Last(wm::NCLBUTTONDOWN) != nullptr; }));
  desk().Settle();
  const Seen* down = w.window.Last(wm::NCLBUTTONDOWN);
  EXPECT_EQ(down->wParam, static_cast<WPARAM>(ht::CAPTION));
  EXPECT_EQ(down->lParam, MakeLParam(kPlace.left + 50, kPlace.top + 10)) << "screen coordinates";
  EXPECT_EQ(Before(w.window, wm::NCLBUTTONDOWN),
            (std::vector<unsigned>{wm::NCHITTEST, wm::SETCURSOR, wm::NCLBUTTONDOWN}));
  EXPECT_EQ(w.window.Last(wm::LBUTTONDOWN), nullptr);
}

TEST(Input, ATrackedWindowHearsOnceThatTheMouseLeftIt) {
  InputWindow w;
  auto plain = w.window.on;
  w.window.on = [&](unsigned message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
    if (message == wm::MOUSEMOVE) platform().TrackMouseLeave(w.h);
    return plain(message, wParam, lParam);
  };
  desk().MoveMouse(Point{kPlace.left + 40, kPlace.top + 80});
  desk().MoveMouse(Point{kPlace.left + 42, kPlace.top + 82});
  ASSERT_TRUE(desk().RunUntil([&] { return w.window.Count(wm::MOUSEMOVE) > 0; }));
  EXPECT_EQ(Before(w.window, wm::MOUSEMOVE), (std::vector<unsigned>{wm::NCHITTEST, wm::SETCURSOR, wm::MOUSEMOVE}));
  desk().Settle();
  EXPECT_EQ(w.window.Count(wm::MOUSELEAVE), 0);

  w.window.on = plain;  // no new tracking
  desk().MoveMouse(Point{kPlace.right + 80, kPlace.bottom + 80});
  EXPECT_TRUE(desk().RunUntil([&] { return w.window.Count(wm::MOUSELEAVE) > 0; }));
  desk().Settle();
  EXPECT_EQ(w.window.Count(wm::MOUSELEAVE), 1);
}

// Keys pass the focused window's PreTranslateMessage, then its owner's; a
// window that takes one ends the chain and the key is not dispatched.
TEST(Input, KeysPassThePreTranslateChainBeforeTheWindowGetsThem) {
  TestWindow owner(Rect{150, 100, 500, 400});
  platform().ShowWindow(owner.h, sw::SHOW);
  InputWindow w(owner.h);
  std::vector<std::pair<Handle, unsigned>> asked;  // whose PreTranslateMessage saw which key
  w.window.pretranslate = [&](const Msg& msg) {
    if (msg.message == wm::KEYDOWN) asked.emplace_back(w.h, static_cast<unsigned>(msg.wParam));
    return msg.message == wm::KEYDOWN && msg.wParam == vk::F9;
  };
  owner.window.pretranslate = [&](const Msg& msg) {
    if (msg.message == wm::KEYDOWN) asked.emplace_back(owner.h, static_cast<unsigned>(msg.wParam));
    return false;
  };

  desk().PressKey(vk::F5);
  ASSERT_TRUE(desk().RunUntil([&] { return w.window.Last(wm::KEYDOWN) != nullptr; }));
  EXPECT_EQ(w.window.Last(wm::KEYDOWN)->wParam, vk::F5);
  desk().PressKey(vk::F9);
  EXPECT_TRUE(desk().RunUntil([&] { return asked.size() >= 2 && asked.back().second == vk::F9; }));
  desk().Settle();
  EXPECT_EQ(w.window.Count(wm::KEYDOWN), 1) << "F9 was taken on the way";
  const std::vector<std::pair<Handle, unsigned>> expected{{w.h, vk::F5}, {owner.h, vk::F5}, {w.h, vk::F9}};
  EXPECT_EQ(asked, expected);
}

}  // namespace
}  // namespace lv::conformance
