// Windows: their lifetime, the messages of showing, moving, sizing,
// minimising and maximising, owned popups, and popups made children.
#include <gtest/gtest.h>

#include "tests/conformance/desk.h"
#include "tests/conformance/paint.h"
#include "tests/conformance/recording_window.h"

namespace lv::conformance {
namespace {

constexpr Rect kPlace{200, 150, 440, 330};

bool RectIs(Handle h, const Rect& r) {
  // An exact match, used as a RunUntil condition because moves on a real desktop arrive
  // asynchronously.
  return platform().GetWindowRect(h) == r;
}

TEST(Windows, LiveFromCreateToNcDestroyUnderAHandleNeverGivenAgain) {
  auto w = std::make_unique<TestWindow>(kPlace);
  const Handle h = w->h;
  ASSERT_NE(h, 0u);
  const Seen* create = w->window.Last(wm::CREATE);
  ASSERT_NE(create, nullptr);
  EXPECT_EQ(create->handle, h) << "the handle is set before WM_CREATE";
  EXPECT_EQ(platform().GetWindowText(h), L"conformance");
  EXPECT_TRUE(platform().IsWindow(h));

  platform().DestroyWindow(h);
  const std::vector<unsigned> end = w->window.Sequence({wm::DESTROY, wm::NCDESTROY});
  EXPECT_EQ(end, (std::vector<unsigned>{wm::DESTROY, wm::NCDESTROY}));
  EXPECT_EQ(w->window.seen.back().message, wm::NCDESTROY) << "WM_NCDESTROY is the last message";
  // The object is detached at WM_NCDESTROY. The handle is no longer a window, so TestWindow's
  // destructor finds nothing to destroy.
  EXPECT_EQ(w->window.GetSafeHwnd(), 0u);
  EXPECT_FALSE(platform().IsWindow(h));
  EXPECT_FALSE(platform().PostMessage(h, wm::USER, 0, 0)) << "a post to a window that is gone fails";
  EXPECT_EQ(platform().SendMessage(h, wm::USER, 0, 0), 0);

  TestWindow next(kPlace);
  EXPECT_NE(next.h, h);
}

TEST(Windows, CreateAnsweredMinusOneFailsTheCreation) {
  // Left uncreated so that on is installed before WM_CREATE arrives. Answering -1 makes Create
  // return 0, yet WM_NCDESTROY still reaches the window.
  TestWindow w(nullptr);
  w.window.on = [](unsigned message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message == wm::CREATE) return -1;
    return std::nullopt;
  };
  EXPECT_EQ(w.Create(kPlace), 0u);
  EXPECT_NE(w.window.Last(wm::NCDESTROY), nullptr);
  EXPECT_EQ(w.window.GetSafeHwnd(), 0u);
}

TEST(Windows, ShowAndHideTellTheWindowOnceEachAndAnswerWhetherItWasVisible) {
  TestWindow w(kPlace);
  // ShowWindow answers the earlier visibility: false the first time, true for the repeated show.
  EXPECT_FALSE(platform().ShowWindow(w.h, sw::SHOW));
  EXPECT_TRUE(platform().ShowWindow(w.h, sw::SHOW));
  desk().Settle();
  EXPECT_TRUE(platform().IsWindowVisible(w.h));
  EXPECT_TRUE(platform().ShowWindow(w.h, sw::HIDE));
  desk().Settle();
  EXPECT_FALSE(platform().IsWindowVisible(w.h));

  std::vector<WPARAM> shows;
  for (const Seen& s : w.window.seen) {
    if (s.message == wm::SHOWWINDOW) shows.push_back(s.wParam);
  }
  // The repeated show sends no second WM_SHOWWINDOW: one with 1 for showing, one with 0 for
  // hiding.
  EXPECT_EQ(shows, (std::vector<WPARAM>{1, 0}));
}

TEST(Windows, MoveTellsTheNewPlaceThenTheNewSize) {
  TestWindow w(kPlace);
  platform().ShowWindow(w.h, sw::SHOW);
  desk().Settle();
  // Cleared so that Last finds only messages caused by the move.
  w.window.seen.clear();

  const Rect moved{260, 180, 560, 400};
  platform().MoveWindow(w.h, moved, true);
  EXPECT_TRUE(desk().RunUntil([&] { return RectIs(w.h, moved); }));
  desk().Settle();
  // 560-260 = 300 by 400-180 = 220: a popup without a frame has a client area the size of its
  // window.
  EXPECT_EQ(platform().GetClientRect(w.h), (Rect{0, 0, 300, 220}));
  const Seen* move = w.window.Last(wm::MOVE);
  const Seen* size = w.window.Last(wm::SIZE);
  ASSERT_NE(move, nullptr);
  ASSERT_NE(size, nullptr);
  // Both point into seen in arrival order, so the lower address arrived first; seen is not changed
  // between the two lookups.
  EXPECT_LT(move, size) << "WM_MOVE before WM_SIZE";
  EXPECT_EQ(move->lParam, MakeLParam(260, 180));
  EXPECT_EQ(size->wParam, size_type::RESTORED);
  EXPECT_EQ(size->lParam, MakeLParam(300, 220));
}

TEST(Windows, MaximiseAndMinimiseComeBackToTheRestoredPlace) {
  TestWindow w(kPlace);
  platform().ShowWindow(w.h, sw::SHOW);
  desk().Settle();

  platform().ShowWindow(w.h, sw::MAXIMIZE);
  // The wait also needs the rectangle to change, so it does not end on the zoomed state alone.
  EXPECT_TRUE(desk().RunUntil([&] { return platform().IsZoomed(w.h) && !RectIs(w.h, kPlace); }));
  desk().Settle();
  const Rect work = platform().GetWorkArea(), zoomed = platform().GetWindowRect(w.h);
  // Only containment is checked, since the maximised rectangle may overhang the work area.
  EXPECT_LE(zoomed.left, work.left);
  EXPECT_LE(zoomed.top, work.top);
  EXPECT_GE(zoomed.right, work.right);
  EXPECT_GE(zoomed.bottom, work.bottom);
  ASSERT_NE(w.window.Last(wm::SIZE), nullptr);
  EXPECT_EQ(w.window.Last(wm::SIZE)->wParam, size_type::MAXIMIZED);

  platform().ShowWindow(w.h, sw::RESTORE);
  EXPECT_TRUE(desk().RunUntil([&] { return !platform().IsZoomed(w.h) && RectIs(w.h, kPlace); }));
  desk().Settle();
  EXPECT_EQ(w.window.Last(wm::SIZE)->wParam, size_type::RESTORED);

  platform().ShowWindow(w.h, sw::MINIMIZE);
  EXPECT_TRUE(desk().RunUntil([&] { return platform().IsIconic(w.h); }));
  desk().Settle();
  EXPECT_EQ(w.window.Last(wm::SIZE)->wParam, size_type::MINIMIZED);
  platform().ShowWindow(w.h, sw::RESTORE);
  EXPECT_TRUE(desk().RunUntil([&] { return !platform().IsIconic(w.h) && platform().IsWindowVisible(w.h); }));
  desk().Settle();
  // Restoring from minimised returns to the place it had before, kPlace.
  EXPECT_EQ(platform().GetWindowRect(w.h), kPlace);
  EXPECT_EQ(w.window.Last(wm::SIZE)->wParam, size_type::RESTORED);
}

TEST(Windows, OwnedPopupsHideWithTheirMinimisedOwnerAndComeBackWithIt) {
  TestWindow owner(kPlace);
  TestWindow popup(Rect{240, 190, 340, 260}, ws::POPUP, owner.h);
  // Never shown, so the owner's restore must not show it.
  TestWindow hidden_popup(Rect{250, 200, 300, 240}, ws::POPUP, owner.h);
  platform().ShowWindow(owner.h, sw::SHOW);
  platform().ShowWindow(popup.h, sw::SHOW);
  desk().Settle();

  platform().ShowWindow(owner.h, sw::MINIMIZE);
  EXPECT_TRUE(desk().RunUntil([&] { return !platform().IsWindowVisible(popup.h); }));
  platform().ShowWindow(owner.h, sw::RESTORE);
  EXPECT_TRUE(desk().RunUntil([&] { return platform().IsWindowVisible(popup.h); }));
  desk().Settle();
  EXPECT_FALSE(platform().IsWindowVisible(hidden_popup.h)) << "a popup hidden before stays hidden";
}

// A panel put into the game window: a tool popup made the child of a
// top-level window.
TEST(Windows, SetParentPutsAPopupAtTheSameNumbersInsideItsParentClippedAndMovingWithIt) {
  TestWindow parent(kPlace);
  // Created as a top-level tool window at (40, 50); after SetParent the same numbers are read in
  // the parent's client coordinates.
  TestWindow panel(Rect{40, 50, 140, 110}, ws::POPUP, 0, ws::EX_TOOLWINDOW);
  PaintSolid(parent, kGreen);
  PaintSolid(panel, kRed);
  platform().ShowWindow(parent.h, sw::SHOW);
  platform().SetParent(panel.h, parent.h);
  platform().ShowWindow(panel.h, sw::SHOW);
  // The parent's origin (200, 150) plus (40, 50) gives (240, 200), at the panel's size of 100 x
  // 60.
  const Rect inside{240, 200, 340, 260};
  EXPECT_TRUE(desk().RunUntil([&] { return RectIs(panel.h, inside); })) << "the parent's client coordinates";
  desk().Settle(300);
  // Pixel checks run only when the screen can be read.
  if (const auto pixel = desk().PixelAt(Point{250, 210})) {
    EXPECT_EQ(*pixel, kRed) << "above its parent";
    EXPECT_EQ(desk().PixelAt(Point{230, 190}), kGreen);
  }

  // Overhanging the parent's corner, it shows only inside the parent.
  platform().MoveWindow(panel.h, Rect{200, 150, 300, 210}, true);
  desk().Settle(300);
  // The panel now covers screen x 400..500, y 300..360, but the parent ends at (440, 330). So
  // (435, 325) is red and (445, 335) lies outside the parent.
  if (const auto pixel = desk().PixelAt(Point{kPlace.right - 5, kPlace.bottom - 5})) {
    EXPECT_EQ(*pixel, kRed);
    EXPECT_NE(desk().PixelAt(Point{kPlace.right + 5, kPlace.bottom + 5}), kRed) << "clipped by its parent";
  }

  // The parent moves: the panel goes with it.
  const Rect moved{300, 200, 540, 380};
  platform().MoveWindow(parent.h, moved, true);
  EXPECT_TRUE(desk().RunUntil([&] { return RectIs(parent.h, moved); }));
  // The parent's new origin (300, 200) plus (200, 150) gives (500, 350), and adding the 100 x 60
  // size gives (600, 410).
  EXPECT_TRUE(desk().RunUntil([&] { return RectIs(panel.h, Rect{500, 350, 600, 410}); }))
      << "at " << platform().GetWindowRect(panel.h).left << "," << platform().GetWindowRect(panel.h).top;

  // Hidden and shown with its parent.
  platform().ShowWindow(parent.h, sw::HIDE);
  EXPECT_TRUE(desk().RunUntil([&] { return !platform().IsWindowVisible(panel.h); }));
  platform().ShowWindow(parent.h, sw::SHOW);
  EXPECT_TRUE(desk().RunUntil([&] { return platform().IsWindowVisible(panel.h); }));

  // And destroyed with it.
  platform().DestroyWindow(parent.h);
  // The child goes synchronously with its parent, and its object is detached as well.
  EXPECT_FALSE(platform().IsWindow(panel.h));
  EXPECT_EQ(panel.window.GetSafeHwnd(), 0u);
}

}  // namespace
}  // namespace lv::conformance
