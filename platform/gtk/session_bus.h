// What the tray item and the portal binding share of the D-Bus session bus.
// Neither waits for it: a bus can accept a connection and never answer.
#pragma once

#include <glib.h>

#include <string>

namespace lv::gtk {

// The session bus's address without starting a bus: the environment's, else
// the per-user socket of a systemd session. Empty when there is none.
std::string SessionBusAddress();

// Whether an asynchronous question ended because the object that asked has
// gone: then its callback touches nothing of it. Frees the error either way
// (every other failure means only "nothing more to do").
bool EndedByCancel(GError* error);

}  // namespace lv::gtk
