// The running processes through Tool Help, and trimming a process's working set.
#include "platform/win32/windows_api.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace lv::os {
namespace {

bool Contains(const std::vector<ProcessId>& ids, ProcessId id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

TEST(Processes, ListIncludesOursWhichCanBeTrimmedUnlikeOneThatIsNotThere) {
  const std::optional<std::vector<ProcessId>> ids = ListProcesses();
  ASSERT_TRUE(ids.has_value());
  const ProcessId ours = ::GetCurrentProcessId();
  EXPECT_TRUE(Contains(*ids, ours));
  EXPECT_TRUE(TrimProcessWorkingSet(ours));

  ProcessId absent = 4;  // process ids are multiples of four
  while (Contains(*ids, absent)) absent += 4;
  EXPECT_FALSE(TrimProcessWorkingSet(absent));
}

}  // namespace
}  // namespace lv::os
