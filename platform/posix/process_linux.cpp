#include <dirent.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/os.h"
#include "platform/text.h"

namespace lv::os {

std::wstring ModulePath() {
  char buffer[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return L"";
  return FromUtf8(std::string_view(buffer, static_cast<std::size_t>(n)));
}

// Linux has no privilege that corresponds; the program runs with the user's rights.
void EnableDebugPrivilege() {}

namespace {

#ifndef MADV_COLD
constexpr int MADV_COLD = 20;  // Linux 5.4
#endif
#ifndef SYS_pidfd_open
constexpr long SYS_pidfd_open = 434;  // Linux 5.3
#endif
#ifndef SYS_process_madvise
constexpr long SYS_process_madvise = 440;  // Linux 5.10
#endif

// The private anonymous writable mappings of a process (its heap, stacks of
// threads and anonymous memory), from its maps file: the memory that is its
// own working set. The kernel's own pages are left.
std::vector<iovec> PrivateMemory(const std::string& maps_path) {
  std::vector<iovec> ranges;
  std::ifstream maps(maps_path);
  std::string line;
  while (std::getline(maps, line)) {
    std::istringstream fields(line);
    std::string range, perms, offset, device, inode, path;
    fields >> range >> perms >> offset >> device >> inode;
    std::getline(fields >> std::ws, path);
    const bool anonymous = inode == "0" && (path.empty() || path == "[heap]" || path.starts_with("[anon:"));
    if (!anonymous || perms.size() < 4 || perms[1] != 'w' || perms[3] != 'p') continue;
    const std::size_t dash = range.find('-');
    if (dash == std::string::npos) continue;
    const std::uintptr_t start = std::stoull(range.substr(0, dash), nullptr, 16);
    const std::uintptr_t end = std::stoull(range.substr(dash + 1), nullptr, 16);
    ranges.push_back(iovec{reinterpret_cast<void*>(start), end - start});
  }
  return ranges;
}

// Marks pages cold rather than paging them out: they are first in line when
// the system needs memory, and nothing is written to swap now, so a trim
// after every page load costs no I/O and the game's memory comes back
// without a fault storm when nothing else wanted it. Refused for locked
// mappings and by kernels before 5.4; then nothing more can be done.
void MarkOwnMemoryCold() {
  for (const iovec& r : PrivateMemory("/proc/self/maps")) ::madvise(r.iov_base, r.iov_len, MADV_COLD);
}

}  // namespace

void TrimOwnWorkingSet() {
  ::malloc_trim(0);  // the heap's free pages go back to the system at once
  MarkOwnMemoryCold();
}

std::optional<std::vector<ProcessId>> ListProcesses() {
  DIR* proc = ::opendir("/proc");
  if (!proc) return std::nullopt;
  std::vector<ProcessId> ids;
  while (const dirent* entry = ::readdir(proc)) {
    char* end = nullptr;
    const unsigned long id = std::strtoul(entry->d_name, &end, 10);
    if (*entry->d_name && *end == '\0' && id > 0 && id <= UINT32_MAX) ids.push_back(static_cast<ProcessId>(id));
  }
  ::closedir(proc);
  return ids;
}

// Another process's memory is marked cold through process_madvise, which the
// kernel allows only to a caller that may trace the process and has
// CAP_SYS_NICE: for an ordinary user every other process is skipped, as a
// process that cannot be opened is on Windows.
bool TrimProcessWorkingSet(ProcessId id) {
  if (id == static_cast<ProcessId>(::getpid())) {
    TrimOwnWorkingSet();
    return true;
  }
  const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(id), 0));
  if (pidfd < 0) return false;
  const std::vector<iovec> ranges = PrivateMemory("/proc/" + std::to_string(id) + "/maps");
  bool allowed = true;
  for (std::size_t at = 0; at < ranges.size() && allowed; at += IOV_MAX) {
    const std::size_t count = std::min<std::size_t>(IOV_MAX, ranges.size() - at);
    if (::syscall(SYS_process_madvise, pidfd, ranges.data() + at, count, MADV_COLD, 0u) < 0) {
      // A range that went away meanwhile is no refusal.
      allowed = errno != EPERM && errno != ENOSYS && errno != EINVAL;
    }
  }
  ::close(pidfd);
  return allowed;
}

}  // namespace lv::os
