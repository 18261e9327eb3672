// The client's text conversions. UTF-8: the decoder agrees with the Unicode
// table of well-formed sequences (one U+FFFD per maximal ill-formed part),
// well-formed UTF-8 comes back byte for byte, any wide text encodes to
// well-formed UTF-8, and the 16-bit form (Windows' wchar_t) agrees with the
// 32-bit one. ANSI (GBK): conversion is character by character however long
// the text, text the code page holds comes back unchanged, and bytes that
// decode without a fault encode back to themselves.
#include <fuzzer/FuzzedDataProvider.h>

#include <unordered_map>

#include "platform/common/utf8_codec.h"
#include "platform/text.h"
#include "support/fuzz_support.h"

namespace lv {
namespace {

using fuzz::Show;
using fuzz::ShowBytes;

bool IsScalar(std::uint32_t c) { return c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF); }

std::u16string Utf16Of(const std::wstring& text) {
  std::u16string out;
  for (wchar_t c : text) {
    const auto cp = static_cast<std::uint32_t>(c);
    if (cp > 0xFFFF) {
      out.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

void CheckUtf8Bytes(const std::string& bytes) {
  const std::wstring wide = FromUtf8(bytes);
  const std::u32string reference = fuzz::ReferenceUtf8Decode(bytes);
  FUZZ_CHECK(wide.size() == reference.size() && std::equal(wide.begin(), wide.end(), reference.begin(),
                                                           [](wchar_t a, char32_t b) { return static_cast<char32_t>(a) == b; }),
             ShowBytes(bytes) + " decoded to " + Show(wide));
  const std::string again = ToUtf8(wide);
  FUZZ_CHECK(fuzz::IsWellFormedUtf8(again) && FromUtf8(again) == wide, ShowBytes(bytes));
  if (fuzz::IsWellFormedUtf8(bytes)) FUZZ_CHECK(again == bytes, ShowBytes(bytes) + " came back as " + ShowBytes(again));

  // Windows' width: surrogate pairs above U+FFFF, the same bytes back.
  const std::u16string units = utf8::Decode<char16_t>(bytes);
  FUZZ_CHECK(units == Utf16Of(wide), ShowBytes(bytes) + " decoded differently to 16 bits");
  FUZZ_CHECK(utf8::Encode<char16_t>(units) == again, ShowBytes(bytes) + " encoded differently from 16 bits");
}

void CheckWideUnits(FuzzedDataProvider& in) {
  std::wstring wide;
  std::u16string units;
  while (in.remaining_bytes() >= 4) {
    const auto unit = in.ConsumeIntegral<std::uint32_t>();
    // Mostly near the interesting boundaries, sometimes anything at all.
    const std::uint32_t kBases[] = {0, 0x7F, 0x7FF, 0xD7FF, 0xDBFF, 0xDFFF, 0xFFFF, 0x10FFFF, 0xFFFFFFF0};
    const std::uint32_t cp = (unit >> 28) < 9 ? kBases[unit >> 28] + (unit & 0x1F) - 8 : unit;
    wide.push_back(static_cast<wchar_t>(cp));
    units.push_back(static_cast<char16_t>(cp));
  }
  std::wstring expected;
  for (wchar_t c : wide) expected.push_back(IsScalar(static_cast<std::uint32_t>(c)) ? c : 0xFFFD);
  const std::string bytes = ToUtf8(wide);
  FUZZ_CHECK(fuzz::IsWellFormedUtf8(bytes) && FromUtf8(bytes) == expected, Show(wide) + " encoded to " + ShowBytes(bytes));

  // 16-bit units: pairs join, a lone surrogate becomes U+FFFD.
  std::u16string expected16;
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char16_t u = units[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      expected16 += {u, units[i + 1]};
      ++i;
    } else {
      expected16.push_back(u >= 0xD800 && u <= 0xDFFF ? char16_t{0xFFFD} : u);
    }
  }
  const std::string bytes16 = utf8::Encode<char16_t>(units);
  FUZZ_CHECK(fuzz::IsWellFormedUtf8(bytes16) && utf8::Decode<char16_t>(bytes16) == expected16, ShowBytes(bytes16));
}

// One character in the code page, remembered.
const std::string& AnsiOf(wchar_t c) {
  static std::unordered_map<wchar_t, std::string> known;
  auto it = known.find(c);
  if (it == known.end()) it = known.emplace(c, ToAnsi(std::wstring(1, c))).first;
  return it->second;
}

void CheckWideToAnsi(const std::wstring& wide) {
  const std::string bytes = ToAnsi(wide);
  std::string piecewise;
  std::wstring expected;
  for (wchar_t c : wide) {
    const std::string& one = AnsiOf(c);
    // Never lost: a character the code page lacks still leaves its "?".
    FUZZ_CHECK(!one.empty(), Show(std::wstring(1, c)) + " left nothing in " + ShowBytes(bytes));
    FUZZ_CHECK(one.size() <= 2, Show(std::wstring(1, c)) + " took " + std::to_string(one.size()) + " bytes");
    if (one.empty()) continue;
    piecewise += one;
    // A character the code page holds comes back; any other is its "?", or
    // past U+FFFF one "?" for each half of its UTF-16 pair.
    const bool held = FromAnsi(one) == std::wstring(1, c);
    const std::string unheld = static_cast<std::uint32_t>(c) > 0xFFFF ? "??" : "?";
    FUZZ_CHECK(held || one == unheld, Show(std::wstring(1, c)) + " became " + ShowBytes(one));
    expected += held ? std::wstring(1, c) : FromAnsi(unheld);
  }
  FUZZ_CHECK(bytes == piecewise, Show(wide) + ": " + ShowBytes(bytes) + " is not " + ShowBytes(piecewise));
  FUZZ_CHECK(FromAnsi(bytes) == expected, Show(wide) + " came back as " + Show(FromAnsi(bytes)));
}

void CheckAnsiBytes(const std::string& bytes, std::size_t cut_seed) {
  const std::wstring wide = FromAnsi(bytes);
  FUZZ_CHECK(wide.size() <= bytes.size(), ShowBytes(bytes));
  for (wchar_t c : wide) FUZZ_CHECK(IsScalar(static_cast<std::uint32_t>(c)), ShowBytes(bytes) + " gave " + Show(wide));
  // A byte below 0x40 is a character of its own and never the second byte
  // of one: cutting after it cuts between characters.
  std::vector<std::size_t> cuts;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (static_cast<unsigned char>(bytes[i]) < 0x40) cuts.push_back(i + 1);
  }
  if (!cuts.empty()) {
    const std::size_t cut = cuts[cut_seed % cuts.size()];
    FUZZ_CHECK(FromAnsi(bytes.substr(0, cut)) + FromAnsi(bytes.substr(cut)) == wide,
               ShowBytes(bytes) + " decodes differently cut at " + std::to_string(cut));
  }
  // Bytes that decode without a fault ("?" only where the bytes have one) are the code page's own.
  if (std::count(wide.begin(), wide.end(), L'?') == std::count(bytes.begin(), bytes.end(), '?')) {
    FUZZ_CHECK(ToAnsi(wide) == bytes, ShowBytes(bytes) + " came back as " + ShowBytes(ToAnsi(wide)));
  }
  FUZZ_CHECK(FromAnsi(ToAnsi(wide)) == wide, ShowBytes(bytes) + " did not settle");
}

}  // namespace
}  // namespace lv

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lv;
  FuzzedDataProvider in(data, size);
  const std::uint8_t mode = in.ConsumeIntegral<std::uint8_t>();
  switch (mode % 4) {
    case 0:
      CheckUtf8Bytes(in.ConsumeRemainingBytesAsString());
      break;
    case 1:
      CheckWideUnits(in);
      break;
    case 2:
      CheckWideToAnsi(fuzz::WideFromBytes(in.ConsumeRemainingBytesAsString()));
      break;
    default:
      CheckAnsiBytes(in.ConsumeRemainingBytesAsString(), mode >> 2);
      break;
  }
  return 0;
}
