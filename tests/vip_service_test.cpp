// The VIP customer service: the parameters, the chat library's calls through
// a stand-in behind the same seam, the VIP button and its blink, the chat
// window, and the heartbeat against a real HTTP server.
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <mutex>
#include <thread>

#include "app/operator_hosts.h"
#include "http_fixture.h"
#include "platform/text.h"
#include "services/heartbeat.h"
#include "services/http_client.h"
#include "services/vip_service.h"
#include "services/vipmsg_wnd.h"
#include "support/game_fixture.h"
#include "support/script_call.h"

namespace lv {
namespace {

constexpr wchar_t kParams[] = L"星辉旅人|10001|vy|9|星辉旅人|3|t10001|";
constexpr char kChatAddress[] = "http://127.0.0.1:8080/kefu/chat/?name=x&uid=10001";

// A chat library that records its calls. Its exports are plain functions, as
// a library's are, so what they record is process-wide. Like the demo's
// desk, it frees the answer of "setlnk" at its next call; and it notes a
// call that begins while another is still inside the library.
struct Desk {
  std::mutex mutex;
  std::vector<std::vector<std::string>> calls;  // the export's name, then its arguments
  std::set<std::string> missing;
  int init_result = 1, setacc_result = 1;
  std::string address = kChatAddress;  // what "setlnk" answers
  ChatCallback callback = nullptr;
  bool call_back_at_once = false;  // "ongetlok" calls the new callback before it returns
  std::unique_ptr<char[]> link;    // the last answer of "setlnk"
  std::atomic<int> inside{0};
  std::atomic<bool> overlapped{false};

  void Record(std::vector<std::string> call) {
    std::lock_guard lock(mutex);
    calls.push_back(std::move(call));
  }
  std::vector<std::string> Names() {
    std::lock_guard lock(mutex);
    std::vector<std::string> names;
    for (const auto& c : calls) names.push_back(c[0]);
    return names;
  }
} g_desk;

// Held for the length of each call; the pause gives a second caller time to come in.
class InsideTheDesk {
 public:
  InsideTheDesk() {
    if (g_desk.inside++ > 0) g_desk.overlapped = true;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  ~InsideTheDesk() { --g_desk.inside; }
};

int LV_CHAT_CDECL FakeInit(const char* a0, const char* a1, const char* a2, const char* a3, const char* a4,
                           const char* a5, const char* a6, const char* a7, const char* a8, const char* a9) {
  const InsideTheDesk inside;
  g_desk.Record({"init", a0, a1, a2, a3, a4, a5, a6, a7, a8, a9});
  return g_desk.init_result | 0x100;  // only the low byte counts
}
void LV_CHAT_STDCALL FakeOnGetLok(ChatCallback callback) {
  const InsideTheDesk inside;
  g_desk.Record({"ongetlok"});
  g_desk.callback = callback;
  if (g_desk.call_back_at_once) callback(kChatAddress);
}
int LV_CHAT_CDECL FakeSetAcc(const char* a0, const char* a1, const char* a2, const char* a3) {
  const InsideTheDesk inside;
  g_desk.Record({"setacc", a0, a1, a2, a3});
  return g_desk.setacc_result;
}
const char* LV_CHAT_CDECL FakeSetLnk(const char* a0, const char* a1, const char* a2, const char* a3, const char* a4) {
  const InsideTheDesk inside;
  g_desk.Record({"setlnk", a0, a1, a2, a3, a4});
  g_desk.link = std::make_unique<char[]>(g_desk.address.size() + 1);
  std::memcpy(g_desk.link.get(), g_desk.address.c_str(), g_desk.address.size() + 1);
  return g_desk.link.get();
}

class FakeLibrary : public ChatExports {
 public:
  void* Find(const char* name) override {
    if (g_desk.missing.count(name)) return nullptr;
    const std::map<std::string, void*> exports = {
        {"init", reinterpret_cast<void*>(&FakeInit)},
        {"ongetlok", reinterpret_cast<void*>(&FakeOnGetLok)},
        {"setacc", reinterpret_cast<void*>(&FakeSetAcc)},
        {"setlnk", reinterpret_cast<void*>(&FakeSetLnk)},
    };
    auto it = exports.find(name);
    return it == exports.end() ? nullptr : it->second;
  }
};

class VipServiceTest : public testing::GameTest {
 protected:
  VipServiceTest() {
    {
      std::lock_guard lock(g_desk.mutex);
      g_desk.calls.clear();
    }
    g_desk.missing.clear();
    g_desk.init_result = g_desk.setacc_result = 1;
    g_desk.address = kChatAddress;
    g_desk.callback = nullptr;
    g_desk.call_back_at_once = false;
    g_desk.overlapped = false;
    SetChatLibrary(&library);
  }
  ~VipServiceTest() override { SetChatLibrary(nullptr); }

  // A restored 1300-wide game window; the heartbeat goes to a port that refuses.
  void Open(bool trial = false) {
    const test::HttpFixture* server = test::SharedHttpFixture();
    folder.Write("servers.ini", "[servers]\nportal=http://127.0.0.1:" + std::to_string(server->closed_port) +
                                    "\ncs=http://127.0.0.1:8700\n");
    StartLauncher();
    launcher->m_bGameMaximized = 0;
    launcher->m_bHideBindBtn = trial ? 0 : 1;
    OpenGame();
  }
  void ShowIm(const std::wstring& params) {
    launcher->m_strImParam = params;
    platform().PostMessage(launcher->GetSafeHwnd(), WM_SHOW_IM, 0, 0);
    desk.Pump();
  }
  void PressVip() {
    const Rect& vip = game->m_pShared->m_rcVip;
    Mouse(wm::LBUTTONDOWN, vip.left + 10, vip.top + 5);
    Mouse(wm::LBUTTONUP, vip.left + 10, vip.top + 5);
    desk.Pump();
  }
  Handle Chat() const { return game->m_pVipWnd ? game->m_pVipWnd->GetSafeHwnd() : 0; }
  headless::FakeBrowserPane* ChatPane() { return desk.PaneOf(Chat()); }
  void Status(const wchar_t* text) {
    testing::Call(testing::ExternalOf(ChatPane()->site()), L"WD_JAPI",
                  {testing::Text(L"DialogBoxTopInfo"), testing::Text(text)});
    desk.Pump();
  }

  FakeLibrary library;
};

TEST(SplitImFieldsTest, EachFieldEndsWithABar) {
  using Fields = std::array<std::wstring, 7>;
  EXPECT_EQ(SplitImFields(L"a|b|c|d|e|f|g|"), (Fields{L"a", L"b", L"c", L"d", L"e", L"f", L"g"}));
  EXPECT_EQ(SplitImFields(L"a|b|c|d|e|f|g|h|"), (Fields{L"a", L"b", L"c", L"d", L"e", L"f", L"g"}));
  EXPECT_EQ(SplitImFields(L"a|b|c"), (Fields{L"a", L"b"}));
  EXPECT_EQ(SplitImFields(L"|||"), Fields{});
  EXPECT_EQ(SplitImFields(L"abc"), std::nullopt);
  EXPECT_EQ(SplitImFields(L""), std::nullopt);
}

TEST_F(VipServiceTest, TheParametersStartTheLibraryAndShowTheButton) {
  Open();
  ShowIm(L"abc");  // no "|": nothing
  EXPECT_FALSE(game->m_imFields);
  EXPECT_TRUE(g_desk.Names().empty());

  st().invalidated.clear();
  ShowIm(kParams);
  ASSERT_EQ(g_desk.Names(), (std::vector<std::string>{"init", "ongetlok"}));
  const std::string name = ToAnsi(L"星辉旅人");
  EXPECT_EQ(g_desk.calls[0], (std::vector<std::string>{"init", "127.0.0.1:8700", "02169102", "BQHmwss", "10001",
                                                       name, "vy", "3", "9", "t10001", "cs"}));
  EXPECT_EQ(g_desk.callback, &OnChatMessage);
  EXPECT_EQ(game->m_pShared->m_rcVip, (Rect{829, 9, 904, 31}));
  EXPECT_EQ(game->m_rcDrag.right, 824);
  const std::vector<Rect>& inv = st().invalidated;
  EXPECT_NE(std::find(inv.begin(), inv.end(), (Rect{0, 0, 1300, 40})), inv.end());
  platform().InvalidateRect(h, nullptr, false);
  desk.Pump();
  const auto& ops = st().last_paint;
  EXPECT_TRUE(std::any_of(ops.begin(), ops.end(), [](const headless::DrawOp& op) {
    return op.image_id == 160 && op.dst == Rect{829, 9, 904, 31};
  }));
}

TEST_F(VipServiceTest, WithoutTheLibraryOrItsInitThereIsNoButton) {
  const struct {
    const char* name;
    bool library;
    int init_result;
    const char* missing;
  } kCases[] = {
      {"no library", false, 1, ""},
      {"init refuses", true, 0, ""},
      {"no init", true, 1, "init"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    SetChatLibrary(c.library ? &library : nullptr);
    g_desk.init_result = c.init_result;
    g_desk.missing = {c.missing};
    Open();
    ShowIm(kParams);
    EXPECT_TRUE(game->m_imFields);
    EXPECT_TRUE(game->m_pShared->m_rcVip.IsEmpty());
    platform().SendMessage(h, wm::SIZE, size_type::RESTORED, MakeLParam(1300, 688));
    EXPECT_TRUE(game->m_pShared->m_rcVip.IsEmpty()) << "a button that could do nothing";
    EXPECT_TRUE(desk.message_boxes().empty());
    CloseGame();
  }
}

TEST_F(VipServiceTest, MissingExportsSaySoInTheirOwnWords) {
  g_desk.missing = {"ongetlok", "setacc"};
  Open();
  ShowIm(kParams);
  ASSERT_EQ(desk.message_boxes().size(), 1u);
  EXPECT_EQ(desk.message_boxes()[0].text, L"DLL函数寻找失败!");
  EXPECT_EQ(desk.message_boxes()[0].caption, L"LumioVeyra");
  EXPECT_EQ(desk.message_boxes()[0].owner, h);
  PressVip();
  ASSERT_EQ(desk.message_boxes().size(), 2u);
  EXPECT_EQ(desk.message_boxes()[1].text, L"DLL函数寻找失败！");
  EXPECT_EQ(Chat(), 0u);
}

TEST_F(VipServiceTest, ThePressOpensTheChatAndASecondOnlyShowsIt) {
  Open();
  ShowIm(kParams);
  PressVip();
  ASSERT_EQ(g_desk.Names(), (std::vector<std::string>{"init", "ongetlok", "setacc", "setlnk"}));
  const std::string label = ToAnsi(L"咨询-"), name = ToAnsi(L"星辉旅人");
  EXPECT_EQ(g_desk.calls[2], (std::vector<std::string>{"setacc", "02169102", "BQHmwss", label, "10001"}));
  EXPECT_EQ(g_desk.calls[3], (std::vector<std::string>{"setlnk", "02169102", "BQHmwss", name, label, "10001"}));
  ASSERT_NE(Chat(), 0u);
  // In the middle of the game window, its page below the title strip, shown once loaded.
  EXPECT_EQ(st().rect.Width(), 1300);
  EXPECT_EQ(desk.state(Chat()).rect, (Rect{234, 7, 234 + 831, 7 + 673}));
  EXPECT_TRUE(desk.state(Chat()).child);
  EXPECT_EQ(ChatPane()->control_id(), 173);
  EXPECT_EQ(ChatPane()->rect, (Rect{0, 30, 831, 673}));
  EXPECT_EQ(ChatPane()->navigations, std::vector<std::wstring>{FromUtf8(kChatAddress)});
  EXPECT_FALSE(platform().IsWindowVisible(Chat()));
  ChatPane()->events()->OnDocumentComplete(FromUtf8(kChatAddress));
  EXPECT_TRUE(platform().IsWindowVisible(Chat()));

  const Handle chat = Chat();
  PressVip();
  EXPECT_EQ(g_desk.Names().size(), 4u);
  EXPECT_EQ(Chat(), chat);
}

// The window loads the library's address by itself: anything but a web
// address is dropped, and the next press asks the library again.
TEST_F(VipServiceTest, OnlyAWebAddressFromTheLibraryIsLoaded) {
  Open();
  ShowIm(kParams);
  for (const char* address : {"file:///etc/passwd", "javascript:alert(1)", "lv-bridge://client/x/", "", "http://"}) {
    SCOPED_TRACE(address);
    g_desk.address = address;
    PressVip();
    EXPECT_EQ(Chat(), 0u);
  }
  g_desk.address = kChatAddress;
  PressVip();
  ASSERT_NE(Chat(), 0u);
  EXPECT_EQ(ChatPane()->navigations, std::vector<std::wstring>{FromUtf8(kChatAddress)});
}

TEST_F(VipServiceTest, AWaitingMessageBlinksTheButtonAndLinksAHiddenChat) {
  Open();
  ShowIm(kParams);
  EXPECT_EQ(OnChatMessage("http://127.0.0.1:8080/kefu/chat/?waiting=1"), 1);
  desk.Pump();
  EXPECT_TRUE(game->m_pShared->m_bVipPending);
  // The blink links the chat first, hidden, since nobody asked for it yet.
  ASSERT_TRUE(desk.WaitForSleeps(1));
  desk.Pump();
  EXPECT_EQ(g_desk.Names(), (std::vector<std::string>{"init", "ongetlok", "setacc", "setlnk"}));
  ASSERT_NE(Chat(), 0u);
  ChatPane()->events()->OnDocumentComplete(FromUtf8(kChatAddress));
  EXPECT_FALSE(platform().IsWindowVisible(Chat()));
  // Shown, then taken away by the painting, every 600 ms.
  const Rect vip = game->m_pShared->m_rcVip;
  st().invalidated.clear();
  const std::size_t drawn = st().direct_draws.size();
  desk.Advance(600);
  ASSERT_TRUE(desk.WaitForSleeps(2));
  desk.Pump();
  ASSERT_EQ(st().direct_draws.size(), drawn);
  EXPECT_EQ(std::count(st().invalidated.begin(), st().invalidated.end(), vip), 1);
  ASSERT_GE(drawn, 1u);
  EXPECT_EQ(st().direct_draws.back().image_id, 160);
  EXPECT_EQ(st().direct_draws.back().dst, vip);
  // The press shows the hidden chat; the agent going offline stops the blink.
  PressVip();
  EXPECT_TRUE(platform().IsWindowVisible(Chat()));
  Status(L"Zhang|离线|");
  EXPECT_FALSE(game->m_pShared->m_bVipPending);
  desk.Advance(600);
  WaitForWorkersToEnd();
  const std::vector<Rect>& inv = st().invalidated;
  EXPECT_NE(std::find(inv.begin(), inv.end(), (Rect{0, 0, 1300, 40})), inv.end());
}

// The blink and the button press can link the chat at the same time, and the
// answer of "setlnk" lives only until the library's next call.
TEST_F(VipServiceTest, TheLibraryTakesOneCallAtATimeAndItsAnswerIsCopiedBeforeTheNext) {
  Open();
  ShowIm(kParams);
  const auto link = [&] {
    for (int i = 0; i < 100; ++i) LinkChat(library, *game->m_imFields, *game->m_pShared, h, false);
  };
  std::thread other(link);
  link();
  other.join();
  EXPECT_FALSE(g_desk.overlapped);
  EXPECT_EQ(game->m_pShared->ChatUrl(), FromUtf8(kChatAddress));
  desk.Pump();
  EXPECT_NE(Chat(), 0u);
}

TEST_F(VipServiceTest, TwoMessagesAtOnceLinkTheChatOnce) {
  Open();
  ShowIm(kParams);
  OnChatMessage(kChatAddress);
  OnChatMessage(kChatAddress);
  desk.Pump();  // two blinks start
  ASSERT_TRUE(desk.WaitForSleeps(2));
  desk.Pump();
  EXPECT_EQ(g_desk.Names(), (std::vector<std::string>{"init", "ongetlok", "setacc", "setlnk"}));
  EXPECT_FALSE(g_desk.overlapped);
  EXPECT_NE(Chat(), 0u);
}

TEST_F(VipServiceTest, AMessageTheLibrarySendsWhileTakingTheCallbackBlinksTheButton) {
  g_desk.call_back_at_once = true;
  Open();
  ShowIm(kParams);
  EXPECT_TRUE(game->m_pShared->m_bVipPending);
  EXPECT_EQ(game->m_pShared->ChatUrl(), FromUtf8(kChatAddress));
  EXPECT_TRUE(desk.WaitForSleeps(1)) << "the blink did not start";
}

// The player may put the library in place while the program runs; the next
// parameters find it.
TEST_F(VipServiceTest, ALibraryThatArrivesLaterIsLoadedWithTheNextParameters) {
  SetChatLibrary(nullptr);
  // The demo desk's own waiting message stays away from this test program,
  // which keeps the library loaded to its end.
  ::setenv("LV_CHATDESK_DELAY_MS", "86400000", 1);
  Open();
  ShowIm(kParams);
  EXPECT_FALSE(game->m_bVipService);
  std::filesystem::copy_file(LV_DEMO_CHAT_LIBRARY, folder / "ChatDesk_gm.so");
  ShowIm(kParams);
  EXPECT_TRUE(game->m_bVipService);
  EXPECT_EQ(game->m_pShared->m_rcVip, (Rect{829, 9, 904, 31}));
}

TEST_F(VipServiceTest, ClosingTheChatStopsItAllAndTheNextPressLinksAgain) {
  Open();
  ShowIm(kParams);
  PressVip();
  const Handle chat = Chat();
  game->m_pShared->m_bVipPending = 1;
  testing::Call(testing::ExternalOf(ChatPane()->site()), L"API_close", {});
  desk.Pump();
  EXPECT_FALSE(platform().IsWindow(chat));
  EXPECT_EQ(game->m_pVipWnd, nullptr);
  EXPECT_FALSE(game->m_pShared->m_bVipPending);
  EXPECT_FALSE(game->m_pShared->m_bHeartbeatOn);
  EXPECT_FALSE(game->m_pShared->m_bChatLinked);
  PressVip();
  EXPECT_EQ(g_desk.Names().size(), 6u);
  EXPECT_NE(Chat(), 0u);
}

TEST_F(VipServiceTest, ALateMessageAfterTheGameWindowClosedIsDropped) {
  Open();
  ShowIm(kParams);
  const Handle closed = h;
  CloseGame();
  desk.ClearPostedLog();
  EXPECT_EQ(OnChatMessage("http://127.0.0.1:8080/kefu/chat/"), 0);
  EXPECT_TRUE(desk.posted_log().empty());
  EXPECT_FALSE(platform().IsWindow(closed));
}

TEST_F(VipServiceTest, TheStatusLineNamesTheAgentOrSaysNobodyIsThere) {
  Open();
  ShowIm(kParams);
  PressVip();
  CVipmsgWnd& chat = *game->m_pVipWnd;
  EXPECT_EQ(chat.m_strCaption, L"连接客服中...");
  const struct {
    const wchar_t* status;
    const wchar_t* caption;
    bool pending_after;
  } kCases[] = {
      {L"Zhang|在线|", L"我正在和[Zhang]聊天", true},
      {L"Zhang|离线|", L"Zhang[离线]", false},
      {L"Zhang|在线", L"Zhang[离线]", false},
      {L"undefined|在线|", L"我正在和[客服不在线]聊天", true},
      {L"undefined|忙碌|", L"客服不在线[离线]", false},
      {L"Zhang|离线|more|", L"Zhang[离线]", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.status);
    game->m_pShared->m_bVipPending = 1;
    Status(c.status);
    EXPECT_EQ(chat.m_strCaption, c.caption);
    EXPECT_EQ(game->m_pShared->m_bVipPending != 0, c.pending_after);
  }
  ChatPane()->events()->OnDocumentComplete(FromUtf8(kChatAddress));  // shown: it paints
  desk.state(Chat()).invalidated.clear();
  Status(L"no bar at all");
  EXPECT_EQ(chat.m_strCaption, L"Zhang[离线]");
  EXPECT_EQ(desk.state(Chat()).invalidated.size(), 1u) << "repainted all the same";
  platform().InvalidateRect(Chat(), nullptr, false);
  desk.Pump();
  const auto& ops = desk.state(Chat()).last_paint;
  EXPECT_TRUE(std::any_of(ops.begin(), ops.end(), [](const headless::DrawOp& op) {
    return op.kind == headless::DrawOp::kText && op.text == L"Zhang[离线]" && op.font.bold &&
           op.font.family == L"宋体" && op.argb == 0xFF000000u && op.layout.x == 35 && op.layout.y == 10;
  }));
}

TEST_F(VipServiceTest, TheChatWindowsCloseButtonKeysAndLinks) {
  Open();
  ShowIm(kParams);
  PressVip();
  const Handle chat = Chat();
  CVipmsgWnd& wnd = *game->m_pVipWnd;
  EXPECT_EQ(wnd.m_rcClose, (Rect{791, 2, 831, 22}));
  // Pressed, left, released elsewhere: no close; back to normal at once.
  desk.Mouse(chat, wm::MOUSEMOVE, 800, 10);
  desk.Mouse(chat, wm::LBUTTONDOWN, 800, 10);
  EXPECT_EQ(wnd.m_nCloseState, 2);
  desk.Mouse(chat, wm::MOUSEMOVE, 500, 10);
  EXPECT_EQ(wnd.m_nCloseState, 0);
  desk.Mouse(chat, wm::LBUTTONUP, 500, 10);
  desk.Pump();
  EXPECT_TRUE(platform().IsWindow(chat));
  // The strip drags the window.
  const int drags = desk.move_drags();
  desk.Mouse(chat, wm::LBUTTONDOWN, 300, 10);
  EXPECT_EQ(desk.move_drags(), drags + 1);
  // Keys: Escape swallowed, Backspace its usual way; Enter to the engine
  // first, and on to the chat's input box when the engine leaves it, as in
  // a text box it does; taken by the engine, it goes no further.
  const Handle pane = ChatPane()->hwnd();
  EXPECT_TRUE(desk.Key(pane, wm::KEYDOWN, vk::ESCAPE));
  EXPECT_FALSE(desk.Key(pane, wm::KEYDOWN, vk::RETURN));
  EXPECT_FALSE(desk.Key(pane, wm::KEYDOWN, vk::BACK));
  EXPECT_FALSE(desk.Key(pane, wm::KEYDOWN, 'A'));
  ChatPane()->keys_engine_takes = {vk::RETURN};
  EXPECT_TRUE(desk.Key(pane, wm::KEYDOWN, vk::RETURN));
  EXPECT_EQ(ChatPane()->accelerator_keys, (std::vector<WPARAM>{vk::RETURN, 'A', vk::RETURN}));
  desk.AnswerNextMessageBox(mb::IDCANCEL);
  EXPECT_TRUE(desk.Key(pane, wm::SYSKEYDOWN, vk::F4));
  EXPECT_EQ(desk.message_boxes().back().text, L"确定要退出吗？");
  // New windows go to the user's browser; the page's own close asks the game window.
  bool cancel = false;
  ChatPane()->events()->OnNewWindow(L"http://127.0.0.1:8080/kefu/", cancel);
  EXPECT_TRUE(cancel);
  EXPECT_EQ(desk.shell_opens(), std::vector<std::wstring>{L"http://127.0.0.1:8080/kefu/"});
  cancel = false;
  ChatPane()->events()->OnWindowClosing(cancel);
  EXPECT_TRUE(cancel);
  desk.Pump();
  EXPECT_FALSE(platform().IsWindow(chat));
}

// --- The heartbeat, against a real server -------------------------------------

class HeartbeatTest : public testing::GameTest {
 protected:
  int Beats(const std::string& user) {
    CHttpClient client;
    std::wstring count;
    client.HttpGet(server->Http(L"/heartbeats?userid=" + FromUtf8(user)), count);
    return std::stoi(ToUtf8(count));
  }
  // Until the beats for `user` reach `n`; false after a while.
  bool WaitForBeats(const std::string& user, int n) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (Beats(user) < n) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
  }
  void OpenGameWithPortal() {
    folder.Write("servers.ini", "[servers]\nportal=http://127.0.0.1:" + std::to_string(server->http_port) + "\n");
    StartLauncher();
    OpenGame();
  }
  void Start(const std::string& user) {
    OpenGameWithPortal();
    StartHeartbeat(game->m_pShared, BuildHeartbeatUrl(user, "vy", "9"));
  }
  // As the server-list page hands its parameters over; no chat library here.
  void HandOver(const std::string& user) {
    launcher->m_strImParam = L"x|" + FromUtf8(user) + L"|vy|9|";
    platform().PostMessage(launcher->GetSafeHwnd(), WM_SHOW_IM, 0, 0);
    desk.Pump();
  }

  const test::HttpFixture* server = test::SharedHttpFixture();
};

TEST_F(HeartbeatTest, AnAnswerWithAOneAsksForTheNextBeatAMinuteLater) {
  for (const std::string user : {"say-1", "say-10"}) {
    SCOPED_TRACE(user);
    const int before = Beats(user), sleeps = desk.sleeps();
    Start(user);
    ASSERT_TRUE(WaitForBeats(user, before + 1));
    ASSERT_TRUE(desk.WaitForSleeps(sleeps + 1));
    desk.Advance(59000);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(Beats(user), before + 1) << "a beat before the minute was up";
    desk.Advance(1000);
    ASSERT_TRUE(WaitForBeats(user, before + 2));
    CloseGame();  // ends it before its next beat
    EXPECT_EQ(Beats(user), before + 2);
  }
}

TEST_F(HeartbeatTest, AnyOtherAnswerOrAFailureEndsIt) {
  for (const std::string user : {"say-0", "say-"}) {
    SCOPED_TRACE(user);
    const int before = Beats(user);
    Start(user);
    ASSERT_TRUE(WaitForBeats(user, before + 1));
    CloseGame();  // waits for the heartbeat to have ended without sleeping
    EXPECT_EQ(desk.sleeps(), 0);
  }
  // A portal that refuses the connection.
  folder.Write("servers.ini", "[servers]\nportal=http://127.0.0.1:" + std::to_string(server->closed_port) + "\n");
  StartLauncher();
  OpenGame();
  StartHeartbeat(game->m_pShared, BuildHeartbeatUrl("say-1", "vy", "9"));
  CloseGame();
  EXPECT_EQ(desk.sleeps(), 0);
}

TEST_F(HeartbeatTest, AChatClosedDuringTheSleepMeansNoFurtherBeat) {
  const std::string user = "say-1-closed";
  Start(user);
  ASSERT_TRUE(WaitForBeats(user, 1));
  ASSERT_TRUE(desk.WaitForSleeps(1));
  platform().PostMessage(h, WM_CLOSE_VIPMSG, 0, 0);
  desk.Pump();
  desk.Advance(60000);
  WaitForWorkersToEnd();
  EXPECT_EQ(Beats(user), 1);
  // A parameter string after that sends nothing.
  HandOver(user);
  WaitForWorkersToEnd();
  EXPECT_EQ(Beats(user), 1);
}

// A player who changes servers every few seconds leaves no heartbeat, thread
// and connection, sleeping out its minute behind each game.
TEST_F(HeartbeatTest, AClosedGameWindowsHeartbeatEndsWithinHalfASecondOfItsSleep) {
  Start("say-1-left");
  ASSERT_TRUE(WaitForBeats("say-1-left", 1));
  ASSERT_TRUE(desk.WaitForSleeps(1));
  platform().PostMessage(launcher->GetSafeHwnd(), WM_BACK_TO_LAUNCHER, 0, 0);
  desk.Pump();
  ASSERT_FALSE(shared.expired());  // asleep
  desk.Advance(500);
  EXPECT_TRUE(WaitForWorkersGone(0)) << "the heartbeat sleeps on after its window closed";
  EXPECT_EQ(Beats("say-1-left"), 1);
}

// A page may hand its parameters over in a loop: one heartbeat serves them all.
TEST_F(HeartbeatTest, ParametersHandedOverAgainReaimTheOneHeartbeat) {
  OpenGameWithPortal();
  HandOver("say-0-ended");  // a heartbeat that ends ...
  ASSERT_TRUE(WaitForBeats("say-0-ended", 1));
  WaitForWorkersToEnd();
  for (int i = 0; i < 20; ++i) HandOver("say-1-again");  // ... gives way to a new one
  ASSERT_TRUE(WaitForBeats("say-1-again", 1));
  ASSERT_TRUE(desk.WaitForSleeps(1));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(Beats("say-1-again"), 1);
  EXPECT_EQ(desk.sleeps(), 1);
  // The newest parameters go out with the next beat.
  HandOver("say-1-newest");
  desk.Advance(60000);
  ASSERT_TRUE(WaitForBeats("say-1-newest", 1));
  EXPECT_EQ(Beats("say-1-again"), 1);
}

// Threads made while this lives ask glibc for a stack larger than the address space.
class ThreadsWillNotStart {
 public:
  ThreadsWillNotStart() {
    pthread_getattr_default_np(&saved_);
    pthread_attr_t huge;
    pthread_getattr_default_np(&huge);
    pthread_attr_setstacksize(&huge, std::numeric_limits<std::size_t>::max() / 2);
    pthread_setattr_default_np(&huge);
    pthread_attr_destroy(&huge);
  }
  ~ThreadsWillNotStart() {
    pthread_setattr_default_np(&saved_);
    pthread_attr_destroy(&saved_);
  }

 private:
  pthread_attr_t saved_;
};

TEST_F(HeartbeatTest, AHeartbeatThatWillNotStartIsTriedAgainWithTheNextParameters) {
  OpenGameWithPortal();
  {
    const ThreadsWillNotStart refused;
    EXPECT_NO_THROW(HandOver("say-1-retried"));
  }
  EXPECT_EQ(Beats("say-1-retried"), 0);
  HandOver("say-1-retried");
  EXPECT_TRUE(WaitForBeats("say-1-retried", 1));
}

TEST(HeartbeatUrlTest, FieldsGoUnescapedButForWhatWouldBreakTheRequest) {
  LoadOperatorHosts(L"/nonexistent/");  // the compiled-in portal
  const struct {
    const char* user;
    const wchar_t* query_user;
  } kCases[] = {
      {"10001", L"10001"},
      {"a b", L"a%20b"},
      {"x\r\nHost: evil", L"x%0D%0AHost:%20evil"},
      {"a&type=x#y", L"a%26type=x%23y"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.user);
    EXPECT_EQ(BuildHeartbeatUrl(c.user, "vy", "9"),
              std::wstring(L"http://127.0.0.1:8080/?m=game&c=heartbeat&userid=") + c.query_user +
                  L"&g_id=vy&f_id=9&type=cs");
  }
  // Chinese text travels as itself; a long one is never cut.
  const std::string name = ToAnsi(L"星辉旅人");
  const std::string long_field(500, 'x');
  EXPECT_NE(BuildHeartbeatUrl(name, "vy", "9").find(L"userid=星辉旅人&"), std::wstring::npos);
  EXPECT_NE(BuildHeartbeatUrl(long_field, "vy", "9").find(FromUtf8(long_field) + L"&g_id"), std::wstring::npos);
}

}  // namespace
}  // namespace lv
