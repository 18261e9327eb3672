// The profile-file reader and writer: any file, then one write of a key.
// The write changes one line (or adds the key to its section, or adds the
// section at the end); every other section, key and comment reads as before;
// the written value reads back as the profile functions give values; no
// value read is longer than 259 characters.
#include <fuzzer/FuzzedDataProvider.h>

#include <clocale>
#include <cstdint>
#include <cwctype>
#include <string>
#include <vector>

#include "platform/os.h"
#include "platform/text.h"
#include "support/fuzz_support.h"

namespace lv {
namespace {

using fuzz::Show;

// No value that a file decoded from the ANSI code page can hold.
const std::wstring kAbsent = L"\U0001F600absent\U0001F600";

std::wstring Trim(std::wstring_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && std::iswspace(s[b])) ++b;
  while (e > b && std::iswspace(s[e - 1])) --e;
  return std::wstring(s.substr(b, e - b));
}

bool SameName(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::towlower(a[i]) != std::towlower(b[i])) return false;
  }
  return true;
}

// What reading back a written value gives: blanks around it gone, one pair
// of matching quotes taken off, at most 259 characters.
std::wstring AsRead(const std::wstring& written) {
  std::wstring v = Trim(written);
  if (v.size() >= 2 && (v.front() == L'"' || v.front() == L'\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
  if (v.size() > os::kProfileValueChars) v.resize(os::kProfileValueChars);
  return v;
}

std::wstring ThroughFile(const std::wstring& text) { return FromAnsi(ToAnsi(text)); }

// A file's lines as text: each ends at CR LF, LF or a CR alone.
std::vector<std::wstring> TextLines(const std::string& bytes) {
  const std::wstring text = FromAnsi(bytes);
  std::vector<std::wstring> lines(1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != L'\r' && text[i] != L'\n') {
      lines.back().push_back(text[i]);
      continue;
    }
    if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') ++i;
    if (i + 1 < text.size()) lines.emplace_back();
  }
  if (text.empty()) lines.clear();
  return lines;
}

// A file written by Windows (CRLF after every line) whose bytes are all
// characters of the code page: such a file keeps its other lines byte for byte.
bool IsPlainWindowsFile(const std::string& bytes) {
  if (!bytes.empty() && (bytes.size() < 2 || bytes.compare(bytes.size() - 2, 2, "\r\n") != 0)) return false;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) return false;
    if (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n')) return false;
  }
  return ToAnsi(FromAnsi(bytes)) == bytes;
}

std::vector<std::string> CrlfLines(const std::string& bytes) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < bytes.size();) {
    const std::size_t end = bytes.find("\r\n", start);
    lines.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

enum class Change { kNone, kReplaced, kInserted, kAppended, kOther };

// How `after` differs from `before`: one line replaced (by `replaced(old)`),
// one line `added` inserted, or `header` and `added` appended.
template <class Line, class Replace>
Change Compare(const std::vector<Line>& before, const std::vector<Line>& after, const Line& header,
               const Line& added, Replace replaced) {
  if (after.size() == before.size()) {
    std::size_t differing = 0, at = 0;
    for (std::size_t i = 0; i < before.size(); ++i) {
      if (before[i] != after[i]) ++differing, at = i;
    }
    if (differing == 0) return Change::kNone;
    return differing == 1 && after[at] == replaced(before[at]) ? Change::kReplaced : Change::kOther;
  }
  if (after.size() == before.size() + 1) {
    std::size_t p = 0;
    while (p < before.size() && before[p] == after[p]) ++p;
    if (after[p] != added) return Change::kOther;
    for (std::size_t i = p; i < before.size(); ++i) {
      if (before[i] != after[i + 1]) return Change::kOther;
    }
    return Change::kInserted;
  }
  if (after.size() == before.size() + 2) {
    for (std::size_t i = 0; i < before.size(); ++i) {
      if (before[i] != after[i]) return Change::kOther;
    }
    return after[before.size()] == header && after[before.size() + 1] == added ? Change::kAppended : Change::kOther;
  }
  return Change::kOther;
}

// Names the fuzzer writes: no line break, and nothing that would make the
// written line mean something else (a key with "=" or starting with "[", a
// section with "]"), no blanks around them.
std::wstring CleanName(std::wstring name, bool key) {
  std::erase_if(name, [key](wchar_t c) { return c == L'\r' || c == L'\n' || (key ? c == L'=' : c == L']'); });
  name = Trim(name);
  while (key && !name.empty() && name.front() == L'[') name = Trim(name.substr(1));
  return name;
}

struct Pair {
  std::wstring section, key;
};

// The (section, key) pairs a file seems to have; reading any pair but the
// written one must give the same before and after the write, so a rough
// reading of the file is enough here.
std::vector<Pair> PairsOf(const std::vector<std::wstring>& lines) {
  std::vector<Pair> pairs;
  std::wstring section;
  for (const std::wstring& line : lines) {
    const std::wstring t = Trim(line);
    if (t.size() >= 2 && t.front() == L'[' && t.find(L']') != std::wstring::npos) {
      section = Trim(t.substr(1, t.find(L']') - 1));
      if (pairs.size() < 16) pairs.push_back({section, L"\U0001F600none"});
      continue;
    }
    const std::size_t eq = line.find(L'=');
    if (eq != std::wstring::npos && pairs.size() < 16) pairs.push_back({section, Trim(line.substr(0, eq))});
  }
  return pairs;
}

int IntOf(const std::wstring& text, int default_value) {
  if (text.empty()) return default_value;
  std::size_t i = 0;
  while (i < text.size() && std::iswspace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == L'-' || text[i] == L'+')) negative = text[i++] == L'-';
  std::uint32_t value = 0;  // wraps around, as on Windows
  for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) value = value * 10 + static_cast<std::uint32_t>(text[i] - L'0');
  return static_cast<std::int32_t>(negative ? 0u - value : value);
}

std::wstring FlipAsciiCase(std::wstring s) {
  for (wchar_t& c : s) {
    if (c >= L'a' && c <= L'z') c = c - L'a' + L'A';
    else if (c >= L'A' && c <= L'Z') c = c - L'A' + L'a';
  }
  return s;
}

// A desktop in another language: Turkish folds "I" to a dotless "ı", and
// its wide-character classes know more blanks than the "C" locale's.
bool HaveTurkish() {
  static const bool have = [] {
    const bool found = std::setlocale(LC_ALL, "tr_TR.UTF-8") != nullptr;
    std::setlocale(LC_ALL, "C");
    return found;
  }();
  return have;
}

// Names match without regard to ASCII case, and a file reads the same,
// whatever the language of the desktop the program runs on.
void CheckAlikeInEveryLanguage(const std::wstring& path, const std::wstring& section, const std::wstring& key) {
  const std::wstring plain = os::GetProfileString(path, section, key, kAbsent);
  FUZZ_CHECK(os::GetProfileString(path, FlipAsciiCase(section), FlipAsciiCase(key), kAbsent) == plain,
             "[" + Show(section) + "] " + Show(key) + " read otherwise with other letter case");
  if (!HaveTurkish()) return;
  std::setlocale(LC_ALL, "tr_TR.UTF-8");
  const std::wstring turkish = os::GetProfileString(path, section, key, kAbsent);
  const std::wstring turkish_flipped = os::GetProfileString(path, FlipAsciiCase(section), FlipAsciiCase(key), kAbsent);
  std::setlocale(LC_ALL, "C");
  FUZZ_CHECK(turkish == plain && turkish_flipped == plain,
                   "[" + Show(section) + "] " + Show(key) + " reads " + Show(plain) + ", on a Turkish desktop " +
                       Show(turkish) + " and with other letter case " + Show(turkish_flipped));
}

}  // namespace
}  // namespace lv

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lv;
  FuzzedDataProvider in(data, size);
  const std::uint8_t choice = in.ConsumeIntegral<std::uint8_t>();
  const std::wstring own_section = CleanName(fuzz::WideFromBytes(in.ConsumeRandomLengthString(24)), false);
  const std::wstring own_key = CleanName(fuzz::WideFromBytes(in.ConsumeRandomLengthString(24)), true);
  std::wstring value = fuzz::WideFromBytes(in.ConsumeRandomLengthString(400));
  std::erase_if(value, [](wchar_t c) { return c == L'\r' || c == L'\n'; });
  const std::string original = in.ConsumeRemainingBytesAsString();

  const std::string file = fuzz::ScratchFolder() + "/static.ini";
  const std::wstring path = fuzz::ScratchPath("static.ini");
  fuzz::WriteFile(file, original);

  // Often a section and key the file has, so that replacing is reached too.
  const std::vector<std::wstring> before = TextLines(original);
  const std::vector<Pair> pairs = PairsOf(before);
  std::wstring section = own_section, key = own_key;
  if ((choice & 1) && !pairs.empty()) {
    const Pair& p = pairs[(choice >> 1) % pairs.size()];
    section = CleanName(p.section, false);
    if (!(choice & 0x80)) key = CleanName(p.key, true);
  }

  std::vector<std::wstring> values_before;
  for (const Pair& p : pairs) {
    const std::wstring v = os::GetProfileString(path, p.section, p.key, kAbsent);
    FUZZ_CHECK(v == kAbsent || v.size() <= os::kProfileValueChars, "read " + std::to_string(v.size()) + " characters");
    values_before.push_back(v);
  }
  const bool existed = os::GetProfileString(path, section, key, kAbsent) != kAbsent;

  FUZZ_CHECK(os::WriteProfileString(path, section, key, value), "the write failed");
  const std::string written = fuzz::ReadFile(file);
  const std::vector<std::wstring> after = TextLines(written);

  const std::wstring added = ThroughFile(key) + L"=" + ThroughFile(value);
  const Change change = Compare(before, after, L"[" + ThroughFile(section) + L"]", added,
                                [&](const std::wstring& old_line) {
                                  return Trim(old_line.substr(0, old_line.find(L'='))) + L"=" + ThroughFile(value);
                                });
  FUZZ_CHECK(change != Change::kOther, "the write changed more than its key: section " + Show(section) + " key " +
                                           Show(key) + " value " + Show(value));
  FUZZ_CHECK(existed == (change == Change::kReplaced || change == Change::kNone),
             std::string(existed ? "an existing key was not replaced" : "a new key replaced a line") + ": key " +
                 Show(key));

  if (IsPlainWindowsFile(original)) {
    const std::string added_bytes = ToAnsi(key) + "=" + ToAnsi(value);
    const Change raw = Compare(CrlfLines(original), CrlfLines(written), "[" + ToAnsi(section) + "]", added_bytes,
                               [&](const std::string& old_line) {
                                 return ToAnsi(Trim(FromAnsi(old_line.substr(0, old_line.find('='))))) + "=" +
                                        ToAnsi(value);
                               });
    FUZZ_CHECK(raw == change, "the other lines of a Windows file did not keep their bytes: " + fuzz::ShowBytes(written));
  }

  // The key reads back, unless its names cannot be written in the code page.
  if (ThroughFile(section) == section && ThroughFile(key) == key) {
    const std::wstring read = os::GetProfileString(path, section, key, kAbsent);
    FUZZ_CHECK(read == AsRead(ThroughFile(value)), "wrote " + Show(value) + ", read " + Show(read));
    FUZZ_CHECK(os::GetProfileInt(path, section, key, -7) == IntOf(read, -7), "number of " + Show(read));
  }

  CheckAlikeInEveryLanguage(path, section, key);
  for (std::size_t i = 0; i < pairs.size() && i < 2; ++i) CheckAlikeInEveryLanguage(path, pairs[i].section, pairs[i].key);

  for (std::size_t i = 0; i < pairs.size(); ++i) {
    const Pair& p = pairs[i];
    // The written names as the file holds them: a character the code page
    // lacks is written as "?", as the system's own functions do.
    if ((SameName(p.section, section) || SameName(p.section, ThroughFile(section))) &&
        (SameName(p.key, key) || SameName(p.key, ThroughFile(key)))) {
      continue;
    }
    const std::wstring v = os::GetProfileString(path, p.section, p.key, kAbsent);
    FUZZ_CHECK(v == values_before[i], "[" + fuzz::Show(p.section) + "] " + Show(p.key) + " was " +
                                          Show(values_before[i]) + ", now " + Show(v) + " after writing [" + Show(section) + "] " +
                                          Show(key));
  }
  return 0;
}
