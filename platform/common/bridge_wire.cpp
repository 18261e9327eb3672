/*
 * Turns a request address into the argument list of a script call. QueryOf splits the query and
 * percent-decodes its values. FromWire turns each type-tagged value into a VARIANT, and
 * ArgumentsOf collects a0, a1, ... in reverse. The returned VARIANTs own their texts, so the
 * caller must VariantClear each one.
 */
#include "platform/common/bridge_wire.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

#include "platform/text.h"

namespace lv {
namespace {

// The digit's value from 0 to 15, in either letter case, or -1 for any other character.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "%XX" escapes decoded; a "%" that starts no escape stays as it is.
std::string PercentDecoded(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // An escape needs two more characters after the '%', so a trailing "50%" or "%4" keeps its
    // percent sign. "%2B" becomes '+', and a '+' itself is not turned into a space.
    const int high = i + 2 < text.size() && text[i] == '%' ? HexValue(text[i + 1]) : -1;
    const int low = high >= 0 ? HexValue(text[i + 2]) : -1;
    if (low >= 0) {
      out.push_back(static_cast<char>(high * 16 + low));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

}  // namespace

// Names are taken as written and only values are decoded. Pairs without '=' are skipped, a
// repeated name keeps its last value, and an address without '?' gives an empty map.
std::map<std::string, std::string> QueryOf(const std::string& uri) {
  std::map<std::string, std::string> out;
  const std::size_t question = uri.find('?');
  if (question == std::string::npos) return out;
  std::string_view rest = std::string_view(uri).substr(question + 1);
  while (!rest.empty()) {
    const std::size_t amp = rest.find('&');
    const std::string_view pair = rest.substr(0, amp);
    rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
    const std::size_t equals = pair.find('=');
    if (equals == std::string_view::npos) continue;
    out[std::string(pair.substr(0, equals))] = PercentDecoded(pair.substr(equals + 1));
  }
  return out;
}

VARIANT FromWire(const std::string& wire) {
  VARIANT v;
  VariantInit(&v);
  // An empty wire falls to the default branch and yields VT_EMPTY. Text that does not parse as a
  // number gives 0, and any boolean text other than "1" is false.
  const std::string value = wire.empty() ? std::string() : wire.substr(1);
  switch (wire.empty() ? 'u' : wire[0]) {
    case 's':
      v.vt = VT_BSTR;
      v.bstrVal = SysAllocString(FromUtf8(value).c_str());
      break;
    case 'i':
      v.vt = VT_I4;
      v.lVal = static_cast<LONG>(std::strtol(value.c_str(), nullptr, 10));
      break;
    case 'r': {
      double d = 0;  // the script's own spelling, whatever the system's language
      std::from_chars(value.data(), value.data() + value.size(), d);
      v.vt = VT_R8;
      v.dblVal = d;
      break;
    }
    case 'b':
      v.vt = VT_BOOL;
      v.boolVal = value == "1" ? VARIANT_TRUE : VARIANT_FALSE;
      break;
    case 'z':
      v.vt = VT_NULL;
      break;
    default:
      break;  // undefined, objects, functions: no value the client can take
  }
  return v;
}

std::vector<VARIANT> ArgumentsOf(const std::map<std::string, std::string>& query) {
  std::vector<VARIANT> args;
  // Counting stops at the first missing index, so a0 and a2 without a1 yield one argument. The
  // reversal turns a0 = "i1", a1 = "i2" into [2, 1].
  for (int i = 0;; ++i) {
    std::string name = "a";  // built in two steps: GCC 12 misreads "a" + to_string() as an overlapping copy
    name += std::to_string(i);
    const auto arg = query.find(name);
    if (arg == query.end()) break;
    args.push_back(FromWire(arg->second));
  }
  std::reverse(args.begin(), args.end());
  return args;
}

}  // namespace lv
