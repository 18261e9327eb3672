// The customer-service heartbeat: while the VIP customer service is set up,
// the portal hears every minute that the player is still there. It runs on a
// worker thread of its own and goes on only while the portal's answers
// contain "1".
#pragma once

#include <memory>
#include <string>

#include "game/game_thread_state.h"

namespace lv {

// The portal's heartbeat address for the customer-service fields 1, 2 and 3
// (user, game, server; texts in the ANSI code page). The fields go into the
// query unescaped but for the characters that would break the request.
std::wstring BuildHeartbeatUrl(const std::string& user, const std::string& game, const std::string& server);

// Aims the game window's heartbeat at `url`: the running one sends there
// from its next beat, or one starts and sends now. It sends while
// state->m_bHeartbeatOn is set, checked before every request: the chat
// window's close and the game window's close clear it, so the heartbeat ends
// before its next request, within half a second of its sleep, and none
// starts again.
void StartHeartbeat(std::shared_ptr<GameThreadState> state, std::wstring url);

}  // namespace lv
