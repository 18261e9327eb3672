// The engine's web cache for the cache cleaner, which calls from its own thread.
#include <chrono>
#include <future>
#include <memory>

#include "platform/gtk/gtk_platform.h"
#include "platform/gtk/web_context.h"
#include "platform/text.h"

namespace lv::gtk {

// The engine's processes do the clearing; a cleaner whose engine never
// answers gives up instead of hanging on.
bool GtkPlatform::DeleteUrlCacheEntries() {
  constexpr auto kPatience = std::chrono::seconds(60);
  auto answer = std::make_shared<std::promise<bool>>();
  std::future<bool> cleared = answer->get_future();
  const auto start = [answer] { ClearWebCaches([answer](bool ok) { answer->set_value(ok); }); };
  if (!OnGuiThread()) {
    queue_.Post(start);
    return cleared.wait_for(kPatience) == std::future_status::ready && cleared.get();
  }
  start();
  while (cleared.wait_for(std::chrono::seconds(0)) != std::future_status::ready) g_main_context_iteration(nullptr, TRUE);
  return cleared.get();
}

std::wstring GtkPlatform::InternetCacheFolder() { return FromUtf8(WebCacheFolder()); }

}  // namespace lv::gtk
