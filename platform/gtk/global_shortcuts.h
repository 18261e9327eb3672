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

// One portal session binding one shortcut. The portal may take its time,
// asking the user first, so the binding goes on in the background while the
// GUI runs; destroying the object cancels what is under way and closes the
// session: no callback runs after that.
class PortalShortcut {
 public:
  // Starts binding `id` in a new session of the session bus's portal and
  // returns at once. `bound` runs once the portal holds the key;
  // `activated` each time the shortcut fires; both on the GUI thread. A
  // portal without global shortcuts, or one that refuses, ends it there:
  // `bound` never runs. Null when the key has no portal name.
  static std::unique_ptr<PortalShortcut> Bind(std::string id, std::string description, std::string trigger,
                                              std::function<void()> activated, std::function<void()> bound);
  ~PortalShortcut();
  PortalShortcut(const PortalShortcut&) = delete;
  PortalShortcut& operator=(const PortalShortcut&) = delete;

 private:
  enum class Stage { kConnecting, kCreatingSession, kBinding, kBound, kGivenUp };
  // Which question an asynchronous call's reply belongs to.
  struct Asked {
    PortalShortcut* self;
    Stage stage;
  };

  PortalShortcut(std::string id, std::string description, std::string trigger, std::function<void()> activated,
                 std::function<void()> bound);
  // Calls a GlobalShortcuts method whose answer comes as a Request's Response.
  void Ask(const char* method, const std::string& token, GVariant* parameters);
  void Answered(guint32 code, GVariant* results);
  void BindInSession();
  void GiveUp();

  static void OnBus(GObject*, GAsyncResult* result, gpointer self);
  static void OnVersion(GObject* bus, GAsyncResult* result, gpointer self);
  static void OnAsked(GObject* bus, GAsyncResult* result, gpointer asked);
  static void OnResponse(GDBusConnection* bus, const char* sender, const char* path, const char* interface,
                         const char* signal, GVariant* parameters, gpointer self);
  static void OnActivated(GDBusConnection* bus, const char* sender, const char* path, const char* interface,
                          const char* signal, GVariant* parameters, gpointer self);

  const std::string id_, description_, trigger_;
  std::function<void()> activated_, bound_;
  Stage stage_ = Stage::kConnecting;
  GCancellable* cancellable_;       // cancels the calls under way when the object goes
  GDBusConnection* bus_ = nullptr;  // the process's session bus, never released
  std::string request_;             // the Request whose Response is awaited, if any
  std::string session_;             // the session's object path, once the portal made it
  guint response_subscription_ = 0;
  guint activated_subscription_ = 0;
};

}  // namespace lv::gtk
