// What the pages hand the client, on the launcher and game windows of the
// headless desktop: OpenGame's "address|field|server name", ShowIM's text
// and its seven "|"-ended fields, the chat window's DialogBoxTopInfo
// "name|status|", the game page's "client://loadgame" rule, and the server
// list's "client = 1" navigation and "client=1" new-window rules. Each is
// held to a model of the rule; the game is never opened per input (the
// desktop counts the launcher's messages instead).
#include <fuzzer/FuzzedDataProvider.h>

#include <memory>
#include <string>

#include "app/main_wnd.h"
#include "app/messages.h"
#include "browser/user_browser.h"
#include "browser/web_dlg.h"
#include "game/vaziv_game.h"
#include "platform/text.h"
#include "services/vip_service.h"
#include "services/vipmsg_wnd.h"
#include "support/fuzz_support.h"
#include "tests/support/script_call.h"

namespace lv {
namespace {

using fuzz::Show;

bool Contains(const std::wstring& text, const wchar_t* part) { return text.find(part) != std::wstring::npos; }

struct Desktop {
  Desktop() {
    SetPlatform(&desk);
    desk.SetScreen(Size{1366, 768}, Rect{0, 0, 1366, 728});
    desk.SetModulePath(fuzz::ScratchPath("lumioveyra"));
    const std::string folder = fuzz::ScratchFolder() + "/";
    fuzz::WriteFile(folder + "servers.ini", "[servers]\nsite=http://127.0.0.1:9100\nportal=http://127.0.0.1:9100/\n");
    fuzz::WriteFile(folder + "static.ini", "[vy]\nstart=1\nfilename=678\nuid=10002\n");
    launcher = std::make_unique<CMainWnd>(0);
    platform().ShowWindow(launcher->GetSafeHwnd(), sw::SHOW);
    desk.Pump();
    launcher->m_strGameUrl = L"http://127.0.0.1:9100/game/play?server=1";
    platform().SendMessage(launcher->GetSafeHwnd(), WM_OPEN_GAME, 0, 0);
    desk.Pump();
    game = launcher->m_pGameWnd;
    if (!game || !launcher->m_pWebDlg) fuzz::Fail(__FILE__, __LINE__, "setup", "no game or page window");
    game->m_pVipWnd = std::make_unique<CVipmsgWnd>(game, L"http://127.0.0.1:9100/chat", false);
    desk.Pump();
    list_pane = desk.PaneOf(launcher->m_pWebDlg->GetSafeHwnd());
    game_pane = desk.PaneOf(game->GetSafeHwnd());
    chat_pane = desk.PaneOf(game->m_pVipWnd->GetSafeHwnd());
    if (!list_pane || !game_pane || !chat_pane) fuzz::Fail(__FILE__, __LINE__, "setup", "a pane is missing");
    list_external = testing::ExternalOf(list_pane->site());
    chat_external = testing::ExternalOf(chat_pane->site());
    desk.hold_back = true;
  }

  // window.external.WD_JAPI(operation, text), as a page calls it.
  static void Call(IDispatch* external, const wchar_t* operation, const std::wstring& text) {
    std::vector<VARIANT> args = {testing::Text(operation), testing::Text(L"")};
    SysFreeString(args[1].bstrVal);
    args[1].bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    const HRESULT hr = testing::Call(external, L"WD_JAPI", std::move(args)).hr;
    FUZZ_CHECK(hr == S_OK, "WD_JAPI failed");
  }

  fuzz::FuzzDesk desk;
  std::unique_ptr<CMainWnd> launcher;
  CVazivGame* game = nullptr;
  headless::FakeBrowserPane *list_pane = nullptr, *game_pane = nullptr, *chat_pane = nullptr;
  IDispatch *list_external = nullptr, *chat_external = nullptr;
};

void CheckOpenGame(Desktop& d, const std::wstring& text) {
  CMainWnd& w = *d.launcher;
  w.m_strGameUrl = L"before";
  w.m_strServerName = L"old";
  d.desk.open_game_sends = 0;
  Desktop::Call(d.list_external, L"OpenGame", text);
  // "address|field|server": the text up to the first "|" is the address; the
  // server name is what follows the second "|", or the second field when
  // there is no other.
  std::wstring address = text, server;
  if (const std::size_t first = text.find(L'|'); first != std::wstring::npos) {
    address = text.substr(0, first);
    const std::wstring rest = text.substr(first + 1);
    const std::size_t second = rest.find(L'|');
    server = second == std::wstring::npos ? rest : rest.substr(second + 1);
  }
  FUZZ_CHECK(w.m_strGameUrl == address && w.m_strServerName == server,
             Show(text) + " gave " + Show(w.m_strGameUrl) + " and " + Show(w.m_strServerName));
  FUZZ_CHECK(d.desk.open_game_sends == 1, "the game was asked to open " + std::to_string(d.desk.open_game_sends) + " times");
}

void CheckShowIm(Desktop& d, const std::wstring& text) {
  d.desk.show_im_posts = 0;
  d.launcher->m_strImParam = L"before";
  Desktop::Call(d.list_external, L"ShowIM", text);
  FUZZ_CHECK(d.launcher->m_strImParam == text, Show(d.launcher->m_strImParam));
  FUZZ_CHECK(d.desk.show_im_posts == 1, "posted " + std::to_string(d.desk.show_im_posts));

  // The seven fields: each ends at a "|"; the ones no "|" is left for are
  // empty; none at all without a "|".
  const auto fields = SplitImFields(text);
  FUZZ_CHECK(fields.has_value() == Contains(text, L"|"), Show(text));
  if (!fields) return;
  std::size_t start = 0;
  for (std::size_t i = 0; i < fields->size(); ++i) {
    const std::size_t end = start == std::wstring::npos ? std::wstring::npos : text.find(L'|', start);
    const std::wstring expected = end == std::wstring::npos ? L"" : text.substr(start, end - start);
    FUZZ_CHECK((*fields)[i] == expected, "field " + std::to_string(i) + " of " + Show(text) + " is " + Show((*fields)[i]));
    FUZZ_CHECK((*fields)[i].find(L'|') == std::wstring::npos, "a field holds \"|\"");
    start = end == std::wstring::npos ? std::wstring::npos : end + 1;
  }
}

void CheckTopInfo(Desktop& d, const std::wstring& text) {
  CVipmsgWnd& chat = *d.game->m_pVipWnd;
  chat.m_strCaption = L"连接客服中...";
  d.game->m_pShared->m_bVipPending = 1;
  Desktop::Call(d.chat_external, L"DialogBoxTopInfo", text);
  std::wstring caption = L"连接客服中...";
  bool pending = true;
  if (const std::size_t first = text.find(L'|'); first != std::wstring::npos) {
    const std::wstring name = text.substr(0, first);
    const std::size_t second = text.find(L'|', first + 1);
    const std::wstring status = second == std::wstring::npos ? L"" : text.substr(first + 1, second - first - 1);
    const std::wstring who = Contains(name, L"undefined") ? L"客服不在线" : name;
    if (status.rfind(L"在线", 0) == 0) {
      caption = L"我正在和[" + who + L"]聊天";
    } else {
      caption = who + L"[离线]";
      pending = false;  // the agent went: the VIP button stops blinking
    }
  }
  FUZZ_CHECK(chat.m_strCaption == caption, Show(text) + " gave the caption " + Show(chat.m_strCaption));
  FUZZ_CHECK((d.game->m_pShared->m_bVipPending != 0) == pending, Show(text) + ": pending " + std::to_string(pending));
}

void CheckLoadGame(Desktop& d, const std::wstring& url) {
  auto& loads = d.game_pane->navigations;
  loads.clear();
  bool cancel = false;
  d.game_pane->events()->OnBeforeNavigate(url, cancel);
  FUZZ_CHECK(!cancel, "the navigation itself was dropped");
  std::vector<std::wstring> expected;
  const std::size_t at = url.find(L"http:");
  if (Contains(url, L"client://loadgame") && at != std::wstring::npos && at != 0) expected.push_back(url.substr(at));
  FUZZ_CHECK(loads == expected, Show(url) + " loaded " + std::to_string(loads.size()) + " addresses");
  // What it loads never meets the rule again: no navigation without end.
  if (!loads.empty()) {
    const std::wstring next = loads[0];
    loads.clear();
    d.game_pane->events()->OnBeforeNavigate(next, cancel);
    FUZZ_CHECK(loads.empty(), Show(next) + " was carried again");
  }
}

void CheckListNavigation(Desktop& d, const std::wstring& url) {
  CMainWnd& w = *d.launcher;
  w.m_strGameUrl = L"before";
  w.m_strServerName = L"server";
  d.desk.open_game_sends = 0;
  bool cancel = false;
  d.list_pane->events()->OnBeforeNavigate(url, cancel);
  const bool opens = Contains(url, L"client = 1") || Contains(url, L"client%20=%201");
  FUZZ_CHECK(!cancel, "the list's navigation was dropped");
  FUZZ_CHECK(d.desk.open_game_sends == (opens ? 1 : 0) && w.m_strGameUrl == (opens ? url : L"before") &&
                 w.m_strServerName == L"server",
             Show(url) + (opens ? " did not open the game" : " opened the game"));
}

void CheckNewWindow(Desktop& d, const std::wstring& url) {
  CMainWnd& w = *d.launcher;
  w.m_strGameUrl = L"before";
  d.desk.shell_open_count = 0;
  // Each address in a second of its own: the list opens at most one a second.
  d.desk.AdvanceTime(static_cast<unsigned>(kNewWindowSpacingMs));
  bool cancel = false;
  d.list_pane->events()->OnNewWindow(url, cancel);
  FUZZ_CHECK(cancel, "the pane opened a window of its own");
  const bool game = Contains(url, L"client=1");
  FUZZ_CHECK(w.m_strGameUrl == (game ? url : L"before"), Show(url));
  const bool opened = !game && fuzz::IsWebAddress(url);
  FUZZ_CHECK(d.desk.shell_open_count == (opened ? 1 : 0) && (!opened || d.desk.last_shell_open == url),
             Show(url) + (opened ? " was not handed to the browser" : " was handed to the browser"));
}

}  // namespace
}  // namespace lv

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lv;
  static Desktop* desktop = new Desktop;  // for the whole run; never torn down
  if (size == 0) return 0;
  // What a page passes reaches the client as a JavaScript string: UTF-8 here.
  // A zero ends it, as it ends the text the bridge passes on.
  const std::wstring text = FromUtf8(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1)).c_str();
  switch (data[0] % 6) {
    case 0: CheckOpenGame(*desktop, text); break;
    case 1: CheckShowIm(*desktop, text); break;
    case 2: CheckTopInfo(*desktop, text); break;
    case 3: CheckLoadGame(*desktop, text); break;
    case 4: CheckListNavigation(*desktop, text); break;
    default: CheckNewWindow(*desktop, text); break;
  }
  desktop->desk.ClearPostedLog();
  desktop->desk.Pump();
  desktop->desk.state(desktop->game->m_pVipWnd->GetSafeHwnd()).invalidated.clear();
  desktop->desk.state(desktop->game->GetSafeHwnd()).invalidated.clear();
  return 0;
}
