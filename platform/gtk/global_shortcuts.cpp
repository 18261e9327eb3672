#include "platform/gtk/global_shortcuts.h"

#include <gdk/gdk.h>

#include <atomic>
#include <cstdlib>
#include <utility>

#include "platform/gtk/gdk_keys.h"
#include "platform/gtk/session_bus.h"
#include "platform/winmsg.h"

namespace lv::gtk {
namespace {

constexpr char kPortal[] = "org.freedesktop.portal.Desktop";
constexpr char kPortalPath[] = "/org/freedesktop/portal/desktop";
constexpr char kShortcuts[] = "org.freedesktop.portal.GlobalShortcuts";
constexpr char kRequest[] = "org.freedesktop.portal.Request";
constexpr char kSession[] = "org.freedesktop.portal.Session";
std::string NewToken() {
  static std::atomic<unsigned> counter{0};
  return "lumioveyra" + std::to_string(++counter);
}

// Where the portal puts the Request of a call with `token`: known before the
// call, so that the answer cannot come before the subscription.
std::string RequestPath(GDBusConnection* bus, const std::string& token) {
  std::string sender = g_dbus_connection_get_unique_name(bus);
  if (!sender.empty() && sender[0] == ':') sender.erase(0, 1);
  for (char& c : sender) {
    if (c == '.') c = '_';
  }
  return std::string(kPortalPath) + "/request/" + sender + "/" + token;
}

GVariant* Options(const std::string& handle_token, const char* session_token = nullptr) {
  GVariantBuilder options;
  g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(handle_token.c_str()));
  if (session_token) {
    g_variant_builder_add(&options, "{sv}", "session_handle_token", g_variant_new_string(session_token));
  }
  return g_variant_builder_end(&options);
}

void CloseSession(GDBusConnection* bus, const std::string& session) {
  g_dbus_connection_call(bus, kPortal, session.c_str(), kSession, "Close", nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, -1,
                         nullptr, nullptr, nullptr);
}

// The session bus is connected once and kept: a connection whose last
// reference goes drops what it has not sent yet, a session's Close among
// it, and the next one would be another client to the portal. Its end (the
// bus going away) leaves the key to the X grab; GIO's default would end the
// program.
GDBusConnection* KeepBus(GDBusConnection* bus) {
  static GDBusConnection* kept = nullptr;
  if (!kept) {
    g_dbus_connection_set_exit_on_close(bus, FALSE);
    return kept = bus;
  }
  g_object_unref(bus);  // the same process-wide connection, referenced again
  return kept;
}

// Stops listening for a signal, if it was; on the thread that subscribed, a
// signal already queued is dropped, GDBus checks the subscription first.
void Unsubscribe(GDBusConnection* bus, guint& subscription) {
  if (subscription) g_dbus_connection_signal_unsubscribe(bus, std::exchange(subscription, 0u));
}

// A string or object-path entry of a vardict.
std::string LookupPath(GVariant* dict, const char* key) {
  std::string out;
  if (GVariant* value = g_variant_lookup_value(dict, key, nullptr)) {
    if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING) || g_variant_is_of_type(value, G_VARIANT_TYPE_OBJECT_PATH)) {
      const char* s = g_variant_get_string(value, nullptr);
      if (g_variant_is_object_path(s)) out = s;
    }
    g_variant_unref(value);
  }
  return out;
}

// Whether BindShortcuts' results hold `id`: the user may have turned it down.
bool Holds(GVariant* results, const std::string& id) {
  GVariant* shortcuts = g_variant_lookup_value(results, "shortcuts", G_VARIANT_TYPE("a(sa{sv})"));
  if (!shortcuts) return true;  // a portal that does not list them bound what it was given
  bool found = false;
  GVariantIter iter;
  g_variant_iter_init(&iter, shortcuts);
  const char* bound = nullptr;
  GVariant* properties = nullptr;
  while (!found && g_variant_iter_next(&iter, "(&s@a{sv})", &bound, &properties)) {
    found = id == bound;
    g_variant_unref(properties);
  }
  g_variant_unref(shortcuts);
  return found;
}

}  // namespace

bool IsWaylandSession() {
  const char* display = std::getenv("WAYLAND_DISPLAY");
  const char* type = std::getenv("XDG_SESSION_TYPE");
  return (display && *display) || (type && std::string(type) == "wayland");
}

std::string PortalTrigger(unsigned modifiers, unsigned vk) {
  const guint keyval = KeyvalFromVirtualKey(vk);
  const char* name = keyval == GDK_KEY_VoidSymbol ? nullptr : gdk_keyval_name(keyval);
  if (!name) return "";
  std::string out;
  if (modifiers & mod::CONTROL) out += "CTRL+";
  if (modifiers & mod::ALT) out += "ALT+";
  if (modifiers & mod::SHIFT) out += "SHIFT+";
  return out + name;
}

std::unique_ptr<PortalShortcut> PortalShortcut::Bind(std::string id, std::string description, std::string trigger,
                                                     std::function<void()> activated,
                                                     std::function<void(bool)> holds) {
  if (trigger.empty()) return nullptr;
  std::unique_ptr<PortalShortcut> out(new PortalShortcut(std::move(id), std::move(description), std::move(trigger),
                                                         std::move(activated), std::move(holds)));
  g_bus_get(G_BUS_TYPE_SESSION, out->cancellable_, OnBus, out.get());
  return out;
}

PortalShortcut::PortalShortcut(std::string id, std::string description, std::string trigger,
                               std::function<void()> activated, std::function<void(bool)> holds)
    : id_(std::move(id)),
      description_(std::move(description)),
      trigger_(std::move(trigger)),
      activated_(std::move(activated)),
      holds_(std::move(holds)),
      cancellable_(g_cancellable_new()) {}

PortalShortcut::~PortalShortcut() {
  g_cancellable_cancel(cancellable_);
  g_object_unref(cancellable_);
  if (!bus_) return;  // still connecting, which the cancel ended
  g_bus_unwatch_name(watch_);
  if (!request_.empty()) {
    // Withdraw the question, so no dialog stays up for a key no longer wanted.
    g_dbus_connection_call(bus_, kPortal, request_.c_str(), kRequest, "Close", nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE,
                           -1, nullptr, nullptr, nullptr);
  }
  EndSession(true);
}

void PortalShortcut::OnBus(GObject*, GAsyncResult* result, gpointer data) {
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_finish(result, &error);
  if (!bus) {
    EndedByCancel(error);  // gone, or no bus to be had: the X grab keeps the key either way
    return;
  }
  auto* self = static_cast<PortalShortcut*>(data);
  self->bus_ = KeepBus(bus);
  // Binds with the portal there now (started if need be) and with every one
  // that appears later; the name going, the connection's end included,
  // ends what the portal held.
  self->watch_ = g_bus_watch_name_on_connection(self->bus_, kPortal, G_BUS_NAME_WATCHER_FLAGS_AUTO_START,
                                                OnPortalAppeared, OnPortalVanished, self, nullptr);
}

void PortalShortcut::OnPortalAppeared(GDBusConnection*, const char*, const char*, gpointer self) {
  static_cast<PortalShortcut*>(self)->Start();
}

void PortalShortcut::OnPortalVanished(GDBusConnection*, const char*, gpointer self) {
  static_cast<PortalShortcut*>(self)->GiveUp(false);  // its sessions went with it
}

void PortalShortcut::Start() {
  // What was asked of a portal that has left is of no interest any more.
  g_cancellable_cancel(cancellable_);
  g_object_unref(cancellable_);
  cancellable_ = g_cancellable_new();
  // Whether the portal offers GlobalShortcuts at all: its version property.
  stage_ = Stage::kAskingVersion;
  g_dbus_connection_call(bus_, kPortal, kPortalPath, "org.freedesktop.DBus.Properties", "Get",
                         g_variant_new("(ss)", kShortcuts, "version"), G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE,
                         -1, cancellable_, OnVersion, new Asked{this, stage_});
}

void PortalShortcut::OnVersion(GObject* bus, GAsyncResult* result, gpointer data) {
  const Asked asked = TakeAsked(data);
  GVariant* reply = ReplyTo(asked, bus, result);
  if (!reply) return;
  PortalShortcut* self = asked.self;
  GVariant* version = nullptr;
  g_variant_get(reply, "(v)", &version);
  const bool offered = g_variant_is_of_type(version, G_VARIANT_TYPE_UINT32) && g_variant_get_uint32(version) >= 1;
  g_variant_unref(version);
  g_variant_unref(reply);
  if (!offered) {
    self->GiveUp();
    return;
  }
  // One subscription for every Request, made before the first call: an
  // answer may come as soon as its call is made.
  self->response_subscription_ = g_dbus_connection_signal_subscribe(
      self->bus_, kPortal, kRequest, "Response", nullptr, nullptr, G_DBUS_SIGNAL_FLAGS_NONE, OnResponse, self, nullptr);
  self->stage_ = Stage::kCreatingSession;
  const std::string token = NewToken(), session_token = NewToken();
  self->Ask("CreateSession", token, g_variant_new("(@a{sv})", Options(token, session_token.c_str())));
}

void PortalShortcut::Ask(const char* method, const std::string& token, GVariant* parameters) {
  request_ = RequestPath(bus_, token);
  g_dbus_connection_call(bus_, kPortal, kPortalPath, kShortcuts, method, parameters, G_VARIANT_TYPE("(o)"),
                         G_DBUS_CALL_FLAGS_NONE, -1, cancellable_, OnAsked, new Asked{this, stage_});
}

PortalShortcut::Asked PortalShortcut::TakeAsked(gpointer data) {
  std::unique_ptr<Asked> asked(static_cast<Asked*>(data));
  return *asked;
}

GVariant* PortalShortcut::ReplyTo(const Asked& asked, GObject* bus, GAsyncResult* result) {
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error);
  if (!reply) {
    if (!EndedByCancel(error) && asked.self->stage_ == asked.stage) asked.self->GiveUp();
    return nullptr;
  }
  if (asked.self->stage_ != asked.stage) {  // the portal's answer came first: the question has moved on
    g_variant_unref(reply);
    return nullptr;
  }
  return reply;
}

void PortalShortcut::OnAsked(GObject* bus, GAsyncResult* result, gpointer data) {
  const Asked asked = TakeAsked(data);
  GVariant* reply = ReplyTo(asked, bus, result);
  if (!reply) return;
  // A portal older than handle_token puts the Request elsewhere.
  if (!asked.self->request_.empty()) {
    const char* path = nullptr;
    g_variant_get(reply, "(&o)", &path);
    asked.self->request_ = path;
  }
  g_variant_unref(reply);
}

void PortalShortcut::OnResponse(GDBusConnection*, const char*, const char* path, const char*, const char*,
                                GVariant* parameters, gpointer data) {
  auto* self = static_cast<PortalShortcut*>(data);
  if (self->request_ != path || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ua{sv})"))) return;
  self->request_.clear();  // a Request answers once
  guint32 code = 0;
  GVariant* results = nullptr;
  g_variant_get(parameters, "(u@a{sv})", &code, &results);
  self->Answered(code, results);
  g_variant_unref(results);
}

void PortalShortcut::Answered(guint32 code, GVariant* results) {
  if (code != 0) {  // the user or the portal said no
    GiveUp();
  } else if (stage_ == Stage::kCreatingSession) {
    session_ = LookupPath(results, "session_handle");
    if (session_.empty()) {
      GiveUp();
    } else {
      closed_subscription_ =
          g_dbus_connection_signal_subscribe(bus_, kPortal, kSession, "Closed", session_.c_str(), nullptr,
                                             G_DBUS_SIGNAL_FLAGS_NONE, OnSessionClosed, this, nullptr);
      BindInSession();
    }
  } else if (stage_ == Stage::kBinding) {
    if (!Holds(results, id_)) {
      GiveUp();
    } else {
      stage_ = Stage::kBound;
      Unsubscribe(bus_, response_subscription_);  // nothing more to ask
      holds_(true);
    }
  }
}

void PortalShortcut::BindInSession() {
  // Subscribed before binding: a shortcut may fire as soon as it is bound.
  // On the default context: activations arrive with the GUI's other events.
  activated_subscription_ =
      g_dbus_connection_signal_subscribe(bus_, kPortal, kShortcuts, "Activated", kPortalPath, nullptr,
                                         G_DBUS_SIGNAL_FLAGS_NONE, OnActivated, this, nullptr);
  GVariantBuilder properties;
  g_variant_builder_init(&properties, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&properties, "{sv}", "description", g_variant_new_string(description_.c_str()));
  g_variant_builder_add(&properties, "{sv}", "preferred_trigger", g_variant_new_string(trigger_.c_str()));
  GVariantBuilder shortcuts;
  g_variant_builder_init(&shortcuts, G_VARIANT_TYPE("a(sa{sv})"));
  g_variant_builder_add(&shortcuts, "(s@a{sv})", id_.c_str(), g_variant_builder_end(&properties));
  stage_ = Stage::kBinding;
  const std::string token = NewToken();
  Ask("BindShortcuts", token,
      g_variant_new("(o@a(sa{sv})s@a{sv})", session_.c_str(), g_variant_builder_end(&shortcuts), "", Options(token)));
}

void PortalShortcut::GiveUp(bool close_session) {
  const bool held = stage_ == Stage::kBound;
  stage_ = Stage::kWaiting;
  EndSession(close_session);
  if (held) holds_(false);
}

void PortalShortcut::EndSession(bool close_session) {
  request_.clear();
  Unsubscribe(bus_, response_subscription_);
  Unsubscribe(bus_, activated_subscription_);
  Unsubscribe(bus_, closed_subscription_);
  if (!session_.empty() && close_session) CloseSession(bus_, session_);
  session_.clear();
}

// The portal ended the session (the user took the key back, say): it is not
// asked again until a portal appears anew.
void PortalShortcut::OnSessionClosed(GDBusConnection*, const char*, const char*, const char*, const char*, GVariant*,
                                     gpointer self) {
  static_cast<PortalShortcut*>(self)->GiveUp(false);
}

void PortalShortcut::OnActivated(GDBusConnection*, const char*, const char*, const char*, const char*,
                                 GVariant* parameters, gpointer data) {
  auto* self = static_cast<PortalShortcut*>(data);
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(osta{sv})"))) return;
  const char* session = nullptr;
  const char* id = nullptr;
  g_variant_get_child(parameters, 0, "&o", &session);
  g_variant_get_child(parameters, 1, "&s", &id);
  if (self->session_ == session && self->id_ == id) self->activated_();
}

}  // namespace lv::gtk
