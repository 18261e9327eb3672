// What counts as a web address wherever the client sends or hands one on.
#pragma once

#include <string>

namespace lv {

// http:// or https:// (any letter case) with a host, and no control
// character anywhere: one would break a request line or smuggle another
// request or header into it.
bool IsWebAddress(const std::wstring& address);

}  // namespace lv
