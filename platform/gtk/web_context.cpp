#include "platform/gtk/web_context.h"

#include <memory>

#include "platform/gtk/script_bridge.h"

namespace lv::gtk {
namespace {

constexpr char kFolderName[] = "lumioveyra";
constexpr char kCookieFile[] = "cookies.sqlite";

std::string DataFolder() { return std::string(g_get_user_data_dir()) + "/" + kFolderName; }

void OnCleared(GObject* manager, GAsyncResult* result, gpointer data) {
  std::unique_ptr<std::function<void(bool)>> done(static_cast<std::function<void(bool)>*>(data));
  GError* error = nullptr;
  const bool ok =
      webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(manager), result, &error) != FALSE;
  if (error) g_error_free(error);
  (*done)(ok);
}

}  // namespace

std::string WebCacheFolder() { return std::string(g_get_user_cache_dir()) + "/" + kFolderName; }

WebKitWebContext* ClientWebContext() {
  static WebKitWebContext* context = [] {
    const std::string data = DataFolder(), cache = WebCacheFolder();
    WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
        "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
    // Without a store of their own, the engine keeps cookies in memory only.
    const std::string cookies = data + "/" + kCookieFile;
    webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(manager),
                                                 cookies.c_str(), WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
    WebKitWebContext* made = webkit_web_context_new_with_website_data_manager(manager);
    g_object_unref(manager);  // the context holds it
    RegisterBridgeScheme(made);
    return made;
  }();
  return context;
}

void ClearWebCaches(std::function<void(bool)> done) {
  // What pages keep on purpose (cookies, local storage, IndexedDB, service
  // workers and their caches, HSTS) is the player's: a game's saved settings
  // and "remember me" outlive a cleaning, as the system's URL cache on
  // Windows holds none of them either.
  constexpr auto kCaches = static_cast<WebKitWebsiteDataTypes>(
      WEBKIT_WEBSITE_DATA_DISK_CACHE | WEBKIT_WEBSITE_DATA_MEMORY_CACHE | WEBKIT_WEBSITE_DATA_OFFLINE_APPLICATION_CACHE);
  webkit_website_data_manager_clear(webkit_web_context_get_website_data_manager(ClientWebContext()), kCaches, 0,
                                    nullptr, OnCleared, new std::function<void(bool)>(std::move(done)));
}

}  // namespace lv::gtk
