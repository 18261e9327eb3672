#include "services/heartbeat.h"

#include <algorithm>
#include <cstdint>

#include "app/operator_hosts.h"
#include "platform/platform.h"
#include "platform/text.h"
#include "services/http_client.h"
#include "services/query_escape.h"
#include "services/worker_thread.h"

namespace lv {
namespace {

constexpr wchar_t kHeartbeatQuery[] = L"/?m=game&c=heartbeat&userid=%s&g_id=%s&f_id=%s&type=cs";
constexpr wchar_t kAlive = L'1';  // an answer with it anywhere asks for the next beat
constexpr unsigned kBeatMs = 60000;
// How often a sleeping heartbeat looks whether it is still wanted: a player
// who changes servers every few seconds would otherwise leave a thread and
// its connection behind for each game for the rest of the minute.
constexpr unsigned kStopCheckMs = 500;

// Until the next beat is due, or sooner once the heartbeat is no longer wanted.
void AwaitNextBeat(const GameThreadState& state) {
  Platform& p = platform();
  const std::int64_t due = p.TickCountMs() + kBeatMs;
  for (std::int64_t now = p.TickCountMs(); state.m_bHeartbeatOn && now < due; now = p.TickCountMs()) {
    p.Sleep(static_cast<unsigned>(std::min<std::int64_t>(kStopCheckMs, due - now)));
  }
}

// Once m_bHeartbeatOn is clear the heartbeat leaves its target running:
// none may start again for this window.
void RunHeartbeat(GameThreadState& state) {
  CHttpClient client;  // one session for every beat
  while (state.m_bHeartbeatOn) {
    std::wstring answer;
    client.HttpGet(state.m_heartbeat.Take(), answer);  // a failure leaves the answer empty
    if (answer.find(kAlive) != std::wstring::npos) {
      AwaitNextBeat(state);
    } else if (state.m_heartbeat.End()) {
      return;
    }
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

void StartHeartbeat(std::shared_ptr<GameThreadState> state, std::wstring url) {
  if (!state->m_heartbeat.Aim(std::move(url))) return;
  if (!StartDetached([state] { RunHeartbeat(*state); })) state->m_heartbeat.Abandon();
}

}  // namespace lv
