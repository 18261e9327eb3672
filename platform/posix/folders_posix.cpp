// The cache cleaner's folder walk, by descriptors: every entry is looked at
// and opened relative to the descriptor of the folder that holds it, never
// by a path rebuilt from names, so a folder swapped for a link while the
// walk is below it cannot lead the walk out of the tree.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstring>
#include <utility>

#include "platform/os.h"
#include "platform/text.h"

namespace lv::os {
namespace {

// Which file system an entry lies on. The mount id tells a bind mount of a
// folder of the same file system apart, which the device number does not;
// kernels before 5.8 give only the device.
struct Place {
  dev_t device = 0;
  std::uint64_t mount = 0;
  bool operator==(const Place&) const = default;
};

struct Status {
  mode_t mode = 0;
  nlink_t links = 0;
  ino_t inode = 0;
  Place place;
};

std::optional<Status> StatusAt(int folder, const char* name, int flags) {
  struct statx st {};
  if (::statx(folder, name, flags | AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_BASIC_STATS | STATX_MNT_ID, &st) != 0) {
    return std::nullopt;
  }
  const std::uint64_t mount = (st.stx_mask & STATX_MNT_ID) ? st.stx_mnt_id : 0;
  return Status{st.stx_mode, st.stx_nlink, st.stx_ino, Place{makedev(st.stx_dev_major, st.stx_dev_minor), mount}};
}

std::optional<Status> StatusOf(int fd) { return StatusAt(fd, "", AT_EMPTY_PATH); }

class PosixEntry : public FolderEntry {
 public:
  // `parent` (a descriptor of the folder holding the entry, -1 for the top)
  // stays open while this entry lives: the walk holds its folders open.
  PosixEntry(int parent, std::string name, Status status, int fd, Place tree)
      : parent_(parent), name_(std::move(name)), status_(status), fd_(fd), tree_(tree) {}
  ~PosixEntry() override {
    if (fd_ >= 0) ::close(fd_);
  }

  bool folder() const override { return fd_ >= 0; }
  bool read_only() const override { return folder() && !(status_.mode & S_IWUSR); }

  // Removing a file needs no permission on the file itself, only on its
  // folder, so only a folder's mode is ever changed: a file's mode is shared
  // with every hard link to it, in or out of the tree.
  bool ClearReadOnly() override {
    if (!folder()) return false;
    return ::fchmod(fd_, (status_.mode & 07777) | S_IWUSR) == 0;
  }

  std::optional<std::vector<FileName>> List() override {
    if (!folder()) return std::nullopt;
    // readdir needs a descriptor of its own, whose position it moves.
    const int listing = ::openat(fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) return std::nullopt;
    DIR* dir = ::fdopendir(listing);
    if (!dir) {
      ::close(listing);
      return std::nullopt;
    }
    std::vector<FileName> names;
    while (const dirent* d = ::readdir(dir)) {
      if (std::strcmp(d->d_name, ".") != 0 && std::strcmp(d->d_name, "..") != 0) names.emplace_back(d->d_name);
    }
    ::closedir(dir);
    return names;
  }

  std::unique_ptr<FolderEntry> Open(const FileName& name) override {
    if (!folder()) return nullptr;
    const std::optional<Status> status = StatusAt(fd_, name.c_str(), 0);
    if (!status || status->place != tree_) return nullptr;
    int fd = -1;
    if (S_ISDIR(status->mode)) {
      fd = ::openat(fd_, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      // Swapped for another folder between the look and the open: not entered.
      const std::optional<Status> opened = fd >= 0 ? StatusOf(fd) : std::nullopt;
      if (!opened || opened->inode != status->inode || opened->place != tree_) {
        if (fd >= 0) ::close(fd);
        return nullptr;
      }
    }
    return std::make_unique<PosixEntry>(fd_, name, *status, fd, tree_);
  }

  // unlinkat never follows a link: if the name was swapped for one, the link goes.
  bool Remove() override {
    if (parent_ < 0) return false;
    return ::unlinkat(parent_, name_.c_str(), folder() ? AT_REMOVEDIR : 0) == 0;
  }

 private:
  int parent_;
  std::string name_;
  Status status_;
  int fd_;  // open for a folder of the tree only
  Place tree_;
};

}  // namespace

std::unique_ptr<FolderEntry> OpenFolderTree(const std::wstring& path) {
  const int fd = ::open(ToUtf8(path).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return nullptr;
  const std::optional<Status> status = StatusOf(fd);
  if (!status) {
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<PosixEntry>(-1, std::string(), *status, fd, status->place);
}

}  // namespace lv::os
