#include "platform/gtk/global_shortcuts.h"

#include <gdk/gdk.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <utility>

#include "platform/gtk/gdk_keys.h"
#include "platform/winmsg.h"

namespace lv::gtk {
namespace {

constexpr char kPortal[] = "org.freedesktop.portal.Desktop";
constexpr char kPortalPath[] = "/org/freedesktop/portal/desktop";
constexpr char kShortcuts[] = "org.freedesktop.portal.GlobalShortcuts";
constexpr char kRequest[] = "org.freedesktop.portal.Request";
constexpr char kSession[] = "org.freedesktop.portal.Session";
// How long a call or an answer of the portal may take. The caller waits for
// it with the GUI stopped, so the portal gets little time: after it the key
// goes to the X grab.
constexpr int kAnswerMs = 3000;

// The portal's Response signals seen while waiting, by Request path.
struct Responses {
  std::map<std::string, std::pair<guint32, GVariant*>> by_path;
  ~Responses() {
    for (auto& [path, response] : by_path) g_variant_unref(response.second);
  }
};

void OnResponse(GDBusConnection*, const char*, const char* path, const char*, const char*, GVariant* parameters,
                gpointer data) {
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ua{sv})"))) return;
  auto& responses = static_cast<Responses*>(data)->by_path;
  guint32 code = 0;
  GVariant* results = nullptr;
  g_variant_get(parameters, "(u@a{sv})", &code, &results);
  auto [it, added] = responses.emplace(path, std::make_pair(code, results));
  if (!added) g_variant_unref(results);  // a Request answers once
}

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

// Calls a GlobalShortcuts method that answers through a Request and waits
// for its Response. The results on success (response 0), else null. Only the
// Response is dispatched while waiting, from a context of its own: nothing
// else of the client runs in the middle of RegisterHotKey.
GVariant* Request(GDBusConnection* bus, const char* method, const std::string& token, GVariant* parameters) {
  GMainContext* context = g_main_context_new();
  Responses responses;
  g_main_context_push_thread_default(context);
  const guint subscription = g_dbus_connection_signal_subscribe(bus, kPortal, kRequest, "Response", nullptr, nullptr,
                                                                G_DBUS_SIGNAL_FLAGS_NONE, OnResponse, &responses,
                                                                nullptr);
  g_main_context_pop_thread_default(context);

  std::string path = RequestPath(bus, token);
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(bus, kPortal, kPortalPath, kShortcuts, method, parameters,
                                                G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, kAnswerMs, nullptr,
                                                &error);
  GVariant* results = nullptr;
  if (reply) {
    const char* returned = nullptr;
    g_variant_get(reply, "(&o)", &returned);
    path = returned;  // a portal older than handle_token puts the Request elsewhere
    bool timed_out = false;
    GSource* timeout = g_timeout_source_new(kAnswerMs);
    g_source_set_callback(
        timeout,
        [](gpointer flag) {
          *static_cast<bool*>(flag) = true;
          return G_SOURCE_REMOVE;
        },
        &timed_out, nullptr);
    g_source_attach(timeout, context);
    while (!timed_out && !responses.by_path.count(path)) g_main_context_iteration(context, TRUE);
    g_source_destroy(timeout);
    g_source_unref(timeout);
    auto it = responses.by_path.find(path);
    if (it == responses.by_path.end()) {
      // Too late is no: withdraw the question, so no dialog stays up.
      g_dbus_connection_call(bus, kPortal, path.c_str(), kRequest, "Close", nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE,
                             -1, nullptr, nullptr, nullptr);
    } else if (it->second.first == 0) {
      results = g_variant_ref(it->second.second);
    }
    g_variant_unref(reply);
  } else {
    g_error_free(error);
  }
  g_dbus_connection_signal_unsubscribe(bus, subscription);
  while (g_main_context_iteration(context, FALSE)) {
  }
  g_main_context_unref(context);
  return results;
}

void CloseSession(GDBusConnection* bus, const std::string& session) {
  g_dbus_connection_call(bus, kPortal, session.c_str(), kSession, "Close", nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, -1,
                         nullptr, nullptr, nullptr);
}

// The session bus, connected once and kept: a connection whose last
// reference goes drops what it has not sent yet, a session's Close among
// it, and the next one would be another client to the portal.
GDBusConnection* SessionBus() {
  static GDBusConnection* const bus = [] {
    GError* error = nullptr;
    GDBusConnection* connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!connection) g_error_free(error);
    return connection;
  }();
  return bus;
}

// Whether the portal offers GlobalShortcuts at all: its version property.
bool OffersShortcuts(GDBusConnection* bus) {
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(bus, kPortal, kPortalPath, "org.freedesktop.DBus.Properties", "Get",
                                                g_variant_new("(ss)", kShortcuts, "version"), G_VARIANT_TYPE("(v)"),
                                                G_DBUS_CALL_FLAGS_NONE, kAnswerMs, nullptr, &error);
  if (!reply) {
    g_error_free(error);
    return false;
  }
  GVariant* version = nullptr;
  g_variant_get(reply, "(v)", &version);
  const bool offered = g_variant_is_of_type(version, G_VARIANT_TYPE_UINT32) && g_variant_get_uint32(version) >= 1;
  g_variant_unref(version);
  g_variant_unref(reply);
  return offered;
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

std::unique_ptr<PortalShortcut> PortalShortcut::Bind(const std::string& id, const std::string& description,
                                                     const std::string& trigger, std::function<void()> activated) {
  GDBusConnection* bus = trigger.empty() ? nullptr : SessionBus();
  std::unique_ptr<PortalShortcut> out;
  if (bus && OffersShortcuts(bus)) {
    const std::string token = NewToken(), session_token = NewToken();
    std::string session;
    if (GVariant* created = Request(bus, "CreateSession", token,
                                    g_variant_new("(@a{sv})", Options(token, session_token.c_str())))) {
      session = LookupPath(created, "session_handle");
      g_variant_unref(created);
    }
    if (!session.empty()) {
      // Subscribed before binding: a shortcut may fire as soon as it is bound.
      out.reset(new PortalShortcut(bus, session, id, std::move(activated)));
      GVariantBuilder properties;
      g_variant_builder_init(&properties, G_VARIANT_TYPE_VARDICT);
      g_variant_builder_add(&properties, "{sv}", "description", g_variant_new_string(description.c_str()));
      g_variant_builder_add(&properties, "{sv}", "preferred_trigger", g_variant_new_string(trigger.c_str()));
      GVariantBuilder shortcuts;
      g_variant_builder_init(&shortcuts, G_VARIANT_TYPE("a(sa{sv})"));
      g_variant_builder_add(&shortcuts, "(s@a{sv})", id.c_str(), g_variant_builder_end(&properties));
      const std::string bind_token = NewToken();
      GVariant* bound = Request(bus, "BindShortcuts", bind_token,
                                g_variant_new("(o@a(sa{sv})s@a{sv})", session.c_str(), g_variant_builder_end(&shortcuts),
                                              "", Options(bind_token)));
      if (!bound || !Holds(bound, id)) out.reset();  // closes the session
      if (bound) g_variant_unref(bound);
    }
  }
  return out;
}

PortalShortcut::PortalShortcut(GDBusConnection* bus, std::string session, std::string id,
                               std::function<void()> activated)
    : bus_(bus),
      session_(std::move(session)),
      id_(std::move(id)),
      activated_(std::move(activated)) {
  // On the default context: activations arrive with the GUI's other events.
  subscription_ = g_dbus_connection_signal_subscribe(bus_, kPortal, kShortcuts, "Activated", kPortalPath, nullptr,
                                                     G_DBUS_SIGNAL_FLAGS_NONE, OnActivated, this, nullptr);
}

PortalShortcut::~PortalShortcut() {
  // A signal already queued is dropped: GDBus checks the subscription before
  // it calls back.
  g_dbus_connection_signal_unsubscribe(bus_, subscription_);
  CloseSession(bus_, session_);
}

void PortalShortcut::OnActivated(GDBusConnection*, const char*, const char*, const char*, const char*,
                                 GVariant* parameters, gpointer self) {
  auto* s = static_cast<PortalShortcut*>(self);
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(osta{sv})"))) return;
  const char* session = nullptr;
  const char* id = nullptr;
  g_variant_get_child(parameters, 0, "&o", &session);
  g_variant_get_child(parameters, 1, "&s", &id);
  if (s->session_ == session && s->id_ == id) s->activated_();
}

}  // namespace lv::gtk
