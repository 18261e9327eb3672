// The tray icon as a StatusNotifierItem: an object on the D-Bus session bus
// that the desktop's tray host shows, for desktops without an XEmbed tray.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gio/gio.h>

#include <functional>
#include <memory>
#include <string>

namespace lv::gtk {

// One item under a bus name of its own, registered with the bus's
// StatusNotifierWatcher whenever one appears. Nothing waits for the bus: the
// connection, the name and the registration are asked for in the
// background, and `hosted` tells the tray when a watcher has taken the item
// and when it has gone, so that the XEmbed icon serves meanwhile. It has no
// menu of its own: a host asks for one with ContextMenu and the client opens
// it. Lives on the GUI thread; the bus's answers and the hosts' calls arrive
// through its main loop.
class StatusNotifierItem {
 public:
  // What a host asked for, as the tray callback's mouse message:
  // wm::LBUTTONDBLCLK to activate, wm::RBUTTONDOWN for the menu; with the
  // place on the screen the host gave.
  using Notify = std::function<void(unsigned mouse_message, int x, int y)>;
  using Hosted = std::function<void(bool hosted)>;

  // Starts connecting and returns at once; null when there is no session
  // bus to connect to. `hosted` runs with true once a watcher holds the
  // item, and with false when that watcher or the bus goes.
  static std::unique_ptr<StatusNotifierItem> Start(std::string title, GdkPixbuf* icon, Notify notify, Hosted hosted);
  // Leaves the bus: the object and the name go; no callback runs after that.
  ~StatusNotifierItem();
  StatusNotifierItem(const StatusNotifierItem&) = delete;
  StatusNotifierItem& operator=(const StatusNotifierItem&) = delete;

 private:
  // A registration with one watcher: its answer counts only while that
  // watcher is still the one on the bus.
  struct Registration {
    StatusNotifierItem* self;
    unsigned watcher;
  };

  StatusNotifierItem(std::string title, GdkPixbuf* icon, Notify notify, Hosted hosted);
  void SetHosted(bool hosted);
  GVariant* Property(const char* name) const;
  static void OnConnected(GObject*, GAsyncResult* result, gpointer self);
  static void OnNameRequested(GObject* bus, GAsyncResult* result, gpointer self);
  static void OnWatcherAppeared(GDBusConnection*, const char* name, const char* owner, gpointer self);
  static void OnWatcherVanished(GDBusConnection*, const char* name, gpointer self);
  static void OnRegistered(GObject* bus, GAsyncResult* result, gpointer registration);
  static void OnMethodCall(GDBusConnection*, const char* sender, const char* path, const char* interface,
                           const char* method, GVariant* parameters, GDBusMethodInvocation* invocation,
                           gpointer self);
  static GVariant* OnGetProperty(GDBusConnection*, const char* sender, const char* path, const char* interface,
                                 const char* property, GError** error, gpointer self);

  std::string title_;
  std::string name_;  // org.kde.StatusNotifierItem-<pid>-<n>
  GVariant* pixmaps_;  // IconPixmap, a(iiay)
  Notify notify_;
  Hosted hosted_;
  GCancellable* cancellable_;       // cancels the questions under way when the item goes
  GDBusConnection* bus_ = nullptr;  // a connection of the item's own, once made: closing it ends what the item holds
  guint object_ = 0;                // the exported object's registration
  guint watch_ = 0;                 // the watch on the watcher's name
  unsigned watcher_ = 0;            // counts the watchers that have appeared
  bool owns_name_ = false;
  bool hosted_now_ = false;
};

}  // namespace lv::gtk
