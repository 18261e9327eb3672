// static.ini: the boss key and the account identifiers, section "vy".
#include <algorithm>
#include <cstdint>
#include <cwchar>

#include "app/hotkey_codec.h"
#include "app/main_wnd.h"
#include "platform/os.h"

namespace lv {
namespace {

constexpr wchar_t kSection[] = L"vy";
constexpr wchar_t kKeyHotKey[] = L"hotkey";
constexpr wchar_t kKeyHotName[] = L"hotName";
constexpr wchar_t kKeyStart[] = L"start";
constexpr wchar_t kKeyFileName[] = L"filename";
constexpr wchar_t kKeyUid[] = L"uid";
constexpr wchar_t kDefaultHotKey[] = L"121";  // F10
constexpr wchar_t kDefaultHotName[] = L"F10";
// The value of "start" that marks the identifiers as already settled; LoadConfig compares against
// it and SetStartFlag writes it.
constexpr int kStartSettled = 1;

}  // namespace

std::wstring CMainWnd::GetIniString(const std::wstring& key, const std::wstring& default_value) {
  // With no ini path, every key reads as empty rather than as its default, so LoadConfig then sees
  // no boss key.
  if (m_strIniPath.empty()) return L"";
  return os::GetProfileString(m_strIniPath, kSection, key, default_value);
}

void CMainWnd::SetStartFlag() {
  if (!m_strIniPath.empty()) os::WriteProfileString(m_strIniPath, kSection, kKeyStart, std::to_wstring(kStartSettled));
}

void CMainWnd::LoadConfig() {
  const std::wstring hotkey = GetIniString(kKeyHotKey, kDefaultHotKey);
  m_strHotKeyName = GetIniString(kKeyHotName, kDefaultHotName);
  // Capped at 32 bits as Windows' long caps it: a wider long would wrap
  // 4294967295 round to -1, "no boss key".
  const long number = std::clamp<long>(std::wcstol(hotkey.c_str(), nullptr, 10), INT32_MIN, INT32_MAX);
  // An empty string means no boss key; otherwise "121" gives 121, and text that is not a number
  // parses to 0.
  m_dwHotKey = hotkey.empty() ? kNoHotKey : static_cast<std::int32_t>(number);

  // The default of -1 makes a missing "start" key count as a first run.
  if (!m_strIniPath.empty() && os::GetProfileInt(m_strIniPath, kSection, kKeyStart, -1) == kStartSettled) {
    m_strSuid = GetIniString(kKeyFileName, L"");
    m_strUid = GetIniString(kKeyUid, L"");
    return;
  }
  // First run: settle the identifiers from the installer's "filename".
  std::wstring name = GetIniString(kKeyFileName, L"");
  if (!name.empty()) {
    std::wstring uid;
    // "12345_678.exe" gives uid "12345" and name "678"; "12345.exe" gives uid "12345" and an empty
    // name.
    SplitFileName(name, uid);
    m_strUid = uid;
  }
  m_strSuid = name;
  // After this, "filename" holds only the part after the underscore. The start flag keeps later
  // runs from splitting that part a second time.
  SetStartFlag();
  if (!m_strIniPath.empty()) {
    os::WriteProfileString(m_strIniPath, kSection, kKeyFileName, m_strSuid);
    os::WriteProfileString(m_strIniPath, kSection, kKeyUid, m_strUid);
  }
}

void SplitFileName(std::wstring& name, std::wstring& uid) {
  std::wstring s = name;
  const std::size_t dot = s.rfind(L'.');
  // Only the last dot is cut: "a.b.exe" becomes "a.b".
  if (dot != std::wstring::npos) s.resize(dot);
  // The split is at the first underscore: "a_b_c" gives uid "a" and name "b_c".
  const std::size_t underscore = s.find(L'_');
  if (underscore == std::wstring::npos) {
    uid = s;
    name.clear();
  } else {
    uid = s.substr(0, underscore);
    name = s.substr(underscore + 1);
  }
}

}  // namespace lv
