// The cache cleaner behind the game toolbar's clear-cache button: it empties
// the browser engine's web cache (cookies kept, so the player stays signed
// in) and the engine's cache folder, trims the memory of every process it
// may touch, and shows a spinner on the button meanwhile. The work runs on a
// cleaning thread and a spinner thread; the GUI thread only starts them, so
// the game stays usable throughout.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/game_thread_state.h"
#include "platform/os.h"
#include "platform/platform.h"

namespace lv {

// Starts both threads of a run and lets them go. They hold `state` and
// `spinner` (image 158; null draws no spinner) by shared ownership and name
// the window by handle only: closing the window during a run is safe, and
// their drawing then does nothing.
void StartCacheCleanThreads(Handle window, std::shared_ptr<GameThreadState> state,
                            std::shared_ptr<const Image> spinner);

// The steps of the cleaning thread.
// Trims every process the user may touch, the client itself included; a
// process list that cannot be had gives the box "清除失败" and no trim.
void TrimAllProcesses();
// Empties the folder `path`: every file and folder below it goes, except
// files named desktop.ini in any letter case (unless `with_desktop_ini`) and
// the folders that still hold one or something in use. The walk stays in
// the tree: a link is removed itself, never followed, and a file system
// mounted inside the tree is left alone. `after_listing` runs after each
// folder is listed, before its entries are opened. False when the folder
// cannot be listed.
bool DeleteFolderContents(const std::wstring& path, bool with_desktop_ini,
                          const std::function<void()>& after_listing = {});

}  // namespace lv
