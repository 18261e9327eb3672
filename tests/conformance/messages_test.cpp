// Messages and timers: Send runs at once, posts run later in the order they
// were posted from whichever thread, the quit comes after them, and timers
// post their id until killed.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tests/conformance/desk.h"
#include "tests/conformance/recording_window.h"

namespace lv::conformance {
namespace {

constexpr unsigned kFirst = wm::USER + 1, kSecond = wm::USER + 2, kSent = wm::USER + 3, kNested = wm::USER + 4,
                   kFromWorker = wm::USER + 5, kAnswer = wm::USER + 6;
constexpr Rect kPlace{200, 150, 440, 330};

TEST(Messages, SendRunsAtOnceAndPostsRunLaterInTheirOrder) {
  TestWindow w(kPlace);
  w.window.on = [&](unsigned message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
    if (message == kAnswer) return static_cast<LRESULT>(wParam) + lParam;
    if (message == kFirst) {
      platform().PostMessage(w.h, kNested, 0, 0);  // after kSecond, posted before it ran
      platform().SendMessage(w.h, kSent, 0, 0);    // now, inside kFirst
    }
    return std::nullopt;
  };
  EXPECT_EQ(platform().SendMessage(w.h, kAnswer, 40, 2), 42);
  ASSERT_TRUE(platform().PostMessage(w.h, kFirst, 7, -3));
  ASSERT_TRUE(platform().PostMessage(w.h, kSecond, 0, 0));
  EXPECT_EQ(w.window.Last(kFirst), nullptr) << "a post waits for the loop";
  ASSERT_TRUE(desk().RunUntil([&] { return w.window.Last(kNested) != nullptr; }));
  EXPECT_EQ(w.window.Sequence({kFirst, kSecond, kSent, kNested}),
            (std::vector<unsigned>{kFirst, kSent, kSecond, kNested}));
  EXPECT_EQ(w.window.Last(kFirst)->wParam, 7u);
  EXPECT_EQ(w.window.Last(kFirst)->lParam, -3);
}

TEST(Messages, PostsFromWorkerThreadsArriveAllAndInEachThreadsOrder) {
  constexpr int kThreads = 3, kEach = 200;
  TestWindow w(kPlace);
  std::vector<std::thread> workers;
  for (int t = 0; t < kThreads; ++t) {
    workers.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) platform().PostMessage(w.h, kFromWorker, t, i);
    });
  }
  for (std::thread& worker : workers) worker.join();
  ASSERT_TRUE(desk().RunUntil([&] { return w.window.Count(kFromWorker) == kThreads * kEach; }));
  std::vector<LPARAM> next(kThreads, 0);
  for (const Seen& s : w.window.seen) {
    if (s.message != kFromWorker) continue;
    EXPECT_EQ(s.lParam, next[s.wParam]) << "thread " << s.wParam;
    next[s.wParam] = s.lParam + 1;
  }
}

TEST(Messages, TheQuitComesAfterWhatWasPostedAndTheLoopRunsAgainAfterIt) {
  TestWindow w(kPlace);
  platform().PostMessage(w.h, kFirst, 0, 0);
  platform().PostQuitMessage(7);
  EXPECT_EQ(platform().RunMessageLoop(), 7);
  EXPECT_NE(w.window.Last(kFirst), nullptr);

  platform().PostMessage(w.h, kSecond, 0, 0);
  EXPECT_TRUE(desk().RunUntil([&] { return w.window.Last(kSecond) != nullptr; })) << "a second loop runs";
}

TEST(Timers, PostTheirIdUntilKilledAndEndWithTheirWindow) {
  constexpr unsigned kTimer = 1002, kOther = 1003;
  auto w = std::make_unique<TestWindow>(kPlace);
  const Handle h = w->h;
  int fired = 0, other = 0;
  w->window.on = [&](unsigned message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
    if (message != wm::TIMER) return std::nullopt;
    if (wParam == kTimer && ++fired == 3) platform().KillTimer(h, kTimer);
    if (wParam == kOther) ++other;
    return 0;
  };
  platform().SetTimer(h, kTimer, 20);
  platform().SetTimer(h, kOther, 30);
  EXPECT_TRUE(desk().RunUntil([&] { return fired == 3 && other >= 2; }));
  desk().Settle(200);
  EXPECT_EQ(fired, 3) << "killed, it fires no more";
  EXPECT_GE(other, 2) << "another timer of the window runs on";

  w.reset();  // destroyed: its timer goes with it, and nothing reaches the deleted window
  desk().Settle(100);
  platform().KillTimer(h, kOther);  // harmless on a window that is gone
}

// The tick count that spaces things out runs with the timers, and never back.
TEST(Timers, TheTickCountRunsWithThem) {
  constexpr unsigned kTimer = 1004, kElapseMs = 300;
  TestWindow w(kPlace);
  bool fired = false;
  w.window.on = [&](unsigned message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message == wm::TIMER) fired = true;
    return std::nullopt;
  };
  const std::int64_t start = platform().TickCountMs();
  platform().SetTimer(w.h, kTimer, kElapseMs);
  EXPECT_TRUE(desk().RunUntil([&] { return fired; }));
  platform().KillTimer(w.h, kTimer);
  const std::int64_t later = platform().TickCountMs();
  // Windows' timers may fire up to one tick of its clock (about 16 ms) early.
  EXPECT_GE(later - start, kElapseMs - 20);
  EXPECT_GE(platform().TickCountMs(), later);
}

}  // namespace
}  // namespace lv::conformance
