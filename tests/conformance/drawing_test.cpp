// Drawing: a paint shows what WM_PAINT drew, and workers' direct drawing
// runs on the GUI thread, on screen, and not at all once the window is gone.
#include <gtest/gtest.h>

#include <thread>

#include "tests/conformance/desk.h"
#include "tests/conformance/paint.h"
#include "tests/conformance/recording_window.h"

namespace lv::conformance {
namespace {

constexpr Rect kPlace{200, 150, 440, 330};

TEST(Drawing, AnInvalidatedWindowPaintsAndShowsWhatItDrew) {
  TestWindow w(kPlace);
  // The handler reads colour by reference, so setting it to green before invalidating makes the
  // next paint fill green.
  std::uint32_t colour = kRed;
  w.window.on = [&](unsigned message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message != wm::PAINT) return std::nullopt;
    if (auto canvas = platform().BeginPaint(w.h)) FillClient(*canvas, w.h, colour);
    return 0;
  };
  platform().ShowWindow(w.h, sw::SHOW);
  ASSERT_TRUE(desk().RunUntil([&] { return w.window.Count(wm::PAINT) > 0; })) << "a shown window paints";
  desk().Settle(200);
  // PixelAt gives none where the backend keeps no pixels, as headless does, and there the colour
  // check is skipped.
  if (auto pixel = desk().PixelAt(Centre(kPlace))) {
    EXPECT_EQ(*pixel, kRed);
  }

  // The count before invalidating, so the wait below needs a new paint rather than the first one.
  const int paints = w.window.Count(wm::PAINT);
  colour = kGreen;
  platform().InvalidateRect(w.h, nullptr, false);
  ASSERT_TRUE(desk().RunUntil([&] { return w.window.Count(wm::PAINT) > paints; }));
  desk().Settle(200);
  if (auto pixel = desk().PixelAt(Centre(kPlace))) {
    EXPECT_EQ(*pixel, kGreen);
  }
}

TEST(Drawing, WorkersDrawOnTheGuiThreadOnScreenAndNotOnceTheWindowIsGone) {
  TestWindow w(kPlace);
  PaintSolid(w, kRed);
  platform().ShowWindow(w.h, sw::SHOW);
  desk().Settle(200);
  // A window created and destroyed at once leaves a handle that no longer names a window.
  auto gone = std::make_unique<TestWindow>(kPlace);
  const Handle gone_h = gone->h;
  gone.reset();

  const std::thread::id gui = std::this_thread::get_id();
  std::thread::id drawn_on;
  // Only the dropped drawing's callback holds a copy of token, so a use count of one afterwards
  // shows that callback was freed.
  auto token = std::make_shared<int>(0);
  bool drew_on_gone = false;
  std::thread worker([&, h = w.h] {
    platform().DrawOnWindow(h, [&, h](Canvas& canvas) {
      drawn_on = std::this_thread::get_id();
      FillClient(canvas, h, kBlue);
    });
    platform().DrawOnWindow(gone_h, [&, token](Canvas&) { drew_on_gone = true; });
  });
  // The worker is joined before the loop runs, so the blue drawing can only run when the GUI
  // thread pumps, and drawn_on then holds that thread's id.
  worker.join();
  ASSERT_TRUE(desk().RunUntil([&] { return drawn_on != std::thread::id{}; }));
  EXPECT_EQ(drawn_on, gui);
  desk().Settle(200);
  if (auto pixel = desk().PixelAt(Centre(kPlace))) {
    EXPECT_EQ(*pixel, kBlue);
  }
  EXPECT_FALSE(drew_on_gone);
  EXPECT_EQ(token.use_count(), 1) << "the dropped drawing is freed";

  // A worker still drawing while its window is destroyed: nothing runs.
  bool drew_late = false;
  // Fifty drawings are queued, then the window is destroyed before the loop runs again, so none of
  // them may run.
  std::thread late([&, h = w.h] {
    for (int i = 0; i < 50; ++i) platform().DrawOnWindow(h, [&](Canvas&) { drew_late = true; });
  });
  late.join();
  platform().DestroyWindow(w.h);
  desk().Settle();
  EXPECT_FALSE(drew_late);
}

}  // namespace
}  // namespace lv::conformance
