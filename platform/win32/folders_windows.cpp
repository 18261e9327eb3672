// The cache cleaner's folder walk. Every entry is opened as itself
// (FILE_FLAG_OPEN_REPARSE_POINT: a junction or symbolic link is opened, not
// followed) and what it is comes from that handle. A folder of the walk
// stays open for listing without FILE_SHARE_DELETE while the walk is below
// it, so none of them can be renamed away and replaced by a junction
// meanwhile: the path of every entry goes through exactly the folders the
// walk opened, and removing an entry by that path removes the entry itself
// (DeleteFileW and RemoveDirectoryW remove a link, not what it points at).
#include "platform/win32/windows_api.h"

namespace lv::os {
namespace {

constexpr DWORD kOpenAsItself = FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS;
// Listing access is what makes the share mode hold: without FILE_SHARE_DELETE
// nobody may move the folder while the handle is open. An entry that is not
// a folder is only looked at.
constexpr DWORD kFolderAccess = FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE;
constexpr DWORD kLookAccess = FILE_READ_ATTRIBUTES | SYNCHRONIZE;
constexpr DWORD kShareAllButDelete = FILE_SHARE_READ | FILE_SHARE_WRITE;

struct Opened {
  HANDLE handle = INVALID_HANDLE_VALUE;
  BY_HANDLE_FILE_INFORMATION info{};
};

Opened OpenAsItself(const std::wstring& path, DWORD access, DWORD share) {
  Opened o;
  o.handle = ::CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING, kOpenAsItself, nullptr);
  if (o.handle != INVALID_HANDLE_VALUE && !::GetFileInformationByHandle(o.handle, &o.info)) {
    ::CloseHandle(o.handle);
    o.handle = INVALID_HANDLE_VALUE;
  }
  return o;
}

bool IsPlainFolder(const BY_HANDLE_FILE_INFORMATION& info) {
  return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !(info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool SameFile(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
  return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

class WindowsEntry : public FolderEntry {
 public:
  // `pin`: the folder held open for listing, or INVALID_HANDLE_VALUE.
  WindowsEntry(HANDLE pin, std::wstring path, const BY_HANDLE_FILE_INFORMATION& info, DWORD volume)
      : pin_(pin), path_(std::move(path)), info_(info), volume_(volume) {}
  ~WindowsEntry() override { Unpin(); }

  // A junction or mounted volume is a reparse point, and never a folder of the tree.
  bool folder() const override { return pin_ != INVALID_HANDLE_VALUE; }
  bool read_only() const override { return info_.dwFileAttributes & FILE_ATTRIBUTE_READONLY; }

  // A file's attributes belong to all its names: a hard link to a file
  // outside the tree keeps it read-only (and so the file stays).
  // SetFileAttributesW sets a link's own attributes.
  bool ClearReadOnly() override {
    if (!(info_.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && info_.nNumberOfLinks > 1) return false;
    DWORD attributes = info_.dwFileAttributes & ~FILE_ATTRIBUTE_READONLY;
    if (attributes == 0) attributes = FILE_ATTRIBUTE_NORMAL;
    if (!::SetFileAttributesW(path_.c_str(), attributes)) return false;
    info_.dwFileAttributes = attributes;
    return true;
  }

  std::optional<std::vector<FileName>> List() override {
    if (!folder()) return std::nullopt;
    WIN32_FIND_DATAW found{};
    const HANDLE find = ::FindFirstFileW((path_ + L"\\*.*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return std::nullopt;
    std::vector<FileName> names;
    do {
      const std::wstring name = found.cFileName;
      if (name != L"." && name != L"..") names.push_back(name);
    } while (::FindNextFileW(find, &found));
    ::FindClose(find);
    return names;
  }

  std::unique_ptr<FolderEntry> Open(const FileName& name) override {
    if (!folder()) return nullptr;
    return OpenEntry(path_ + L"\\" + name, volume_);
  }

  bool Remove() override {
    const bool is_folder = info_.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
    Unpin();
    return is_folder ? ::RemoveDirectoryW(path_.c_str()) : ::DeleteFileW(path_.c_str());
  }

  // Looked at as itself first; a folder of the tree is then opened again for
  // listing, and entered only if that is still the same folder.
  // `volume` 0: the volume of the entry itself, for the top of a tree.
  static std::unique_ptr<WindowsEntry> OpenEntry(const std::wstring& path, DWORD volume) {
    const Opened look = OpenAsItself(path, kLookAccess, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    if (look.handle == INVALID_HANDLE_VALUE) return nullptr;
    ::CloseHandle(look.handle);
    if (!volume) volume = look.info.dwVolumeSerialNumber;
    HANDLE pin = INVALID_HANDLE_VALUE;
    if (IsPlainFolder(look.info) && look.info.dwVolumeSerialNumber == volume) {
      const Opened folder = OpenAsItself(path, kFolderAccess, kShareAllButDelete);
      if (folder.handle == INVALID_HANDLE_VALUE) return nullptr;
      if (!IsPlainFolder(folder.info) || !SameFile(folder.info, look.info)) {
        ::CloseHandle(folder.handle);
        return nullptr;
      }
      pin = folder.handle;
    }
    return std::make_unique<WindowsEntry>(pin, path, look.info, volume);
  }

 private:
  void Unpin() {
    if (pin_ != INVALID_HANDLE_VALUE) ::CloseHandle(pin_);
    pin_ = INVALID_HANDLE_VALUE;
  }

  HANDLE pin_;
  std::wstring path_;
  BY_HANDLE_FILE_INFORMATION info_;
  DWORD volume_;
};

}  // namespace

std::unique_ptr<FolderEntry> OpenFolderTree(const std::wstring& path) {
  std::unique_ptr<WindowsEntry> top = WindowsEntry::OpenEntry(path, 0);
  if (!top || !top->folder()) return nullptr;
  return top;
}

}  // namespace lv::os
