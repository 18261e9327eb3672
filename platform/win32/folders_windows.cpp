// Folders for the cache cleaner, which empties a folder tree and must never
// reach through a link (a junction or symbolic link) out of it. Every call
// here acts on a link itself: the find functions report a link's own
// attributes, Get/SetFileAttributesW read and set a link's own attributes,
// and DeleteFileW and RemoveDirectoryW remove the link, not its target.
#include "platform/win32/windows_api.h"

namespace lv::os {

std::optional<std::vector<FolderEntry>> ListFolder(const std::wstring& path) {
  WIN32_FIND_DATAW found{};
  const HANDLE find = ::FindFirstFileW((path + kPathSeparator + L"*.*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return std::nullopt;
  std::vector<FolderEntry> entries;
  do {
    const DWORD attributes = found.dwFileAttributes;
    entries.push_back(FolderEntry{found.cFileName, (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0,
                                  (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0,
                                  (attributes & FILE_ATTRIBUTE_READONLY) != 0});
  } while (::FindNextFileW(find, &found));
  ::FindClose(find);
  return entries;
}

bool ClearReadOnly(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  if (!(attributes & FILE_ATTRIBUTE_READONLY)) return true;
  return ::SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
}

bool RemoveFile(const std::wstring& path) { return ::DeleteFileW(path.c_str()); }

bool RemoveFolder(const std::wstring& path) { return ::RemoveDirectoryW(path.c_str()); }

}  // namespace lv::os
