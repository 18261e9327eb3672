// Operating-system services that do not depend on the desktop backend: the
// same code serves the headless tests and the real program of each system.
#pragma once

#include <cstdint>
#include <memory>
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

// Folders, walked by handle for the cache cleaner, which empties a folder
// tree and must never reach out of it. Each entry is opened as itself, in
// the folder already open above it: a link (a symbolic link, junction or
// other reparse point) is never followed, and an entry swapped for a link
// after it was listed is opened as that link. Names are kept as the system
// stores them (bytes on Linux, whatever their encoding), so the entry that
// was listed is the one that is opened.
#ifdef _WIN32
using FileName = std::wstring;
#else
using FileName = std::string;
#endif

class FolderEntry {
 public:
  virtual ~FolderEntry() = default;
  // A folder of its own: not a link, and on the file system the walk began on.
  virtual bool folder() const = 0;
  // The read-only attribute; on Linux, a folder whose owner may not write in it.
  virtual bool read_only() const = 0;
  // Never for a file with other names (hard links), whose attribute it shares.
  virtual bool ClearReadOnly() = 0;
  // A folder's entries, "." and ".." left out; nullopt when it cannot be listed.
  virtual std::optional<std::vector<FileName>> List() = 0;
  // The entry `name` of this folder, opened as itself; null when it cannot be
  // opened or lies on another file system (a mount inside the tree). It
  // lives no longer than this folder, which the walk holds open meanwhile.
  virtual std::unique_ptr<FolderEntry> Open(const FileName& name) = 0;
  // Removes this entry, which is still open: a folder only once it is empty.
  virtual bool Remove() = 0;
};

// The top of a tree to walk, given by path; null when it is not a folder
// (a link to one included) or cannot be opened.
std::unique_ptr<FolderEntry> OpenFolderTree(const std::wstring& path);

// Profile (INI) files with the semantics of the Windows profile functions:
// section and key names match without regard to case, a value is read into a
// 260-character buffer (at most 259 characters are seen), the first write
// creates the file, and writing leaves other sections, keys and comments as
// they were. A write that cannot be made returns false and changes nothing.
constexpr std::size_t kProfileValueChars = 259;
// A line ends at CR LF, LF or a lone CR; the default comes back without its
// trailing spaces.
std::wstring GetProfileString(const std::wstring& path, const std::wstring& section, const std::wstring& key,
                              const std::wstring& default_value);
// GetPrivateProfileInt: the leading decimal digits (after blanks and a sign)
// of the value, wrapped to 32 bits past the int range; `default_value` when
// the key is absent or its value empty.
int GetProfileInt(const std::wstring& path, const std::wstring& section, const std::wstring& key,
                  int default_value);
bool WriteProfileString(const std::wstring& path, const std::wstring& section, const std::wstring& key,
                        const std::wstring& value);

}  // namespace lv::os
