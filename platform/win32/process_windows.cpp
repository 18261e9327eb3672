#include "platform/win32/windows_api.h"

#include <psapi.h>
#include <tlhelp32.h>

namespace lv::os {

std::wstring ModulePath() {
  // MAX_PATH holds nearly every path; a longer one gets the room it needs
  // instead of being cut off.
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return L"";
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

void EnableDebugPrivilege() {
  HANDLE token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) return;
  TOKEN_PRIVILEGES privileges{};
  privileges.PrivilegeCount = 1;
  privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  if (::LookupPrivilegeValueW(nullptr, SE_DEBUG_NAME, &privileges.Privileges[0].Luid)) {
    ::AdjustTokenPrivileges(token, FALSE, &privileges, sizeof privileges, nullptr, nullptr);
  }
  ::CloseHandle(token);
}

void TrimOwnWorkingSet() { ::EmptyWorkingSet(::GetCurrentProcess()); }

std::optional<std::vector<ProcessId>> ListProcesses() {
  const HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return std::nullopt;
  std::vector<ProcessId> ids;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = ::Process32FirstW(snapshot, &entry); more; more = ::Process32NextW(snapshot, &entry)) {
    ids.push_back(entry.th32ProcessID);
  }
  ::CloseHandle(snapshot);
  return ids;
}

bool TrimProcessWorkingSet(ProcessId id) {
  const HANDLE process = ::OpenProcess(PROCESS_ALL_ACCESS, TRUE, id);
  if (!process) return false;
  // (SIZE_T)-1 for both bounds asks the system to take out every page it can;
  // EmptyWorkingSet then takes what that left.
  constexpr SIZE_T kAsMuchAsPossible = static_cast<SIZE_T>(-1);
  ::SetProcessWorkingSetSize(process, kAsMuchAsPossible, kAsMuchAsPossible);
  ::EmptyWorkingSet(process);
  ::CloseHandle(process);
  return true;
}

}  // namespace lv::os
