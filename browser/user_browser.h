// Addresses handed to the user's default browser. Pages decide what they
// open in a new window, so only web addresses leave the client: a file:
// path, a custom scheme, a UNC path or a script address would make the
// shell open or run something else, and a control character could make
// its command line say something else.
#pragma once

#include <string>

namespace lv {

// Opens `address` in the user's browser if it is a web address; anything
// else is dropped. A page's new window comes up as sw::SHOWNORMAL, the
// client's own links as sw::SHOW.
void OpenInUserBrowser(const std::wstring& address, int show_cmd);

}  // namespace lv
