#include "services/web_address.h"

#include <algorithm>
#include <string_view>

#include "platform/text.h"

namespace lv {
namespace {

// `prefix` is lower-case ASCII.
bool StartsWithNoCase(std::wstring_view text, std::wstring_view prefix) {
  // A text shorter than the prefix cannot match, which also keeps std::equal from reading past its
  // end.
  if (text.size() < prefix.size()) return false;
  return std::equal(prefix.begin(), prefix.end(), text.begin(), [](wchar_t p, wchar_t c) {
    return p == AsciiLower(c);
  });
}

}  // namespace

bool IsWebAddress(const std::wstring& address) {
  std::size_t host = 0;
  for (std::wstring_view scheme : {L"http://", L"https://"}) {
    if (StartsWithNoCase(address, scheme)) host = scheme.size();
  }
  if (host == 0 || host == address.size() || address[host] == L'/') return false;
  return std::none_of(address.begin(), address.end(), [](wchar_t c) { return c < L' ' || c == 0x7F; });
}

}  // namespace lv
