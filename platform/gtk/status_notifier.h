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
// StatusNotifierWatcher (again whenever a watcher appears anew). It has no
// menu of its own: a host asks for one with ContextMenu and the client opens
// it. Lives on the GUI thread; the hosts' calls arrive through its main loop.
class StatusNotifierItem {
 public:
  // What a host asked for, as the tray callback's mouse message:
  // wm::LBUTTONDBLCLK to activate, wm::RBUTTONDOWN for the menu.
  using Notify = std::function<void(unsigned mouse_message)>;

  // A registered item; null when the session bus has no watcher, or there is
  // no session bus at all. The name check blocks for a moment at most.
  static std::unique_ptr<StatusNotifierItem> Create(const std::string& title, GdkPixbuf* icon, Notify notify);
  // Leaves the bus: the object and the name go.
  ~StatusNotifierItem();
  StatusNotifierItem(const StatusNotifierItem&) = delete;
  StatusNotifierItem& operator=(const StatusNotifierItem&) = delete;

 private:
  StatusNotifierItem(GDBusConnection* bus, std::string title, GdkPixbuf* icon, Notify notify);
  bool Publish();
  GVariant* Property(const char* name) const;
  static void OnMethodCall(GDBusConnection*, const char* sender, const char* path, const char* interface,
                           const char* method, GVariant* parameters, GDBusMethodInvocation* invocation,
                           gpointer self);
  static GVariant* OnGetProperty(GDBusConnection*, const char* sender, const char* path, const char* interface,
                                 const char* property, GError** error, gpointer self);
  static void OnWatcherAppeared(GDBusConnection*, const char* name, const char* owner, gpointer self);

  GDBusConnection* bus_;  // a connection of the item's own: closing it ends everything the item holds
  std::string title_;
  std::string name_;      // org.kde.StatusNotifierItem-<pid>-<n>
  GVariant* pixmaps_;     // IconPixmap, a(iiay)
  Notify notify_;
  guint object_ = 0;      // the exported object's registration
  guint watch_ = 0;       // the watch on the watcher's name
  bool owns_name_ = false;
};

}  // namespace lv::gtk
