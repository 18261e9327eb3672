/*
 * Gives the fuzzers their shared tools: failure reporting, escaped renderings of text, a
 * per-process scratch folder, an independent UTF-8 decoder, a web-address test, a
 * byte-to-wide-text generator and the FuzzDesk message overrides. The scratch folder is created
 * lazily by the first ScratchFolder call, which every path helper goes through. It is removed by
 * its destructor when the process exits normally, or by Fail just before it aborts. FuzzDesk
 * intercepts only while hold_back is set and otherwise defers to the headless platform.
 */
#include "support/fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/messages.h"

namespace lv::fuzz {

void Fail(const char* file, int line, const char* condition, const std::string& detail) {
  std::fprintf(stderr, "\n==== property failed at %s:%d\n  %s\n  %s\n", file, line, condition, detail.c_str());
  std::fflush(stderr);
  std::error_code ec;
  std::filesystem::remove_all(ScratchFolder(), ec);  // abort() runs no destructor
  std::abort();
}

std::string Show(std::wstring_view text) {
  std::string out = "\"";
  for (wchar_t c : text) {
    if (c >= 0x20 && c < 0x7F && c != L'\\' && c != L'"') {
      out.push_back(static_cast<char>(c));
    } else {
      char code[24];
      std::snprintf(code, sizeof code, "\\u{%X}", static_cast<unsigned>(c));
      out += code;
    }
  }
  return out + "\"";
}

std::string ShowBytes(std::string_view bytes) {
  std::string out = "\"";
  for (unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7F && c != '\\' && c != '"') {
      out.push_back(static_cast<char>(c));
    } else {
      char code[8];
      // "\x", two hex digits and the terminator need five of the eight bytes.
      std::snprintf(code, sizeof code, "\\x%02X", c);
      out += code;
    }
  }
  return out + "\"";
}

namespace {

struct Scratch {
  Scratch() {
    // Where scripts/fuzz.sh says (a folder it removes, whatever way a
    // fuzzer ends); else memory-backed when the system has it: most inputs
    // write a file or two.
    std::error_code ec;
    // An empty LV_FUZZ_SCRATCH counts as unset.
    const char* chosen = std::getenv("LV_FUZZ_SCRATCH");
    const std::filesystem::path base =
        chosen && *chosen ? std::filesystem::path(chosen)
        : std::filesystem::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0
            ? std::filesystem::path("/dev/shm")
            : std::filesystem::temp_directory_path();
    std::string pattern = (base / "lv-fuzz-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place, so pattern becomes the created folder's path; without
    // a folder no input could be written, hence the abort.
    if (!::mkdtemp(pattern.data())) {
      std::perror("mkdtemp");
      std::abort();
    }
    path = pattern;
  }
  ~Scratch() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::string path;
};

}  // namespace

const std::string& ScratchFolder() {
  // A function-local static, built on the first call and destroyed at normal exit.
  static Scratch scratch;
  return scratch.path;
}

std::wstring ScratchPath(const std::string& name) {
  const std::string path = ScratchFolder() + "/" + name;
  return std::wstring(path.begin(), path.end());  // the folder's name is ASCII
}

void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // The flush reports failure if opening or writing failed, and Fail then names the path.
  if (!out.flush()) Fail(__FILE__, __LINE__, "write", path);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // An unopenable file yields an empty string.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::u32string ReferenceUtf8Decode(std::string_view bytes) {
  // The rows of the table of well-formed sequences: lead byte range, then
  // the allowed range of each following byte.
  struct Row {
    unsigned char lead_lo, lead_hi;
    int trail_count;
    unsigned char second_lo, second_hi;
  };
  static constexpr Row kRows[] = {
      {0xC2, 0xDF, 1, 0x80, 0xBF}, {0xE0, 0xE0, 2, 0xA0, 0xBF}, {0xE1, 0xEC, 2, 0x80, 0xBF},
      {0xED, 0xED, 2, 0x80, 0x9F}, {0xEE, 0xEF, 2, 0x80, 0xBF}, {0xF0, 0xF0, 3, 0x90, 0xBF},
      {0xF1, 0xF3, 3, 0x80, 0xBF}, {0xF4, 0xF4, 3, 0x80, 0x8F},
  };
  std::u32string out;
  std::size_t i = 0;
  const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(bytes[at]); };
  while (i < bytes.size()) {
    const unsigned char b0 = byte(i);
    if (b0 < 0x80) {
      out.push_back(b0);
      ++i;
      continue;
    }
    const Row* row = nullptr;
    // The lead ranges do not overlap, so at most one row matches; leads 0x80–0xC1 and 0xF5–0xFF
    // match none and each become one U+FFFD.
    for (const Row& r : kRows) {
      if (b0 >= r.lead_lo && b0 <= r.lead_hi) row = &r;
    }
    if (!row) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    // How many bytes form a valid prefix: the maximal subpart.
    int good = 0;
    // Only the first trailing byte has a row-specific range; later ones must lie in 0x80–0xBF, and
    // the loop stops at the end of input.
    for (int k = 1; k <= row->trail_count && i + k < bytes.size(); ++k) {
      const unsigned char lo = k == 1 ? row->second_lo : 0x80, hi = k == 1 ? row->second_hi : 0xBF;
      if (byte(i + k) < lo || byte(i + k) > hi) break;
      good = k;
    }
    if (good < row->trail_count) {
      out.push_back(0xFFFD);
      // For E0 A0 41, good is 1, so one U+FFFD covers two bytes and 41 decodes next as 'A'.
      i += 1 + good;
      continue;
    }
    const int n = row->trail_count;
    // For C3 A9 the mask keeps 0x03, and (0x03 << 6) | 0x29 gives U+00E9.
    char32_t cp = b0 & (n == 1 ? 0x1F : n == 2 ? 0x0F : 0x07);
    for (int k = 1; k <= n; ++k) cp = (cp << 6) | (byte(i + k) & 0x3F);
    out.push_back(cp);
    i += 1 + n;
  }
  return out;
}

bool IsWellFormedUtf8(std::string_view bytes) {
  const std::u32string decoded = ReferenceUtf8Decode(bytes);
  // A U+FFFD that the bytes spell out (EF BF BD) is fine; one from a fault is not.
  std::size_t spelled = 0;
  for (std::size_t at = bytes.find("\xEF\xBF\xBD"); at != std::string_view::npos;
       at = bytes.find("\xEF\xBF\xBD", at + 3)) {
    ++spelled;
  }
  std::size_t replacements = 0;
  for (char32_t c : decoded) replacements += c == 0xFFFD;
  // A spelled-out EF BF BD decodes to exactly one U+FFFD, so any surplus came from an ill-formed
  // part.
  return replacements == spelled;
}

bool IsWebAddress(std::wstring_view url) {
  std::wstring lower;
  for (wchar_t c : url.substr(0, 8)) lower.push_back(c >= L'A' && c <= L'Z' ? c + 32 : c);
  const std::size_t host = lower.rfind(L"http://", 0) == 0 ? 7 : lower.rfind(L"https://", 0) == 0 ? 8 : 0;
  if (host == 0 || url.size() <= host || url[host] == L'/') return false;
  for (wchar_t c : url) {
    if (c < 0x20 || c == 0x7F) return false;
  }
  return true;
}

std::wstring WideFromBytes(std::string_view bytes) {
  static constexpr wchar_t kAlphabet[] = {
      L'a', L'Z', L'0', L'9', L' ',  L'\t', L'\r', L'\n', L'\0', L'=', L'[', L']', L';', L'|', L'"', L'\'',
      L'%', L'&', L'#', L'+', L'/',  L':',  L'.',  L'_',  L'?',  0x7F, 0x85, 0xA0, 0xE9, 0x2028, 0x3000,
      L'中', L'区', L'€', 0xFFFD, 0x1F600, 0xE000, 0xFEFF,
  };
  std::wstring out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const unsigned char b = static_cast<unsigned char>(bytes[i]);
    if (b < 0x80) {
      out.push_back(static_cast<wchar_t>(b));  // ASCII as it is
    } else if (b < 0xF0) {
      // Bytes 0x80–0xEF pick from the alphabet modulo its size.
      out.push_back(kAlphabet[(b - 0x80) % std::size(kAlphabet)]);
    } else if (i + 2 < bytes.size()) {
      // Three more bytes: any scalar value.
      char32_t cp = (static_cast<unsigned char>(bytes[i + 1]) << 8 | static_cast<unsigned char>(bytes[i + 2])) |
                    (static_cast<char32_t>(b & 0x0F) << 16);
      if (cp > 0x10FFFF) cp &= 0xFFFF;
      if (cp >= 0xD800 && cp <= 0xDFFF) cp = 0xFFFD;
      out.push_back(static_cast<wchar_t>(cp));
      i += 2;
    }
  }
  return out;
}

LRESULT FuzzDesk::SendMessage(Handle h, unsigned message, WPARAM wParam, LPARAM lParam) {
  if (hold_back && message == WM_OPEN_GAME) {
    ++open_game_sends;
    // The send is counted and reports 0, as if handled.
    return 0;
  }
  return HeadlessPlatform::SendMessage(h, message, wParam, lParam);
}

bool FuzzDesk::PostMessage(Handle h, unsigned message, WPARAM wParam, LPARAM lParam) {
  if (hold_back && message == WM_SHOW_IM) {
    ++show_im_posts;
    // Reports the post as queued, though nothing is sent.
    return true;
  }
  return HeadlessPlatform::PostMessage(h, message, wParam, lParam);
}

// Records the address instead of opening a browser.
void FuzzDesk::ShellOpen(const std::wstring& address, int) {
  ++shell_open_count;
  last_shell_open = address;
}

}  // namespace lv::fuzz
