// Dialogs: modal loops nest and end with their result, or as cancelled
// when their dialog goes or the program quits; message boxes take the
// user's answer, on the GUI thread or from a worker.
#include <gtest/gtest.h>

#include <thread>

#include "tests/conformance/desk.h"
#include "tests/conformance/recording_window.h"

namespace lv::conformance {
namespace {

constexpr unsigned kOpenInner = wm::USER + 1, kEnd = wm::USER + 2, kQuit = wm::USER + 3, kTick = wm::USER + 4;
constexpr Rect kPlace{200, 150, 440, 330};

TEST(ModalLoops, NestAndEachEndsWithItsOwnResult) {
  TestWindow outer(kPlace), inner(Rect{240, 180, 400, 300});
  int inner_result = 0;
  outer.window.on = [&](unsigned message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message != kOpenInner) return std::nullopt;
    platform().PostMessage(inner.h, kEnd, 0, 0);
    inner_result = platform().RunModalLoop(inner.h);
    platform().EndModalLoop(outer.h, 1);
    return 0;
  };
  inner.window.on = [&](unsigned message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message == kEnd) platform().EndModalLoop(inner.h, 2);
    return std::nullopt;
  };
  platform().PostMessage(outer.h, kOpenInner, 0, 0);
  EXPECT_EQ(platform().RunModalLoop(outer.h), 1);
  EXPECT_EQ(inner_result, 2);
}

TEST(ModalLoops, EndAsCancelledWhenTheDialogIsDestroyed) {
  TestWindow dialog(kPlace);
  dialog.window.on = [&](unsigned message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message == kEnd) platform().DestroyWindow(dialog.h);
    return std::nullopt;
  };
  platform().PostMessage(dialog.h, kEnd, 0, 0);
  EXPECT_EQ(platform().RunModalLoop(dialog.h), mb::IDCANCEL);
}

// The tray menu's exit while the boss-key dialog is open: the dialog's loop
// ends and the quit reaches the program's loop.
TEST(ModalLoops, LeaveTheQuitMessageToTheMainLoop) {
  TestWindow dialog(kPlace);
  dialog.window.on = [](unsigned message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message == kQuit) platform().PostQuitMessage(5);
    return std::nullopt;
  };
  platform().PostMessage(dialog.h, kQuit, 0, 0);
  EXPECT_EQ(platform().RunModalLoop(dialog.h), mb::IDCANCEL);
  EXPECT_TRUE(platform().IsWindow(dialog.h));
  EXPECT_EQ(platform().RunMessageLoop(), 5);
}

TEST(MessageBoxes, TakeTheKeyTheUserPresses) {
  TestWindow owner(kPlace);
  platform().ShowWindow(owner.h, sw::SHOW);
  desk().Settle(200);
  desk().AnswerNextMessageBox(vk::RETURN);
  EXPECT_EQ(platform().MessageBox(owner.h, L"继续吗？", L"conformance", mb::OKCANCEL), mb::IDOK);
  desk().AnswerNextMessageBox(vk::ESCAPE);
  EXPECT_EQ(platform().MessageBox(owner.h, L"继续吗？", L"conformance", mb::OKCANCEL), mb::IDCANCEL);
  EXPECT_TRUE(platform().IsWindow(owner.h));
}

// A box ends as closed (Cancel, or OK where OK is its only button) when its
// owner goes while it is up, or has gone before it comes.
TEST(MessageBoxes, EndAsClosedWhenTheirOwnerIsDestroyed) {
  for (const unsigned flags : {mb::OKCANCEL | mb::ICONQUESTION, mb::OK}) {
    TestWindow owner(kPlace);
    owner.window.on = [&](unsigned message, WPARAM, LPARAM) -> std::optional<LRESULT> {
      if (message == kEnd) platform().DestroyWindow(owner.h);
      return std::nullopt;
    };
    platform().ShowWindow(owner.h, sw::SHOW);
    desk().Settle(200);
    platform().PostMessage(owner.h, kEnd, 0, 0);
    EXPECT_EQ(platform().MessageBox(owner.h, L"继续吗？", L"conformance", flags), mb::ClosedAnswer(flags));
    EXPECT_FALSE(platform().IsWindow(owner.h));
    EXPECT_EQ(platform().MessageBox(owner.h, L"继续吗？", L"conformance", flags), mb::ClosedAnswer(flags));
  }
}

// The tray menu's exit while a question is up: the box ends and the quit
// reaches the program's loop.
TEST(MessageBoxes, LeaveTheQuitMessageToTheMainLoop) {
  TestWindow owner(kPlace);
  owner.window.on = [](unsigned message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message == kQuit) platform().PostQuitMessage(7);
    return std::nullopt;
  };
  platform().ShowWindow(owner.h, sw::SHOW);
  desk().Settle(200);
  platform().PostMessage(owner.h, kQuit, 0, 0);
  EXPECT_EQ(platform().MessageBox(owner.h, L"继续吗？", L"conformance", mb::OKCANCEL), mb::IDCANCEL);
  EXPECT_TRUE(platform().IsWindow(owner.h));
  EXPECT_EQ(platform().RunMessageLoop(), 7);
}

// A worker's box waits for its answer; meanwhile the windows keep working.
TEST(MessageBoxes, FromAWorkerThreadLeaveTheWindowsWorking) {
  TestWindow owner(kPlace);
  platform().ShowWindow(owner.h, sw::SHOW);
  desk().Settle(200);
  std::atomic<int> answer{0};
  desk().AnswerNextMessageBox(vk::RETURN);
  std::thread worker([&] { answer = platform().MessageBox(owner.h, L"网络错误", L"conformance", mb::OK); });
  platform().PostMessage(owner.h, kTick, 0, 0);
  EXPECT_TRUE(desk().RunUntil([&] { return answer != 0; }, 15000));
  worker.join();
  EXPECT_EQ(answer, mb::IDOK);
  EXPECT_NE(owner.window.Last(kTick), nullptr);
}

}  // namespace
}  // namespace lv::conformance
