// The Windows desktop the tests run on: the real backend, with two things of
// the machine kept out of reach. A test may put the program's folder (where
// static.ini and servers.ini are read and written) in a folder of its own,
// nothing opens in the user's browser (the addresses are kept for the test
// to look at instead), and the cache cleaner's memory trim finds the test
// program alone, so no test touches another process of the machine.
#pragma once

#include "platform/win32/win32_platform.h"

#include <gtest/gtest.h>

#include <mutex>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace lv::win32 {

class TestDesk : public Win32Platform {
 public:
  struct ShellOpened {
    std::wstring address;
    int show_cmd;
    bool operator==(const ShellOpened&) const = default;
  };

  std::wstring ModulePath() override {
    std::lock_guard lock(mutex_);
    return module_path_.empty() ? Win32Platform::ModulePath() : module_path_;
  }
  void ShellOpen(const std::wstring& address, int show_cmd) override {
    std::lock_guard lock(mutex_);
    shell_opened_.push_back({address, show_cmd});
  }
  std::optional<std::vector<os::ProcessId>> ListProcesses() override {
    return std::vector<os::ProcessId>{::GetCurrentProcessId()};
  }
  bool TrimProcessWorkingSet(os::ProcessId id) override {
    {
      std::lock_guard lock(mutex_);
      trimmed_.push_back(id);
    }
    return Win32Platform::TrimProcessWorkingSet(id);
  }

  // Empty: the test program's own path again.
  void SetModulePath(std::wstring path) {
    std::lock_guard lock(mutex_);
    module_path_ = std::move(path);
  }
  // What ShellOpen was asked to open since the last call, in order.
  std::vector<ShellOpened> TakeShellOpened() {
    std::lock_guard lock(mutex_);
    return std::exchange(shell_opened_, {});
  }
  // The processes the cache cleaner trimmed since the last call, in order.
  std::vector<os::ProcessId> TakeTrimmed() {
    std::lock_guard lock(mutex_);
    return std::exchange(trimmed_, {});
  }

 private:
  std::mutex mutex_;
  std::wstring module_path_;
  std::vector<ShellOpened> shell_opened_;
  std::vector<os::ProcessId> trimmed_;
};

inline void PrintTo(const TestDesk::ShellOpened& o, std::ostream* os) {
  *os << ::testing::PrintToString(o.address) << " shown " << o.show_cmd;
}

// The desktop of the whole test program (win32_environment.cpp).
TestDesk& desk();

}  // namespace lv::win32
