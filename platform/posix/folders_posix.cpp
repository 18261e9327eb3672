#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/os.h"
#include "platform/text.h"

namespace lv::os {

// A link is reported and removed as itself, never followed: entries are
// looked at with lstat, and a folder or file is opened with O_NOFOLLOW, so a
// folder that was swapped for a link after it was listed is not entered.
std::optional<std::vector<FolderEntry>> ListFolder(const std::wstring& path) {
  const std::string folder = ToUtf8(path);
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    ::close(fd);
    return std::nullopt;
  }
  std::vector<FolderEntry> entries;
  while (const dirent* d = ::readdir(dir)) {
    FolderEntry e;
    e.name = FromUtf8(d->d_name);
    struct stat st {};
    if (::lstat((folder + '/' + d->d_name).c_str(), &st) == 0) {
      e.link = S_ISLNK(st.st_mode);
      e.folder = S_ISDIR(st.st_mode);
      e.read_only = !e.link && !(st.st_mode & S_IWUSR);
    }
    entries.push_back(std::move(e));
  }
  ::closedir(dir);
  return entries;
}

bool ClearReadOnly(const std::wstring& path) {
  const int fd = ::open(ToUtf8(path).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  const bool done = ::fstat(fd, &st) == 0 && ::fchmod(fd, (st.st_mode & 07777) | S_IWUSR) == 0;
  ::close(fd);
  return done;
}

bool RemoveFile(const std::wstring& path) { return ::unlink(ToUtf8(path).c_str()) == 0; }

bool RemoveFolder(const std::wstring& path) { return ::rmdir(ToUtf8(path).c_str()) == 0; }

}  // namespace lv::os
