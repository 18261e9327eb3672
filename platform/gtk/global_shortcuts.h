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

// One shortcut bound through the session bus's portal. The portal may take
// its time, asking the user first, so the binding goes on in the background
// while the GUI runs. The portal may also leave the bus (a restart, a crash)
// or close the session: the key is then no longer held, and a portal that
// appears on the bus is asked again. Destroying the object cancels what is
// under way and closes the session: no callback runs after that.
class PortalShortcut {
 public:
  // Starts binding `id` and returns at once. `holds` runs with true each
  // time the portal comes to hold the key, with false each time it stops;
  // `activated` each time the shortcut fires; both on the GUI thread. A
  // portal without global shortcuts, or one that refuses, is not asked
  // again until another appears. Null when the key has no portal name.
  static std::unique_ptr<PortalShortcut> Bind(std::string id, std::string description, std::string trigger,
                                              std::function<void()> activated, std::function<void(bool)> holds);
  ~PortalShortcut();
  PortalShortcut(const PortalShortcut&) = delete;
  PortalShortcut& operator=(const PortalShortcut&) = delete;

 private:
  // kWaiting: nothing under way until a portal appears on the bus.
  enum class Stage { kWaiting, kAskingVersion, kCreatingSession, kBinding, kBound };
  // Which question an asynchronous call's reply belongs to.
  struct Asked {
    PortalShortcut* self;
    Stage stage;
  };

  PortalShortcut(std::string id, std::string description, std::string trigger, std::function<void()> activated,
                 std::function<void(bool)> holds);
  void Start();
  static Asked TakeAsked(gpointer data);
  // The reply to a question still under way, or null: a failed question
  // gives up, and an answer the portal's Response overtook is dropped.
  static GVariant* ReplyTo(const Asked& asked, GObject* bus, GAsyncResult* result);
  // Calls a GlobalShortcuts method whose answer comes as a Request's Response.
  void Ask(const char* method, const std::string& token, GVariant* parameters);
  void Answered(guint32 code, GVariant* results);
  void BindInSession();
  // Ends the session (closing it, if the portal still has it) and waits for
  // a portal to appear; tells `holds` if the key was held.
  void GiveUp(bool close_session = true);
  void EndSession(bool close_session);

  static void OnBus(GObject*, GAsyncResult* result, gpointer self);
  static void OnPortalAppeared(GDBusConnection*, const char* name, const char* owner, gpointer self);
  static void OnPortalVanished(GDBusConnection*, const char* name, gpointer self);
  static void OnVersion(GObject* bus, GAsyncResult* result, gpointer asked);
  static void OnAsked(GObject* bus, GAsyncResult* result, gpointer asked);
  static void OnResponse(GDBusConnection* bus, const char* sender, const char* path, const char* interface,
                         const char* signal, GVariant* parameters, gpointer self);
  static void OnActivated(GDBusConnection* bus, const char* sender, const char* path, const char* interface,
                          const char* signal, GVariant* parameters, gpointer self);
  static void OnSessionClosed(GDBusConnection* bus, const char* sender, const char* path, const char* interface,
                              const char* signal, GVariant* parameters, gpointer self);

  const std::string id_, description_, trigger_;
  std::function<void()> activated_;
  std::function<void(bool)> holds_;
  Stage stage_ = Stage::kWaiting;
  // Cancels the calls under way when the object goes, and those to a
  // portal that has left when another appears.
  GCancellable* cancellable_;
  GDBusConnection* bus_ = nullptr;  // the process's session bus, never released
  guint watch_ = 0;                 // the watch on the portal's name
  std::string request_;             // the Request whose Response is awaited, if any
  std::string session_;             // the session's object path, once the portal made it
  guint response_subscription_ = 0;
  guint activated_subscription_ = 0;
  guint closed_subscription_ = 0;
};

}  // namespace lv::gtk
