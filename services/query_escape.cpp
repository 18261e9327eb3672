/*
 * Copies a value into a query unchanged, but for the few characters MustEscape picks, which become
 * a percent sign and two hex digits.
 */
#include "services/query_escape.h"

#include <cstdio>
#include <iterator>

namespace lv {
namespace {

bool MustEscape(wchar_t c) {
  return c <= L' ' || c == 0x7F || c == L'%' || c == L'&' || c == L'#' || c == L'+';
}

}  // namespace

std::wstring EscapeForQuery(const std::wstring& value) {
  std::wstring escaped;
  escaped.reserve(value.size());
  for (wchar_t c : value) {
    if (!MustEscape(c)) {
      escaped.push_back(c);
      continue;
    }
    wchar_t code[4];
    // MustEscape matches only codes up to 0x7F, so two digits always suffice: a tab gives "%09",
    // three characters and the terminator.
    std::swprintf(code, std::size(code), L"%%%02X", static_cast<unsigned>(c));
    escaped += code;
  }
  return escaped;
}

}  // namespace lv
