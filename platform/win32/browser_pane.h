// The WebBrowser control as the client's browser pane, hosted through COM.
#pragma once

#include "platform/platform.h"

namespace lv::win32 {

// A pane filling `rect` of `parent`'s client area; null when the control
// cannot be created.
std::unique_ptr<BrowserPane> CreateWebBrowserPane(Handle parent, const Rect& rect, int control_id,
                                                  BrowserEvents* events);

// The program is ending: every pane still open (the game window's, say,
// which has no owner to end it) stops its control and lets go of it, so
// that OLE can be shut down after. The panes' objects stay, empty.
void EndBrowserPanes();

}  // namespace lv::win32
