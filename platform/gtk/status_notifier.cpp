// The StatusNotifierItem protocol over GDBus: the item's object, its name and
// its registration with the watcher.
#include "platform/gtk/status_notifier.h"

#include <unistd.h>

#include <cstddef>
#include <utility>
#include <vector>

#include "platform/gtk/session_bus.h"
#include "platform/winmsg.h"

namespace lv::gtk {
namespace {

constexpr char kBusName[] = "org.freedesktop.DBus";
constexpr char kBusPath[] = "/org/freedesktop/DBus";
constexpr char kWatcherName[] = "org.kde.StatusNotifierWatcher";
constexpr char kWatcherPath[] = "/StatusNotifierWatcher";
constexpr char kItemInterface[] = "org.kde.StatusNotifierItem";
constexpr char kItemPath[] = "/StatusNotifierItem";
constexpr char kItemId[] = "lumioveyra";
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

std::unique_ptr<StatusNotifierItem> StatusNotifierItem::Start(std::string title, GdkPixbuf* icon, Notify notify,
                                                              Hosted hosted) {
  const std::string address = SessionBusAddress();
  if (address.empty() || !ItemInterfaceInfo()) return nullptr;
  std::unique_ptr<StatusNotifierItem> item(
      new StatusNotifierItem(std::move(title), icon, std::move(notify), std::move(hosted)));
  g_dbus_connection_new_for_address(address.c_str(),
                                    static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                                      G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                                    nullptr, item->cancellable_, OnConnected, item.get());
  return item;
}

StatusNotifierItem::StatusNotifierItem(std::string title, GdkPixbuf* icon, Notify notify, Hosted hosted)
    : title_(std::move(title)),
      pixmaps_(PixmapsOf(icon)),
      notify_(std::move(notify)),
      hosted_(std::move(hosted)),
      cancellable_(g_cancellable_new()) {
  static unsigned count = 0;
  name_ = "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-" + std::to_string(++count);
}

StatusNotifierItem::~StatusNotifierItem() {
  g_cancellable_cancel(cancellable_);
  g_object_unref(cancellable_);
  if (bus_) {
    if (watch_) g_bus_unwatch_name(watch_);
    if (object_) g_dbus_connection_unregister_object(bus_, object_);
    if (owns_name_ && !g_dbus_connection_is_closed(bus_)) {
      g_dbus_connection_call(bus_, kBusName, kBusPath, kBusName, "ReleaseName", g_variant_new("(s)", name_.c_str()),
                             nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, nullptr, nullptr, nullptr);
    }
    // Queued messages go out before the connection closes; closing alone
    // would also release the name.
    g_dbus_connection_close(bus_, nullptr, nullptr, nullptr);
    g_object_unref(bus_);
  }
  g_variant_unref(pixmaps_);
}

void StatusNotifierItem::OnConnected(GObject*, GAsyncResult* result, gpointer data) {
  GError* error = nullptr;
  GDBusConnection* bus = g_dbus_connection_new_for_address_finish(result, &error);
  if (!bus) {
    EndedByCancel(error);  // gone, or no bus to be had: the XEmbed icon stays either way
    return;
  }
  auto* self = static_cast<StatusNotifierItem*>(data);
  self->bus_ = bus;
  // A connection of our own: its end (the bus going away) must not end the
  // program, which is what GIO's shared session connection does.
  g_dbus_connection_set_exit_on_close(bus, FALSE);
  static const GDBusInterfaceVTable vtable = {OnMethodCall, OnGetProperty, nullptr, {}};
  // The object first: a host calls it as soon as the item is registered.
  self->object_ = g_dbus_connection_register_object(bus, kItemPath, ItemInterfaceInfo(), &vtable, self, nullptr, nullptr);
  if (!self->object_) return;
  constexpr guint32 kDoNotQueue = 4;
  g_dbus_connection_call(bus, kBusName, kBusPath, kBusName, "RequestName",
                         g_variant_new("(su)", self->name_.c_str(), kDoNotQueue), G_VARIANT_TYPE("(u)"),
                         G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, self->cancellable_, OnNameRequested, self);
}

void StatusNotifierItem::OnNameRequested(GObject* bus, GAsyncResult* result, gpointer data) {
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error);
  if (!reply) {
    EndedByCancel(error);
    return;
  }
  auto* self = static_cast<StatusNotifierItem*>(data);
  constexpr guint32 kPrimaryOwner = 1;
  guint32 answer = 0;
  g_variant_get(reply, "(u)", &answer);
  g_variant_unref(reply);
  self->owns_name_ = answer == kPrimaryOwner;
  if (!self->owns_name_) return;
  // Registers with every watcher that appears, the one there now included: a
  // tray host may start after the client, and a restarted one forgets its items.
  self->watch_ = g_bus_watch_name_on_connection(self->bus_, kWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                                OnWatcherAppeared, OnWatcherVanished, self, nullptr);
}

void StatusNotifierItem::OnWatcherAppeared(GDBusConnection* bus, const char*, const char* owner, gpointer data) {
  auto* self = static_cast<StatusNotifierItem*>(data);
  g_dbus_connection_call(bus, owner, kWatcherPath, kWatcherName, "RegisterStatusNotifierItem",
                         g_variant_new("(s)", self->name_.c_str()), nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, -1,
                         self->cancellable_, OnRegistered, new Registration{self, ++self->watcher_});
}

// Also when the connection ends: the watch reports the name gone then.
void StatusNotifierItem::OnWatcherVanished(GDBusConnection*, const char*, gpointer data) {
  auto* self = static_cast<StatusNotifierItem*>(data);
  ++self->watcher_;  // an answer of the watcher that went no longer counts
  self->SetHosted(false);
}

void StatusNotifierItem::OnRegistered(GObject* bus, GAsyncResult* result, gpointer data) {
  const Registration registration = *static_cast<Registration*>(data);
  delete static_cast<Registration*>(data);
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error);
  if (!reply) {
    EndedByCancel(error);  // a watcher that refused leaves the icon to the XEmbed tray
    return;
  }
  g_variant_unref(reply);
  if (registration.self->watcher_ == registration.watcher) registration.self->SetHosted(true);
}

void StatusNotifierItem::SetHosted(bool hosted) {
  if (hosted_now_ == hosted) return;
  hosted_now_ = hosted;
  hosted_(hosted);
}

void StatusNotifierItem::OnMethodCall(GDBusConnection*, const char*, const char*, const char*, const char* method,
                                      GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self) {
  auto* item = static_cast<StatusNotifierItem*>(self);
  const std::string name = method;
  // Replies first: the client's answer (a menu, a raised window) may take a while.
  g_dbus_method_invocation_return_value(invocation, nullptr);
  // Both carry the place on the screen where the host was clicked.
  int x = 0, y = 0;
  if (name == "Activate") {
    g_variant_get(parameters, "(ii)", &x, &y);
    item->notify_(wm::LBUTTONDBLCLK, x, y);
  } else if (name == "ContextMenu") {
    g_variant_get(parameters, "(ii)", &x, &y);
    item->notify_(wm::RBUTTONDOWN, x, y);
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
