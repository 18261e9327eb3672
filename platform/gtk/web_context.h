// The web engine's context, which every browser pane shares. Website data is
// kept per user in XDG folders named for the program: cookies in a persistent
// store, so that a player stays signed in across runs, and the engine's disk
// cache under the XDG cache folder, which the cache cleaner empties.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

namespace lv::gtk {

// Made on first use, on the GUI thread, and kept for the process's life.
WebKitWebContext* ClientWebContext();

// The engine's cache folder ($XDG_CACHE_HOME/lumioveyra).
std::string WebCacheFolder();

// Empties the engine's caches (disk, memory, offline application cache) and
// nothing else; `done` gets whether it worked, on the GUI thread. GUI thread only.
void ClearWebCaches(std::function<void(bool)> done);

}  // namespace lv::gtk
