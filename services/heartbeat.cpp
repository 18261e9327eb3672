#include "services/heartbeat.h"

#include <thread>

#include "app/operator_hosts.h"
#include "platform/platform.h"
#include "platform/text.h"
#include "services/http_client.h"
#include "services/query_escape.h"

namespace lv {
namespace {

constexpr wchar_t kHeartbeatQuery[] = L"/?m=game&c=heartbeat&userid=%s&g_id=%s&f_id=%s&type=cs";
constexpr wchar_t kAlive = L'1';  // an answer with it anywhere asks for the next beat
constexpr unsigned kBeatMs = 60000;

void RunHeartbeat(const GameThreadState& state, const std::wstring& url) {
  CHttpClient client;  // one session for every beat
  while (state.m_bHeartbeatOn) {
    std::wstring answer;
    client.HttpGet(url, answer);  // a failure leaves the answer empty, which ends the heartbeat
    if (answer.find(kAlive) == std::wstring::npos) return;
    platform().Sleep(kBeatMs);
  }
}

}  // namespace

// Built without a fixed-size buffer: long fields make a long address, never
// a cut one.
std::wstring BuildHeartbeatUrl(const std::string& user, const std::string& game, const std::string& server) {
  const std::wstring values[] = {EscapeForQuery(FromAnsi(user)), EscapeForQuery(FromAnsi(game)),
                                 EscapeForQuery(FromAnsi(server))};
  std::wstring query = kHeartbeatQuery;
  std::size_t at = 0;
  for (const std::wstring& value : values) {
    at = query.find(L"%s", at);
    query.replace(at, 2, value);
    at += value.size();
  }
  return PortalAddress(query);
}

void StartHeartbeat(std::shared_ptr<const GameThreadState> state, std::wstring url) {
  std::thread([state = std::move(state), url = std::move(url)] { RunHeartbeat(*state, url); }).detach();
}

}  // namespace lv
