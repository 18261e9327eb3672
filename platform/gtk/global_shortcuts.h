// System-wide shortcuts through the desktop portal's GlobalShortcuts, for
// Wayland sessions: there the client's windows live on Xwayland, whose key
// grabs only see keys while one of its windows has the focus, so a hot key
// must be bound by the compositor through the portal instead.
#pragma once

#include <gio/gio.h>

#include <functional>
#include <memory>
#include <string>

namespace lv::gtk {

// A Wayland session: WAYLAND_DISPLAY set, or XDG_SESSION_TYPE=wayland.
bool IsWaylandSession();

// The portal's name of a key combination (MOD_* flags and a virtual key):
// "F10", "CTRL+ALT+z". Empty for a key without a name.
std::string PortalTrigger(unsigned modifiers, unsigned vk);

// One portal session holding one bound shortcut. Destroying it closes the
// session: no activation reaches the callback after that.
class PortalShortcut {
 public:
  // Binds `id` in a new session of the session bus's portal, waiting a few
  // seconds at most for each of the portal's answers. Null when there is no
  // portal with global shortcuts, or it refuses or does not answer in time.
  // `activated` runs on the GUI thread each time the shortcut fires.
  static std::unique_ptr<PortalShortcut> Bind(const std::string& id, const std::string& description,
                                              const std::string& trigger, std::function<void()> activated);
  ~PortalShortcut();
  PortalShortcut(const PortalShortcut&) = delete;
  PortalShortcut& operator=(const PortalShortcut&) = delete;

 private:
  PortalShortcut(GDBusConnection* bus, std::string session, std::string id, std::function<void()> activated);
  static void OnActivated(GDBusConnection* bus, const char* sender, const char* path, const char* interface,
                          const char* signal, GVariant* parameters, gpointer self);

  GDBusConnection* bus_;  // the process's session bus, never released
  std::string session_;  // the session's object path
  std::string id_;
  std::function<void()> activated_;
  guint subscription_ = 0;
};

}  // namespace lv::gtk
