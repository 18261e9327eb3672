// The StatusNotifierItem protocol over GDBus: the item's object, its name and
// its registration with the watcher.
#include "platform/gtk/status_notifier.h"

#include <glib/gstdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/winmsg.h"

namespace lv::gtk {
namespace {

constexpr char kWatcherName[] = "org.kde.StatusNotifierWatcher";
constexpr char kWatcherPath[] = "/StatusNotifierWatcher";
constexpr char kItemInterface[] = "org.kde.StatusNotifierItem";
constexpr char kItemPath[] = "/StatusNotifierItem";
constexpr char kItemId[] = "lumioveyra";
// Answers from a local bus come in microseconds; a bus that has hung must not
// hold up the window that asked for the icon for longer than this.
constexpr int kBusTimeoutMs = 500;
// Hosts pick the image nearest their panel's size: a large one to scale down
// and a small one for ordinary panels.
constexpr int kPixmapSizes[] = {256, 32};

// No Menu property: without one, hosts call ContextMenu and the client opens
// its own menu.
constexpr char kItemXml[] = R"xml(<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus"><arg name="status" type="s"/></signal>
  </interface>
</node>)xml";

GDBusInterfaceInfo* ItemInterfaceInfo() {
  static GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kItemXml, nullptr);  // kept for the process
  return node ? g_dbus_node_info_lookup_interface(node, kItemInterface) : nullptr;
}

// The session bus's address without starting a bus: the environment's, else
// the per-user socket of a systemd session. Empty when there is none.
std::string SessionBusAddress() {
  if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) return address;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime) return {};
  const std::string socket = std::string(runtime) + "/bus";
  GStatBuf st;
  if (g_stat(socket.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) return {};
  gchar* escaped = g_dbus_address_escape_value(socket.c_str());
  std::string address = std::string("unix:path=") + escaped;
  g_free(escaped);
  return address;
}

// The bus daemon's answer to one call, or null (the error is dropped: every
// failure here means "no item" or "nothing more to do").
GVariant* CallBus(GDBusConnection* bus, const char* method, GVariant* parameters, const char* reply_type) {
  return g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                     method, parameters, G_VARIANT_TYPE(reply_type), G_DBUS_CALL_FLAGS_NO_AUTO_START,
                                     kBusTimeoutMs, nullptr, nullptr);
}

// One image of IconPixmap: ARGB32 in network byte order, row after row.
GVariant* PixmapOf(GdkPixbuf* icon, int size) {
  GdkPixbuf* scaled = gdk_pixbuf_get_width(icon) == size && gdk_pixbuf_get_height(icon) == size
                          ? GDK_PIXBUF(g_object_ref(icon))
                          : gdk_pixbuf_scale_simple(icon, size, size, GDK_INTERP_BILINEAR);
  if (!scaled) return nullptr;
  const int channels = gdk_pixbuf_get_n_channels(scaled);
  const bool alpha = gdk_pixbuf_get_has_alpha(scaled);
  const int stride = gdk_pixbuf_get_rowstride(scaled);
  const guchar* pixels = gdk_pixbuf_read_pixels(scaled);
  std::vector<guchar> argb;
  argb.reserve(static_cast<size_t>(size) * size * 4);
  for (int y = 0; y < size; ++y) {
    const guchar* p = pixels + static_cast<ptrdiff_t>(y) * stride;
    for (int x = 0; x < size; ++x, p += channels) {
      argb.insert(argb.end(), {alpha ? p[3] : guchar{255}, p[0], p[1], p[2]});
    }
  }
  g_object_unref(scaled);
  GVariant* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, argb.data(), argb.size(), 1);
  return g_variant_new("(ii@ay)", size, size, bytes);
}

GVariant* PixmapsOf(GdkPixbuf* icon) {
  GVariantBuilder images;
  g_variant_builder_init(&images, G_VARIANT_TYPE("a(iiay)"));
  if (icon && gdk_pixbuf_get_colorspace(icon) == GDK_COLORSPACE_RGB && gdk_pixbuf_get_bits_per_sample(icon) == 8) {
    for (int size : kPixmapSizes) {
      if (GVariant* image = PixmapOf(icon, size)) g_variant_builder_add_value(&images, image);
    }
  }
  return g_variant_ref_sink(g_variant_builder_end(&images));
}

}  // namespace

std::unique_ptr<StatusNotifierItem> StatusNotifierItem::Create(const std::string& title, GdkPixbuf* icon,
                                                               Notify notify) {
  const std::string address = SessionBusAddress();
  if (address.empty() || !ItemInterfaceInfo()) return nullptr;
  GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
      address.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, nullptr);
  if (!bus) return nullptr;
  // A connection of our own: its end (the bus going away) must not end the
  // program, which is what GIO's shared session connection does.
  g_dbus_connection_set_exit_on_close(bus, FALSE);
  bool watched = false;
  if (GVariant* reply = CallBus(bus, "NameHasOwner", g_variant_new("(s)", kWatcherName), "(b)")) {
    g_variant_get(reply, "(b)", &watched);
    g_variant_unref(reply);
  }
  if (!watched) {
    g_dbus_connection_close_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
    return nullptr;
  }
  std::unique_ptr<StatusNotifierItem> item(new StatusNotifierItem(bus, title, icon, std::move(notify)));
  if (!item->Publish()) return nullptr;
  return item;
}

StatusNotifierItem::StatusNotifierItem(GDBusConnection* bus, std::string title, GdkPixbuf* icon, Notify notify)
    : bus_(bus), title_(std::move(title)), pixmaps_(PixmapsOf(icon)), notify_(std::move(notify)) {
  static unsigned count = 0;
  name_ = "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-" + std::to_string(++count);
}

bool StatusNotifierItem::Publish() {
  static const GDBusInterfaceVTable vtable = {OnMethodCall, OnGetProperty, nullptr, {}};
  // The object first: a host calls it as soon as the name is registered.
  object_ = g_dbus_connection_register_object(bus_, kItemPath, ItemInterfaceInfo(), &vtable, this, nullptr, nullptr);
  if (!object_) return false;
  constexpr guint32 kDoNotQueue = 4, kPrimaryOwner = 1;
  guint32 result = 0;
  if (GVariant* reply = CallBus(bus_, "RequestName", g_variant_new("(su)", name_.c_str(), kDoNotQueue), "(u)")) {
    g_variant_get(reply, "(u)", &result);
    g_variant_unref(reply);
  }
  owns_name_ = result == kPrimaryOwner;
  if (!owns_name_) return false;
  // Registers now (the watcher is there) and whenever a watcher starts anew:
  // a restarted tray host forgets its items.
  watch_ = g_bus_watch_name_on_connection(bus_, kWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE, OnWatcherAppeared,
                                          nullptr, this, nullptr);
  return true;
}

StatusNotifierItem::~StatusNotifierItem() {
  if (watch_) g_bus_unwatch_name(watch_);
  if (object_) g_dbus_connection_unregister_object(bus_, object_);
  if (owns_name_ && !g_dbus_connection_is_closed(bus_)) {
    g_dbus_connection_call(bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                           "ReleaseName", g_variant_new("(s)", name_.c_str()), nullptr,
                           G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, nullptr, nullptr, nullptr);
  }
  // Queued messages go out before the connection closes; closing alone
  // would also release the name.
  g_dbus_connection_close(bus_, nullptr, nullptr, nullptr);
  g_object_unref(bus_);
  g_variant_unref(pixmaps_);
}

void StatusNotifierItem::OnWatcherAppeared(GDBusConnection* bus, const char*, const char* owner, gpointer self) {
  auto* item = static_cast<StatusNotifierItem*>(self);
  g_dbus_connection_call(bus, owner, kWatcherPath, kWatcherName, "RegisterStatusNotifierItem",
                         g_variant_new("(s)", item->name_.c_str()), nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, -1,
                         nullptr, nullptr, nullptr);
}

void StatusNotifierItem::OnMethodCall(GDBusConnection*, const char*, const char*, const char*, const char* method,
                                      GVariant*, GDBusMethodInvocation* invocation, gpointer self) {
  auto* item = static_cast<StatusNotifierItem*>(self);
  const std::string name = method;
  // Replies first: the client's answer (a menu, a raised window) may take a while.
  g_dbus_method_invocation_return_value(invocation, nullptr);
  if (name == "Activate") {
    item->notify_(wm::LBUTTONDBLCLK);
  } else if (name == "ContextMenu") {
    item->notify_(wm::RBUTTONDOWN);
  }
  // SecondaryActivate and Scroll mean nothing to the client.
}

GVariant* StatusNotifierItem::OnGetProperty(GDBusConnection*, const char*, const char*, const char*,
                                            const char* property, GError** error, gpointer self) {
  GVariant* value = static_cast<const StatusNotifierItem*>(self)->Property(property);
  if (!value) g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "No property %s", property);
  return value;
}

GVariant* StatusNotifierItem::Property(const char* name) const {
  const std::string p = name;
  if (p == "Category") return g_variant_new_string("ApplicationStatus");
  if (p == "Id") return g_variant_new_string(kItemId);
  if (p == "Title") return g_variant_new_string(title_.c_str());
  if (p == "Status") return g_variant_new_string("Active");
  if (p == "IconName") return g_variant_new_string("");
  if (p == "IconPixmap") return g_variant_ref(pixmaps_);
  // The icon itself stands beside the tip: the tip needs no image of its own.
  if (p == "ToolTip") return g_variant_new("(sa(iiay)ss)", "", nullptr, title_.c_str(), "");
  if (p == "ItemIsMenu") return g_variant_new_boolean(FALSE);
  return nullptr;
}

}  // namespace lv::gtk
