// static.ini as the launcher reads it at start: any bytes. LoadConfig takes
// the boss key, its name and the account identifiers from what the profile
// functions read; a settled file is only read, never rewritten; a first run
// splits the installer's "filename" and writes back values that read as
// what the launcher now holds. SplitFileName keeps every character: the
// user id (no "_" in it) and the rest give back the name without its
// extension.
#include <fuzzer/FuzzedDataProvider.h>

#include <climits>
#include <cwctype>
#include <memory>

#include "app/hotkey_codec.h"
#include "app/main_wnd.h"
#include "platform/os.h"
#include "platform/text.h"
#include "support/fuzz_support.h"

namespace lv {
namespace {

using fuzz::Show;

std::wstring Trim(std::wstring_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && std::iswspace(s[b])) ++b;
  while (e > b && std::iswspace(s[e - 1])) --e;
  return std::wstring(s.substr(b, e - b));
}

// What the profile functions give back for a written value.
std::wstring AsRead(const std::wstring& written) {
  std::wstring v = Trim(FromAnsi(ToAnsi(written)));
  if (v.size() >= 2 && (v.front() == L'"' || v.front() == L'\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
  if (v.size() > os::kProfileValueChars) v.resize(os::kProfileValueChars);
  return v;
}

// The boss-key value a static.ini text stands for, as the Windows program
// reads it: the leading decimal number, held to the range of a 32-bit
// number (its long), none for an empty text.
std::int32_t HotKeyOf(const std::wstring& text) {
  if (text.empty()) return kNoHotKey;
  std::size_t i = 0;
  while (i < text.size() && std::iswspace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == L'-' || text[i] == L'+')) negative = text[i++] == L'-';
  long long value = 0;
  for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) value = std::min(value * 10 + (text[i] - L'0'), 1LL << 31);
  if (negative) return static_cast<std::int32_t>(-value);
  return static_cast<std::int32_t>(std::min<long long>(value, INT32_MAX));
}

void CheckSplit(const std::wstring& original) {
  std::wstring name = original, uid = L"left over";
  SplitFileName(name, uid);
  const std::size_t dot = original.rfind(L'.');
  const std::wstring stem = original.substr(0, dot);
  FUZZ_CHECK(uid.find(L'_') == std::wstring::npos, Show(original) + " gave the user id " + Show(uid));
  const bool has_underscore = stem.find(L'_') != std::wstring::npos;
  FUZZ_CHECK((has_underscore ? uid + L"_" + name : uid) == stem && (has_underscore || name.empty()),
             Show(original) + " split into " + Show(uid) + " and " + Show(name));
}

struct Launcher {
  Launcher() {
    SetPlatform(&desk);
    desk.SetModulePath(fuzz::ScratchPath("lumioveyra"));
    window = std::make_unique<CMainWnd>(1);  // hidden, as "-hh" starts it: no page window
    if (!window->GetSafeHwnd()) fuzz::Fail(__FILE__, __LINE__, "launcher", "the launcher did not open");
  }
  fuzz::FuzzDesk desk;
  std::unique_ptr<CMainWnd> window;
};

}  // namespace
}  // namespace lv

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lv;
  static Launcher* launcher = new Launcher;  // one launcher for the whole run; never torn down
  CMainWnd& w = *launcher->window;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string file = fuzz::ScratchFolder() + "/static.ini";
  fuzz::WriteFile(file, bytes);
  FUZZ_CHECK(w.m_strIniPath == fuzz::ScratchPath("static.ini"), Show(w.m_strIniPath));

  const std::wstring& ini = w.m_strIniPath;
  const std::wstring hotkey = os::GetProfileString(ini, L"vy", L"hotkey", L"121");
  const std::wstring hot_name = os::GetProfileString(ini, L"vy", L"hotName", L"F10");
  const int start = os::GetProfileInt(ini, L"vy", L"start", -1);
  const std::wstring filename = os::GetProfileString(ini, L"vy", L"filename", L"");
  const std::wstring uid = os::GetProfileString(ini, L"vy", L"uid", L"");
  CheckSplit(filename);
  CheckSplit(fuzz::WideFromBytes(bytes.substr(0, 64)));

  // As a fresh launcher has them.
  w.m_strUid.clear();
  w.m_strSuid.clear();
  w.m_strHotKeyName = L"无";
  w.m_dwHotKey = 0;
  w.LoadConfig();

  FUZZ_CHECK(w.m_strHotKeyName == hot_name, Show(w.m_strHotKeyName) + " for " + Show(hot_name));
  FUZZ_CHECK(w.m_dwHotKey == HotKeyOf(hotkey),
             "hotkey " + Show(hotkey) + " gave " + std::to_string(w.m_dwHotKey) + ", expected " + std::to_string(HotKeyOf(hotkey)));

  if (start == 1) {
    FUZZ_CHECK(w.m_strSuid == filename && w.m_strUid == uid, "settled run: " + Show(w.m_strSuid) + " " + Show(w.m_strUid));
    FUZZ_CHECK(fuzz::ReadFile(file) == bytes, "a settled static.ini was rewritten");
    return 0;
  }
  std::wstring name = filename, split_uid;
  if (!name.empty()) SplitFileName(name, split_uid);
  FUZZ_CHECK(w.m_strSuid == name && w.m_strUid == split_uid,
             Show(filename) + " gave suid " + Show(w.m_strSuid) + " uid " + Show(w.m_strUid));
  FUZZ_CHECK(os::GetProfileInt(ini, L"vy", L"start", -1) == 1, "the start flag was not settled");
  const std::wstring suid_read = os::GetProfileString(ini, L"vy", L"filename", L"?absent");
  const std::wstring uid_read = os::GetProfileString(ini, L"vy", L"uid", L"?absent");
  FUZZ_CHECK(suid_read == AsRead(w.m_strSuid), "filename reads " + Show(suid_read) + " after writing " + Show(w.m_strSuid));
  FUZZ_CHECK(uid_read == AsRead(w.m_strUid), "uid reads " + Show(uid_read) + " after writing " + Show(w.m_strUid));
  FUZZ_CHECK(os::GetProfileString(ini, L"vy", L"hotkey", L"121") == hotkey &&
                 os::GetProfileString(ini, L"vy", L"hotName", L"F10") == hot_name,
             "the first run changed the boss key");
  return 0;
}
