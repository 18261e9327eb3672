// Operating-system services that do not depend on the desktop backend: the
// same code serves the headless tests and the real program of each system.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace lv::os {

// The running program file, full path.
std::wstring ModulePath();

// The program's built-in resource `id` (skin PNGs by number); empty if absent.
std::span<const std::uint8_t> LoadResourceBytes(int id);

// Asks for the debugging privilege where the system has one; failures are ignored.
void EnableDebugPrivilege();

// Gives back as much of this process's memory to the system as it can.
void TrimOwnWorkingSet();

// A library loaded from `path` for the rest of the process's life (it is
// never unloaded); null when it cannot be loaded.
void* LoadLibraryFile(const std::wstring& path);
// An export of such a library, by name; null when the library lacks it.
void* FindExport(void* library, const char* name);

// The running processes; nullopt when they cannot be listed.
using ProcessId = std::uint32_t;
std::optional<std::vector<ProcessId>> ListProcesses();
// Takes as much of a process's memory out of its working set as the system
// allows; false when the process may not be touched.
bool TrimProcessWorkingSet(ProcessId id);

// Folders, as the system lists them ("." and ".." included). A link (a
// symbolic link, junction or other reparse point) is reported as a link and
// never followed: removing it removes the link, not what it points at.
#ifdef _WIN32
constexpr wchar_t kPathSeparator = L'\\';
#else
constexpr wchar_t kPathSeparator = L'/';
#endif
struct FolderEntry {
  std::wstring name;
  bool folder = false;     // a folder itself, or a link that Windows keeps as a folder (a junction)
  bool link = false;
  bool read_only = false;  // the read-only attribute; on Linux, no write permission for the owner
};
std::optional<std::vector<FolderEntry>> ListFolder(const std::wstring& path);
bool ClearReadOnly(const std::wstring& path);  // never through a link
bool RemoveFile(const std::wstring& path);     // a file, or a link that is not a folder
bool RemoveFolder(const std::wstring& path);   // an empty folder, or a folder link

// Profile (INI) files with the semantics of the Windows profile functions:
// section and key names match without regard to case, a value is read into a
// 260-character buffer (at most 259 characters are seen), the first write
// creates the file, and writing leaves other sections, keys and comments as
// they were. A write that cannot be made returns false and changes nothing.
constexpr std::size_t kProfileValueChars = 259;
std::wstring GetProfileString(const std::wstring& path, const std::wstring& section, const std::wstring& key,
                              const std::wstring& default_value);
// GetPrivateProfileInt: the leading decimal digits (after blanks and a sign)
// of the value, `default_value` when the key is absent or its value empty.
int GetProfileInt(const std::wstring& path, const std::wstring& section, const std::wstring& key,
                  int default_value);
bool WriteProfileString(const std::wstring& path, const std::wstring& section, const std::wstring& key,
                        const std::wstring& value);

}  // namespace lv::os
