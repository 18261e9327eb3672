// Keyboard routing shared by the browser popups: what their page never gets
// to see, and what goes on to the engine's own accelerators.
#pragma once

#include "platform/platform.h"

namespace lv {

// Escape is swallowed (it would end the popup) and Alt+F4 asks whether to
// end the whole program. True: the key was taken; nothing of the popup may
// be touched afterwards, since ending the program destroys it.
bool TakePopupKey(const Msg& msg);

// WM_KEYDOWN to WM_KEYLAST: the messages the engine's accelerators are for.
bool IsKeyMessage(unsigned message);

// Lets the engine translate a key message first (a missing pane, or any
// other message, does nothing).
// True when the engine took it: it has translated the key and handed it to
// the page itself, so the message must not be translated and dispatched a
// second time (a text field would get its Tab, Delete or Ctrl+V twice).
// False: the key goes its usual way.
bool PassKeyToPane(BrowserPane* pane, const Msg& msg);

}  // namespace lv
