// The VIP customer service of the game window: the parameters the server
// list hands over start the chat library, the VIP button and the heartbeat;
// the button opens the chat window; a message waiting for the player makes
// the button blink. The game window's own part of it is in
// CVazivGame::StartVipService, OpenVipChat and the WM_IM_READY,
// WM_VIP_MESSAGE and WM_CLOSE_VIPMSG handlers (services/vip_service.cpp).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "game/game_thread_state.h"
#include "services/chat_library.h"

namespace lv {

// The seven fields of "f0|f1|...|f6|": each field ends with "|"; fields for
// which no "|" is left are empty, and what follows the last "|" is not
// used. nullopt when the text holds no "|" at all.
std::optional<std::array<std::wstring, 7>> SplitImFields(const std::wstring& text);

// Asks the library for the chat page's address ("setlnk") and the game
// window to open the chat window with it, shown when `show`. Any thread.
// False when the library has no "setlnk".
bool LinkChat(ChatExports& chat, const ImFields& fields, GameThreadState& state, Handle window, bool show);

// The library's message callback reaches the game window named here, and
// nothing once it is cleared: a late callback is dropped.
void SetChatCallbackTarget(Handle window, std::shared_ptr<GameThreadState> state);
void ClearChatCallbackTarget(Handle window);
int LV_CHAT_STDCALL OnChatMessage(const char* utf8_address);

// The VIP button's blink, a worker that draws through the window's handle
// and holds the rest by value or shared ownership. A waiting message that
// came before the chat was ever asked for links it first, hidden.
void StartVipBlink(Handle window, std::shared_ptr<GameThreadState> state, std::shared_ptr<const Image> sprite,
                   ImFields fields, ChatExports* chat);

}  // namespace lv
