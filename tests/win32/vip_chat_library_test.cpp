// The VIP customer service with the real chat library on the Windows
// desktop: the demo's desk, ChatDesk_gm.dll, is loaded from the program's
// own folder, gets its calls through the declared calling conventions with
// the texts in the ANSI code page, and its waiting message comes back on a
// thread of the desk's to the game window, whose VIP button then blinks and
// links the chat, hidden. The desk writes down every call it gets
// (LV_CHATDESK_LOG); that record is what the test reads.
//
// The program loads the library once per process and never lets it go, so
// only the first VIP service of the test program that finds it sees the
// load: no other test here starts one, and this test says so when it finds
// the library already loaded.
#include "game_window_fixture.h"

#include <cstddef>
#include <cwctype>
#include <string>
#include <vector>

#include "app/operator_hosts.h"
#include "services/vipmsg_wnd.h"

namespace lv::win32 {
namespace {

constexpr wchar_t kLibrary[] = L"ChatDesk_gm.dll";
constexpr wchar_t kParams[] = L"星辉旅人|10001|vy|9|星辉旅人|3|t10001|";
// The customer-service server, and nothing that answers for the rest: the
// heartbeat gets no answer and ends at once, and no page of a demo site
// that happens to run on the machine is reached.
constexpr char kServers[] =
    "[servers]\r\nsite=http://127.0.0.1:1\r\npay=http://127.0.0.1:1\r\nkefu=http://127.0.0.1:1\r\n"
    "portal=http://127.0.0.1:1\r\nlog=http://127.0.0.1:1\r\ncs=http://127.0.0.1:2\r\n";
constexpr char kCsHost[] = "127.0.0.1:2";
// The desk's account and key, the same in every call.
constexpr char kDeskAccount[] = "02169102";
constexpr char kDeskKey[] = "BQHmwss";
// 星辉旅人 and 咨询- in code page 936, as the desk writes bytes past ASCII down.
constexpr char kNameLogged[] = "\\xd0\\xc7\\xbb\\xd4\\xc2\\xc3\\xc8\\xcb";
constexpr char kLabelLogged[] = "\\xd7\\xc9\\xd1\\xaf-";
// The desk's chat page for the player: the name's GBK bytes percent-encoded.
constexpr char kChatAddress[] = "http://127.0.0.1:2/kefu/chat/?name=%D0%C7%BB%D4%C2%C3%C8%CB&uid=10001&enc=gbk";

using Call = std::vector<std::string>;  // the export's name, then its arguments as logged

std::wstring Lower(std::wstring s) {
  for (wchar_t& c : s) c = static_cast<wchar_t>(std::towlower(c));
  return s;
}

// The folder that holds `path`, without a trailing backslash.
std::wstring Up(const std::wstring& path) {
  const std::size_t cut = path.find_last_of(L'\\');
  return cut == std::wstring::npos ? std::wstring() : path.substr(0, cut);
}

// The build writes the library beside the program, two folders above the
// test program (<build>\tests\win32\lv_win32_tests.exe).
std::wstring BuiltLibrary() {
  wchar_t self[MAX_PATH] = {};
  const DWORD n = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  if (n == 0 || n == MAX_PATH) return {};
  return Up(Up(Up(self))) + L"\\" + kLibrary;
}

bool WriteBytes(const std::wstring& path, const std::string& bytes) {
  const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                    nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok = ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                  written == bytes.size();
  ::CloseHandle(file);
  return ok;
}

// The desk's lines so far, each split at its tabs. The desk may be
// appending while it is read: a line without its end is left for later.
std::vector<Call> ReadCalls(const std::wstring& path) {
  std::string text;
  const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    char chunk[4096];
    DWORD got = 0;
    while (::ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got > 0) text.append(chunk, got);
    ::CloseHandle(file);
  }
  std::vector<Call> calls;
  for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    Call call;
    const std::string line = text.substr(start, end - start);
    for (std::size_t from = 0;;) {
      const std::size_t tab = line.find('\t', from);
      call.push_back(line.substr(from, tab - from));
      if (tab == std::string::npos) break;
      from = tab + 1;
    }
    calls.push_back(std::move(call));
  }
  return calls;
}

// The calls of one export, in order.
std::vector<Call> CallsOf(const std::vector<Call>& calls, const std::string& name) {
  std::vector<Call> out;
  for (const Call& c : calls) {
    if (c.front() == name) out.push_back(c);
  }
  return out;
}

std::ptrdiff_t IndexOf(const std::vector<Call>& calls, const std::string& name) {
  for (std::size_t i = 0; i < calls.size(); ++i) {
    if (calls[i].front() == name) return static_cast<std::ptrdiff_t>(i);
  }
  return -1;
}

class VipChatLibraryTest : public GameWindowTest {
 protected:
  void SetUp() override {
    // The desk reads both from the process's environment (not the C
    // runtime's copy) on every call: they need only be set before the
    // service starts.
    ASSERT_TRUE(::SetEnvironmentVariableW(L"LV_CHATDESK_DELAY_MS", L"300"));
    GameWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(::SetEnvironmentVariableW(L"LV_CHATDESK_LOG", LogPath().c_str()));
  }

  void PrepareFolder() override {
    const std::wstring built = BuiltLibrary();
    ASSERT_TRUE(::CopyFileW(built.c_str(), LibraryPath().c_str(), TRUE))
        << "no chat library at " << ::testing::PrintToString(built) << ": " << ::GetLastError();
    ASSERT_TRUE(WriteBytes(ServersPath(), kServers)) << ::GetLastError();
  }

  void TearDown() override {
    CloseGame();  // the blink, the heartbeat and the desk's message are over with it
    ::SetEnvironmentVariableW(L"LV_CHATDESK_LOG", nullptr);
    ::SetEnvironmentVariableW(L"LV_CHATDESK_DELAY_MS", nullptr);
    if (!folder_.empty()) {
      ::DeleteFileW(LogPath().c_str());
      ::DeleteFileW(ServersPath().c_str());
      MoveLibraryAway();
    }
    GameWindowTest::TearDown();
  }

  // The loaded library cannot be deleted on Windows, but it can move: out
  // to the temporary folder, where it goes once nothing holds it.
  void MoveLibraryAway() {
    const std::wstring library = LibraryPath();
    if (::GetFileAttributesW(library.c_str()) == INVALID_FILE_ATTRIBUTES) return;
    if (::DeleteFileW(library.c_str())) return;  // never loaded
    const std::wstring away = folder_ + L"_" + kLibrary;
    EXPECT_TRUE(::MoveFileExW(library.c_str(), away.c_str(), MOVEFILE_REPLACE_EXISTING)) << ::GetLastError();
    if (!::DeleteFileW(away.c_str())) ::MoveFileExW(away.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
  }

  std::wstring LibraryPath() const { return folder_ + L"\\" + kLibrary; }
  std::wstring LogPath() const { return folder_ + L"\\chatdesk.log"; }
  std::wstring ServersPath() const { return folder_ + L"\\servers.ini"; }
  std::vector<Call> Calls() const { return ReadCalls(LogPath()); }
};

TEST_F(VipChatLibraryTest, TheLibraryBesideTheProgramTakesTheFieldsInOrderAndItsMessageLinksTheChatHidden) {
  ASSERT_EQ(::GetACP(), 936u) << "the tests run as on a Chinese Windows (scripts/windows.sh)";
  ASSERT_EQ(::GetModuleHandleW(kLibrary), nullptr)
      << "the chat library is already loaded: it is loaded once per process, so run this test in a process of its "
         "own (--gtest_filter=VipChatLibraryTest.*)";
  ASSERT_EQ(GetOperatorHosts().cs, L"http://127.0.0.1:2") << "the launcher did not read the folder's servers.ini";

  game_->StartVipService(kParams);

  // Loaded from the program's folder, not found somewhere along the search path.
  const HMODULE module = ::GetModuleHandleW(kLibrary);
  ASSERT_NE(module, nullptr) << "the game window did not load the chat library";
  wchar_t loaded[MAX_PATH] = {};
  ASSERT_NE(::GetModuleFileNameW(module, loaded, MAX_PATH), 0u);
  EXPECT_EQ(Lower(loaded), Lower(LibraryPath()));

  // "init" first with its ten arguments in the library's order, then the
  // callback registered. The desk's message may follow them at any time.
  const std::vector<Call> started = Calls();
  ASSERT_GE(started.size(), 2u);
  EXPECT_EQ(started[0], (Call{"init", kCsHost, kDeskAccount, kDeskKey, "10001", kNameLogged, "vy", "3", "9", "t10001",
                              "cs"}));
  EXPECT_EQ(started[1], (Call{"ongetlok", "set"}));

  // The library took them: the VIP button is laid out left of the pay
  // button, with no activation button on a full account.
  EXPECT_TRUE(game_->m_bVipService);
  const int w = GameClientSize().cx;
  EXPECT_EQ(game_->m_pShared->m_rcVip, (Rect{w - 471, 9, w - 396, 31})) << "in a game window " << w << " wide";
  EXPECT_EQ(game_->m_pShared->m_bVipPending.load(), 0);

  // The desk's message arrives on its own thread through the stdcall
  // callback, which posts to the game window; the blink that follows asks
  // for the chat's address and the window opens the chat, hidden.
  ASSERT_TRUE(PumpUntil([&] { return game_->m_pVipWnd && !CallsOf(Calls(), "callback").empty(); },
                        std::chrono::seconds(5)))
      << "calls so far: " << ::testing::PrintToString(Calls());
  const std::vector<Call> calls = Calls();
  EXPECT_EQ(CallsOf(calls, "callback"), (std::vector<Call>{{"callback", kChatAddress, "1"}}));
  EXPECT_EQ(game_->m_pShared->m_bVipPending.load(), 1);
  EXPECT_EQ(CallsOf(calls, "setacc"), (std::vector<Call>{{"setacc", kDeskAccount, kDeskKey, kLabelLogged, "10001"}}));
  EXPECT_EQ(CallsOf(calls, "setlnk"),
            (std::vector<Call>{{"setlnk", kDeskAccount, kDeskKey, kNameLogged, kLabelLogged, "10001"}}));
  EXPECT_LT(IndexOf(calls, "setacc"), IndexOf(calls, "setlnk"));
  EXPECT_EQ(CallsOf(calls, "init").size(), 1u);
  EXPECT_EQ(calls.size(), 5u) << ::testing::PrintToString(calls);

  const std::wstring address(kChatAddress, kChatAddress + sizeof kChatAddress - 1);
  EXPECT_EQ(game_->m_pShared->ChatUrl(), address);
  EXPECT_EQ(game_->m_pVipWnd->m_strUrl, address);
  EXPECT_FALSE(game_->m_pVipWnd->m_bShowOnLoad);
  const HWND chat = HwndOf(game_->m_pVipWnd->GetSafeHwnd());
  ASSERT_TRUE(::IsWindow(chat));
  EXPECT_EQ(::GetParent(chat), game_hwnd_);
  EXPECT_FALSE(::IsWindowVisible(chat));
}

}  // namespace
}  // namespace lv::win32
