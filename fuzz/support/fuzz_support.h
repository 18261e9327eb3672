// What the fuzzers share: a failing check that libFuzzer records as a crash
// with its input, readable renderings of wide text, a scratch folder, an
// independent UTF-8 decoder to hold the client's against, and the headless
// desktop with the messages that would open real windows held back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/headless/headless_platform.h"

namespace lv::fuzz {

// Prints where and what failed, then aborts: libFuzzer keeps the input.
[[noreturn]] void Fail(const char* file, int line, const char* condition, const std::string& detail);

// `detail` is only built when the check fails.
#define FUZZ_CHECK(condition, detail)                                     \
  do {                                                                    \
    if (!(condition)) ::lv::fuzz::Fail(__FILE__, __LINE__, #condition, (detail)); \
  } while (0)

// Text for a failure message: printable ASCII as it is, the rest as \u{...}.
std::string Show(std::wstring_view text);
std::string ShowBytes(std::string_view bytes);

// A folder of this process's own, removed when the process ends.
const std::string& ScratchFolder();
std::wstring ScratchPath(const std::string& name);
void WriteFile(const std::string& path, std::string_view bytes);
std::string ReadFile(const std::string& path);

// UTF-8 decoded by the Unicode table of well-formed byte sequences, each
// maximal ill-formed subpart becoming one U+FFFD: written apart from the
// client's decoder so that the two can be compared.
std::u32string ReferenceUtf8Decode(std::string_view bytes);
bool IsWellFormedUtf8(std::string_view bytes);

// What the client counts as a web address: "http://" or "https://" in any
// letter case, a host, and no control character anywhere.
bool IsWebAddress(std::wstring_view url);

// Wide text made from fuzz bytes: units from a small alphabet that the
// parsers under test care about, mixed with arbitrary code points. Never a
// surrogate or a value past U+10FFFF (no client text source makes one).
std::wstring WideFromBytes(std::string_view bytes);

// The headless desktop, with the launcher's "open the game" and "start the
// customer service" messages counted instead of acted on (a fuzzer would
// otherwise open a game window per input), and the user's browser reduced to
// its last request.
class FuzzDesk : public headless::HeadlessPlatform {
 public:
  LRESULT SendMessage(Handle h, unsigned message, WPARAM wParam, LPARAM lParam) override;
  bool PostMessage(Handle h, unsigned message, WPARAM wParam, LPARAM lParam) override;
  void ShellOpen(const std::wstring& address, int show_cmd) override;

  bool hold_back = false;  // false while the fixture sets itself up
  int open_game_sends = 0;
  int show_im_posts = 0;
  int shell_open_count = 0;
  std::wstring last_shell_open;
};

}  // namespace lv::fuzz
