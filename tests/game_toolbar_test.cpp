/*
 * Tests the game window's caption toolbar against the headless desk of GameTest. Each test drives
 * the window with synthetic mouse messages at the centres of button rectangles, then reads what
 * the desk recorded: the last painting's draw operations, invalidated rectangles, message boxes
 * and posted messages. The cases cover where the buttons sit for each trial and VIP combination,
 * which sprite frame each state paints, which press and release sequences fire a button, the
 * single leave-game question, and the boss-key tip. The blink tests step virtual time with
 * Advance, wait for the worker's sleep count, and only then pump the GUI thread, so every frame
 * the worker hands over is drawn in order.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "support/game_fixture.h"

namespace lv {
namespace {

using headless::DrawOp;

class GameToolbarTest : public testing::GameTest {
 protected:
  // 1300 wide: the window restored on a 1366 x 768 screen.
  void Open(bool trial = false) {
    // m_bGameMaximized must be 0 before OpenGame so that the window opens restored; the bind
    // button stays hidden (1) unless the account is a trial.
    StartLauncher();
    launcher->m_bGameMaximized = 0;
    launcher->m_bHideBindBtn = trial ? 0 : 1;
    OpenGame();
  }
  // Sends WM_SIZE again with the current size, so the layout is recomputed after VIP fields change
  // while the geometry stays the same.
  void Resize() { platform().SendMessage(h, wm::SIZE, size_type::RESTORED, MakeLParam(game->m_nWidth, game->m_nHeight)); }
  static Point Centre(const Rect& r) { return Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
  // Sends at the rectangle's centre; for example m_rcClose {1268, 7, 1293, 32} is hit at (1280,
  // 19).
  void At(unsigned message, const Rect& r) { Mouse(message, Centre(r).x, Centre(r).y); }
  void Click(const Rect& r) {
    At(wm::MOUSEMOVE, r);
    At(wm::LBUTTONDOWN, r);
    At(wm::LBUTTONUP, r);
  }
  // The source rectangle the latest painting used for image `id`.
  Rect PaintedFrame(int id) {
    // Returns the first matching image operation in paint order; {-1, -1, -1, -1} means the image
    // was not painted, which the tests check through .left == -1.
    for (const DrawOp& op : st().last_paint) {
      if (op.kind == DrawOp::kImage && op.image_id == id) return op.src;
    }
    return Rect{-1, -1, -1, -1};
  }
  // Only a post aimed at the launcher's own window counts.
  bool BackToLauncherPosted() {
    for (const Msg& m : desk.posted_log()) {
      if (m.message == WM_BACK_TO_LAUNCHER && m.hwnd == launcher->GetSafeHwnd()) return true;
    }
    return false;
  }
  // One blink step: the worker wakes, hands over its drawing and sleeps again.
  void Step(int sleeps_so_far) {
    // The order matters: the worker must have slept once more, which means it finished its frame,
    // before the pump, or the pump could run before the drawing is handed over.
    desk.Advance(150);
    ASSERT_TRUE(desk.WaitForSleeps(sleeps_so_far + 1));
    desk.Pump();
  }
};

// Close sits at width-32..width-7, and the caption buttons are 25 wide with 3 pixel gaps. To their
// left the toolbar buttons step leftward with 5 pixel gaps: pay 909..984, then bind (136 wide)
// ending at 904, then VIP (75 wide). The drag area ends 5 pixels left of the leftmost button; with
// trial and VIP this is 768..904, then 688..763, giving a drag right edge of 683.
TEST_F(GameToolbarTest, LaysOutTheButtonsFromTheRightEdge) {
  const struct {
    const char* name;
    bool trial, vip;
    Rect bind, vip_rect;
    int drag_right;
  } kCases[] = {
      {"plain", false, false, {}, {}, 904},
      {"trial account", true, false, {768, 9, 904, 31}, {}, 763},
      {"trial account and VIP", true, true, {768, 9, 904, 31}, {688, 9, 763, 31}, 683},
      {"VIP", false, true, {}, {829, 9, 904, 31}, 824},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Open(c.trial);
    ASSERT_EQ(game->m_nWidth, 1300);
    // The VIP button is laid out only once both the fields and the flag are set and the layout
    // runs again.
    if (c.vip) {
      game->m_imFields = ImFields{"a", "b"};
      game->m_bVipService = true;
      Resize();
    }
    EXPECT_EQ(game->m_rcPay, (Rect{909, 9, 984, 31}));
    EXPECT_EQ(game->m_rcServer, (Rect{989, 9, 1054, 31}));
    EXPECT_EQ(game->m_pShared->m_rcClean, (Rect{1059, 9, 1134, 31}));
    EXPECT_EQ(game->m_rcBoss, (Rect{1139, 9, 1204, 31}));
    EXPECT_EQ(game->m_rcMin, (Rect{1212, 7, 1237, 32}));
    EXPECT_EQ(game->m_rcMax, (Rect{1240, 7, 1265, 32}));
    EXPECT_EQ(game->m_rcClose, (Rect{1268, 7, 1293, 32}));
    EXPECT_EQ(game->m_pShared->m_rcBind, c.bind);
    EXPECT_EQ(game->m_pShared->m_rcVip, c.vip_rect);
    EXPECT_EQ(game->m_rcDrag, (Rect{0, 0, c.drag_right, 40}));
    CloseGame();
  }
}

TEST_F(GameToolbarTest, ButtonsPaintTheFrameOfTheirState) {
  Open();
  // Image 136 holds the close faces 25 pixels wide side by side: normal at 0, hover at 25, pressed
  // at 50. Moving the mouse onto another button returns close to its normal face.
  EXPECT_EQ(PaintedFrame(136), (Rect{0, 0, 25, 25}));
  At(wm::MOUSEMOVE, game->m_rcClose);
  EXPECT_EQ(PaintedFrame(136), (Rect{25, 0, 50, 25}));
  At(wm::LBUTTONDOWN, game->m_rcClose);
  EXPECT_EQ(PaintedFrame(136), (Rect{50, 0, 75, 25}));
  At(wm::MOUSEMOVE, game->m_rcServer);
  EXPECT_EQ(PaintedFrame(136), (Rect{0, 0, 25, 25}));
  EXPECT_EQ(PaintedFrame(154), (Rect{0, 22, 65, 44}));
  EXPECT_EQ(PaintedFrame(150), (Rect{0, 0, 25, 25}));  // restored: the maximise face
  EXPECT_EQ(PaintedFrame(157).left, -1);

  // While cleaning, image 134 is not painted and 135 is painted in its place. The VIP image 160 is
  // painted until m_bVipPending hands it over to the blink.
  game->m_pShared->m_bCleaning = 1;
  game->m_imFields = ImFields{"a"};
  game->m_bVipService = true;
  Resize();
  platform().InvalidateRect(h, nullptr, false);
  desk.Pump();
  EXPECT_EQ(PaintedFrame(134).left, -1);
  EXPECT_EQ(PaintedFrame(135), (Rect{0, 0, 75, 22}));
  EXPECT_EQ(PaintedFrame(160), (Rect{0, 0, 75, 22}));
  game->m_pShared->m_bVipPending = 1;  // the VIP blink draws it then
  platform().InvalidateRect(h, nullptr, false);
  desk.Pump();
  EXPECT_EQ(PaintedFrame(160).left, -1);
}

TEST_F(GameToolbarTest, AReleaseFiresOnlyWhatThePressOrHoverArmed) {
  Open();
  // Pressed, then left before the release: nothing.
  At(wm::MOUSEMOVE, game->m_rcClose);
  At(wm::LBUTTONDOWN, game->m_rcClose);
  Mouse(wm::MOUSEMOVE, 600, 20);
  // Leaving the pressed button resets its state to 0, which is why the later release fires
  // nothing.
  EXPECT_EQ(game->m_nCloseState, 0);
  At(wm::LBUTTONUP, game->m_rcClose);
  EXPECT_TRUE(desk.message_boxes().empty());

  // Released without a hover first: nothing, not even a repaint.
  for (const Rect* r : {&game->m_rcServer, &game->m_rcBoss, &game->m_pShared->m_rcClean, &game->m_rcPay, &game->m_rcMin}) {
    st().invalidated.clear();
    At(wm::LBUTTONUP, *r);
    EXPECT_TRUE(st().invalidated.empty());
  }
  EXPECT_TRUE(desk.message_boxes().empty());
  EXPECT_FALSE(st().iconic);

  // A caption button hovered but not pressed does not fire either.
  At(wm::MOUSEMOVE, game->m_rcMin);
  At(wm::LBUTTONUP, game->m_rcMin);
  EXPECT_FALSE(st().iconic);
}

TEST_F(GameToolbarTest, CloseAndChooseServerAskBeforeLeavingTheGame) {
  Open();
  for (const Rect* button : {&game->m_rcClose, &game->m_rcServer}) {
    // The log is cleared on each pass so that BackToLauncherPosted sees only this button's effect.
    desk.ClearPostedLog();
    Click(*button);  // Cancel: the game stays
    ASSERT_FALSE(desk.message_boxes().empty());
    const headless::MessageBoxRecord box = desk.message_boxes().back();
    EXPECT_EQ(box.text, L"确定要退出当前正在玩的游戏吗？");
    EXPECT_EQ(box.caption, L"退出提示");
    EXPECT_EQ(box.flags, mb::OKCANCEL | mb::ICONQUESTION);
    EXPECT_EQ(box.owner, 0u);
    EXPECT_FALSE(BackToLauncherPosted());
  }
  const std::size_t boxes = desk.message_boxes().size();
  // With IDOK prepared, the same question comes once more, and this time the launcher takes the
  // game down and shows itself again.
  desk.AnswerNextMessageBox(mb::IDOK);
  Click(game->m_rcServer);
  EXPECT_EQ(desk.message_boxes().size(), boxes + 1);
  EXPECT_EQ(launcher->m_pGameWnd, nullptr);  // the launcher took it down
  EXPECT_TRUE(desk.state(launcher->GetSafeHwnd()).visible);
}

TEST_F(GameToolbarTest, TheDesktopsCloseAsksAsTheCloseButtonDoes) {
  Open();
  platform().SendMessage(h, wm::SYSCOMMAND, sc::CLOSE, 0);  // window manager, task bar, Alt+F4
  desk.Pump();
  ASSERT_EQ(desk.message_boxes().size(), 1u);
  EXPECT_EQ(desk.message_boxes()[0].text, L"确定要退出当前正在玩的游戏吗？");
  EXPECT_TRUE(platform().IsWindow(h)) << "closed behind the launcher's back";
  desk.AnswerNextMessageBox(mb::IDOK);
  platform().SendMessage(h, wm::SYSCOMMAND, sc::CLOSE, 0);
  desk.Pump();
  EXPECT_EQ(launcher->m_pGameWnd, nullptr);
  EXPECT_FALSE(platform().IsWindow(h));
  EXPECT_TRUE(platform().IsWindowVisible(launcher->GetSafeHwnd()));
  // Cleared because the window the pointer refers to has been destroyed.
  game = nullptr;
}

TEST_F(GameToolbarTest, OneLeaveQuestionAtATime) {
  Open();
  desk.AnswerNextMessageBox(mb::IDOK);
  // While the close button's question is up, the player presses choose server.
  desk.DuringNextMessageBox([&] { Click(game->m_rcServer); });
  Click(game->m_rcClose);
  EXPECT_EQ(desk.message_boxes().size(), 1u);
  desk.Pump();
  EXPECT_EQ(launcher->m_pGameWnd, nullptr);
  game = nullptr;
}

TEST_F(GameToolbarTest, MinimiseAndMaximiseRestoreRunOnTheirRelease) {
  Open();
  // Maximising sets the launcher's remembered flag, and the restore face (157) replaces the
  // maximise face.
  Click(game->m_rcMax);
  EXPECT_TRUE(st().zoomed);
  EXPECT_EQ(launcher->m_bGameMaximized, 1);
  EXPECT_EQ(PaintedFrame(157), (Rect{0, 0, 25, 25}));
  Click(game->m_rcMax);  // laid out again for the new width
  EXPECT_FALSE(st().zoomed);
  EXPECT_EQ(launcher->m_bGameMaximized, 0);
  Click(game->m_rcMin);
  EXPECT_TRUE(st().iconic);
}

TEST_F(GameToolbarTest, BossKeyTipFollowsTheMouseAndTheButtonOpensTheDialog) {
  Open();
  // The tip stays up over the bare caption and goes only when the mouse is over another button or
  // leaves the window. The boss hover state survives the leave.
  At(wm::MOUSEMOVE, game->m_rcBoss);
  EXPECT_TRUE(game->m_tip->IsVisible());
  Mouse(wm::MOUSEMOVE, 300, 20);  // the bare caption leaves it up
  EXPECT_TRUE(game->m_tip->IsVisible());
  At(wm::MOUSEMOVE, game->m_rcClose);
  EXPECT_FALSE(game->m_tip->IsVisible());
  At(wm::MOUSEMOVE, game->m_rcBoss);
  desk.MouseLeave(h);
  EXPECT_FALSE(game->m_tip->IsVisible());
  EXPECT_EQ(game->m_nBossState, 1);  // leaving keeps the hover states

  bool ran = false;
  // Checked from inside the modal loop: the dialog is placed over the game window, and the game
  // window is disabled only for the dialog's lifetime.
  desk.OnNextModal([&](Handle dialog) {
    ran = true;
    EXPECT_EQ(desk.state(dialog).rect.left, st().rect.left);  // over the game window
    EXPECT_FALSE(st().enabled);
  });
  At(wm::LBUTTONUP, game->m_rcBoss);
  EXPECT_TRUE(ran);
  EXPECT_TRUE(st().enabled);
}

TEST_F(GameToolbarTest, HoverRefreshSparesTheSpinnerWhileCleaning) {
  Open();
  game->m_pShared->m_bCleaning = 1;
  st().invalidated.clear();
  At(wm::MOUSEMOVE, game->m_rcClose);
  // inv is a reference, so it also sees the invalidations made after the clear further down.
  const std::vector<Rect>& inv = st().invalidated;
  const Rect c = game->m_pShared->m_rcClean;
  EXPECT_EQ(std::count(inv.begin(), inv.end(), c), 0);
  // With c = {1059, 9, 1134, 31}, the strips leave out the spinner area x 1064..1081, y 11..29,
  // and invalidate only what lies around it.
  for (const Rect& strip : {Rect{c.left + 22, c.top, c.right, c.bottom}, Rect{c.left, c.top, c.left + 5, c.bottom},
                            Rect{c.left, c.top, c.left + 22, c.top + 2},
                            Rect{c.left, c.bottom - 2, c.left + 22, c.bottom}}) {
    EXPECT_EQ(std::count(inv.begin(), inv.end(), strip), 1);
  }
  EXPECT_EQ(std::count(inv.begin(), inv.end(), game->m_rcPay), 1);

  game->m_pShared->m_bCleaning = 0;
  st().invalidated.clear();
  // Moving to the bare caption unhovers close. With cleaning off, the clean button is invalidated
  // whole, once.
  Mouse(wm::MOUSEMOVE, 300, 20);
  EXPECT_EQ(std::count(inv.begin(), inv.end(), c), 1);
}

TEST_F(GameToolbarTest, ActivationButtonBlinksItsFramesAndGoesOnceActivated) {
  StartLauncher();
  launcher->m_bHideBindBtn = 0;
  OpenGame();  // maximised: 1366 wide
  // Maximised at 1366 wide, 66 wider than the restored 1300, so bind moves from 768 to 834.
  const Rect bind{834, 9, 970, 31};
  ASSERT_EQ(game->m_pShared->m_rcBind, bind);
  const std::vector<DrawOp>& draws = st().direct_draws;

  desk.Advance(150);  // timer 1001 starts the worker
  ASSERT_TRUE(desk.WaitForSleeps(1));
  desk.Pump();
  // Steps 1..9 bring the draw count to 9: the first frame, then frames 1..8, then a tenth step
  // that draws nothing because its row would lie below the sprite.
  for (int i = 1; i < 10; ++i) Step(i);
  ASSERT_EQ(draws.size(), 9u);  // the tenth step lies below the sprite: nothing
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(draws[i].image_id, 142);
    // Frame i is row i of image 142, 22 pixels high; for example frame 3 is y 66..88.
    EXPECT_EQ(draws[i].src, (Rect{0, 22 * i, 136, 22 * i + 22}));
    EXPECT_EQ(draws[i].dst, bind);
  }
  Step(10);  // the next cycle starts with frame 0 again
  ASSERT_EQ(draws.size(), 10u);
  EXPECT_EQ(draws[9].src, (Rect{0, 0, 136, 22}));

  launcher->m_bHideBindBtn = 1;  // activated: the worker ends its cycle, then hides the button
  // Steps 11..19 draw frames 1..8 (8 more, 18 in all) and then the blank step. The next wake ends
  // the worker with no further sleep, so the sleep count stays at 20.
  for (int i = 11; i < 20; ++i) Step(i);
  st().invalidated.clear();
  desk.Advance(150);
  WaitForWorkersToEnd();
  EXPECT_EQ(desk.sleeps(), 20);
  EXPECT_EQ(draws.size(), 18u);
  EXPECT_EQ(game->m_pShared->m_rcBind, (Rect{0, 0, -1, -1}));
  EXPECT_EQ(st().invalidated, (std::vector<Rect>{{0, 0, 1366, 40}}));
  // 1366 - 537 = 829, which is 5 left of bind's old left edge 834: the drag area keeps the layout
  // that still had the button.
  EXPECT_EQ(game->m_rcDrag.right, 1366 - 537);  // until the next size change
}

TEST_F(GameToolbarTest, BlinkWaitsUntilTheWindowIsVisible) {
  StartLauncher();
  launcher->m_bHideBindBtn = 0;
  OpenGame();
  platform().ShowWindow(h, sw::HIDE);  // the boss key, say
  desk.Advance(150);
  // A use count of 1 means that only the window holds the shared state, so no worker has started
  // while the window is hidden.
  EXPECT_EQ(game->m_pShared.use_count(), 1);  // no worker yet
  desk.Advance(50);
  EXPECT_EQ(game->m_pShared.use_count(), 1);
  platform().ShowWindow(h, sw::SHOW);
  desk.Advance(50);
  // The worker's first frame holds the state too until the GUI thread draws it.
  ASSERT_TRUE(desk.WaitForSleeps(1));
  desk.Pump();
  EXPECT_EQ(game->m_pShared.use_count(), 2);  // one worker
}

TEST_F(GameToolbarTest, ClosingStopsTheBlinkWithoutAnotherDrawing) {
  StartLauncher();
  launcher->m_bHideBindBtn = 0;
  OpenGame();
  desk.Advance(150);
  ASSERT_TRUE(desk.WaitForSleeps(1));
  desk.Pump();
  Step(1);
  Step(2);
  const int draws = desk.draw_requests(h);
  // The first frame plus the frames of Step(1) and Step(2).
  EXPECT_EQ(draws, 3);

  CloseGame();  // the gate closes; the worker wakes once more and ends
  ASSERT_TRUE(shared.expired());
  EXPECT_EQ(desk.draw_requests(h), draws);  // neither a frame nor the hiding
  // The worker's exit wake adds no sleep: the count is still 3.
  EXPECT_EQ(desk.sleeps(), 3);
}

}  // namespace
}  // namespace lv
