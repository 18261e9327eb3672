/*
 * Finds a session bus address from the environment or the runtime socket, and sorts out cancelled
 * asynchronous calls.
 */
#include "platform/gtk/session_bus.h"

#include <gio/gio.h>
#include <glib/gstdio.h>
#include <sys/stat.h>

#include <cstdlib>

namespace lv::gtk {

std::string SessionBusAddress() {
  if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) return address;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime) return {};
  const std::string socket = std::string(runtime) + "/bus";
  GStatBuf st;
  // A path that is missing or is not a socket gives no address.
  if (g_stat(socket.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) return {};
  // Escaped because D-Bus address values reserve characters such as ',' ';' and '='.
  gchar* escaped = g_dbus_address_escape_value(socket.c_str());
  std::string address = std::string("unix:path=") + escaped;
  g_free(escaped);
  return address;
}

bool EndedByCancel(GError* error) {
  const bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
  // The caller loses the error here, so it must not touch it after this call.
  g_error_free(error);
  return cancelled;
}

}  // namespace lv::gtk
