// Addresses handed to the user's default browser. Pages decide what they
// open in a new window, so only web addresses leave the client: a file:
// path, a custom scheme, a UNC path or a script address would make the
// shell open or run something else, and a control character could make
// its command line say something else.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace lv {

// Opens `address` in the user's browser if it is a web address; anything
// else is dropped. A page's new window comes up as sw::SHOWNORMAL, the
// client's own links as sw::SHOW. Returns whether it was opened.
bool OpenInUserBrowser(const std::wstring& address, int show_cmd);

// The new windows of one window's pages. Each one starts a browser process,
// and a page can ask for them in a loop: at most one address a second goes
// to the user's browser, the others are dropped.
inline constexpr std::int64_t kNewWindowSpacingMs = 1000;

class NewWindowThrottle {
 public:
  void Open(const std::wstring& address, int show_cmd);

 private:
  std::optional<std::int64_t> m_lastOpenMs;  // the platform's tick count
};

}  // namespace lv
