#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/os.h"

namespace lv {
namespace {

constexpr std::size_t kMiB = 1024 * 1024;

// A sanitizer's allocator keeps freed blocks in quarantine and touches its
// shadow memory on every access: what the tests that measure the heap would
// see is the sanitizer's doing, not the trim's.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define LV_SKIP_UNDER_SANITIZER() \
  GTEST_SKIP() << "a sanitizer's allocator keeps freed memory and touches its shadow: nothing to measure"
#else
#define LV_SKIP_UNDER_SANITIZER() (void)0
#endif

std::size_t ResidentBytes() {
  std::size_t size = 0, resident = 0;
  std::ifstream("/proc/self/statm") >> size >> resident;
  return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// A process's resident memory and the part of it used lately, from its
// smaps_rollup: pages marked cold lose their "referenced" mark.
struct Residence {
  std::size_t rss_kib = 0, referenced_kib = 0;
};
Residence ResidenceOf(pid_t pid) {
  std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
  rollup.ignore(4096, '\n');  // the heading line: the address range it sums up
  Residence r;
  std::string key;
  std::size_t kib = 0;
  while (rollup >> key >> kib) {
    if (key == "Rss:") r.rss_kib = kib;
    if (key == "Referenced:") r.referenced_kib = kib;
    rollup.ignore(64, '\n');
  }
  return r;
}

TEST(WorkingSetTrim, GivesBackFreedHeapMemory) {
  LV_SKIP_UNDER_SANITIZER();
  // Small blocks live inside the heap. Every other one is freed, so the
  // freed ones cannot merge into the heap's end, and free() alone leaves
  // their pages resident.
  constexpr std::size_t kBlock = 16 * 1024, kTotal = 64 * kMiB;
  std::vector<std::unique_ptr<char[]>> blocks(kTotal / kBlock);
  for (auto& block : blocks) {
    block.reset(new char[kBlock]);
    std::memset(block.get(), 0x5A, kBlock);
  }
  for (std::size_t n = 0; n < blocks.size(); n += 2) blocks[n].reset();
  const std::size_t before = ResidentBytes();
  os::TrimOwnWorkingSet();
  const std::size_t after = ResidentBytes();
  EXPECT_LT(after + kTotal / 4, before) << "before " << before / kMiB << " MiB, after " << after / kMiB << " MiB";
}

TEST(WorkingSetTrim, MarksMemoryInUseColdAndKeepsItsContents) {
  constexpr std::size_t kSize = 64 * kMiB;
  std::vector<unsigned char> kept(kSize);
  for (std::size_t i = 0; i < kSize; ++i) kept[i] = static_cast<unsigned char>(i * 131 + 7);
  const Residence before = ResidenceOf(::getpid());
  os::TrimOwnWorkingSet();
  const Residence after = ResidenceOf(::getpid());
  // Cold, not paged out: still resident, first in line when memory is short.
  EXPECT_LT(after.referenced_kib + kSize / 1024 / 2, before.referenced_kib);
  EXPECT_GT(after.rss_kib + kSize / 1024 / 2, before.rss_kib);
  for (std::size_t i = 0; i < kSize; ++i) {
    if (kept[i] != static_cast<unsigned char>(i * 131 + 7)) FAIL() << "changed at " << i;
  }
}

TEST(WorkingSetTrim, ReachesAnotherProcessWhereTheSystemAllowsIt) {
  LV_SKIP_UNDER_SANITIZER();
  constexpr std::size_t kSize = 32 * kMiB;
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::vector<char> memory(kSize, 1);
    (void)!::write(ready[1], "r", 1);
    ::pause();
    ::_exit(0);
  }
  char c;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  const Residence before = ResidenceOf(child);
  const bool trimmed = os::TrimProcessWorkingSet(static_cast<os::ProcessId>(child));
  const Residence after = ResidenceOf(child);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  if (!trimmed) GTEST_SKIP() << "the kernel lets only a caller with CAP_SYS_NICE touch another process's memory";
  EXPECT_LT(after.referenced_kib + kSize / 1024 / 2, before.referenced_kib);
}

TEST(WorkingSetTrim, ListsTheRunningProcessesAndSkipsOneThatIsGone) {
  const auto processes = os::ListProcesses();
  ASSERT_TRUE(processes);
  EXPECT_NE(std::find(processes->begin(), processes->end(), static_cast<os::ProcessId>(::getpid())),
            processes->end());
  EXPECT_FALSE(os::TrimProcessWorkingSet(0x7FFFFFF0u));
}

}  // namespace
}  // namespace lv
