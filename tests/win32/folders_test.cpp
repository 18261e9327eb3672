// The folder functions the cache cleaner empties a tree with, on a real
// temporary tree: what a listing reports, a read-only file that goes once its
// attribute is cleared, and a link that is removed without what it points at.
#include "platform/win32/windows_api.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>

namespace lv::os {
namespace {

struct Kind {
  bool folder, link, read_only;
  bool operator==(const Kind&) const = default;
};
void PrintTo(const Kind& k, std::ostream* os) {
  *os << (k.folder ? "folder" : "file") << (k.link ? " link" : "") << (k.read_only ? " read-only" : "");
}

// name -> kind, for comparing a listing without regard to its order.
std::map<std::wstring, Kind> Listing(const std::wstring& folder) {
  std::map<std::wstring, Kind> out;
  if (const auto entries = ListFolder(folder)) {
    for (const FolderEntry& e : *entries) out[e.name] = Kind{e.folder, e.link, e.read_only};
  }
  return out;
}

bool Exists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void MakeFile(const std::wstring& path) {
  const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << ::GetLastError();
  DWORD written = 0;
  ::WriteFile(file, "cached", 6, &written, nullptr);
  ::CloseHandle(file);
}

void MakeReadOnly(const std::wstring& path) {
  ASSERT_TRUE(::SetFileAttributesW(path.c_str(), ::GetFileAttributesW(path.c_str()) | FILE_ATTRIBUTE_READONLY));
}

// Under the temporary folder:
//   tree\plain.txt
//   tree\sub\locked.txt    read-only
//   outside\kept.txt       what a link in the tree may point at
class FoldersTest : public testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH] = {};
    ASSERT_NE(::GetTempPathW(MAX_PATH, temp), 0u);
    base_ = std::wstring(temp) + L"lv_folders_" + std::to_wstring(::GetCurrentProcessId()) + L"_" +
            std::to_wstring(::GetTickCount());
    for (const std::wstring& folder : {base_, tree(), sub(), outside()}) {
      ASSERT_TRUE(::CreateDirectoryW(folder.c_str(), nullptr)) << ::GetLastError();
    }
    MakeFile(tree() + L"\\plain.txt");
    MakeFile(locked());
    MakeReadOnly(locked());
    MakeFile(outside() + L"\\kept.txt");
  }

  void TearDown() override { RemoveTree(base_); }

  // Depth first, links removed as links.
  static void RemoveTree(const std::wstring& folder) {
    const auto entries = ListFolder(folder);
    for (const FolderEntry& e : entries.value_or(std::vector<FolderEntry>{})) {
      if (e.name == L"." || e.name == L"..") continue;
      const std::wstring path = folder + L"\\" + e.name;
      ClearReadOnly(path);
      if (e.folder && !e.link) RemoveTree(path);
      if (e.folder) {
        RemoveFolder(path);
      } else {
        RemoveFile(path);
      }
    }
    ClearReadOnly(folder);
    RemoveFolder(folder);
  }

  std::wstring tree() const { return base_ + L"\\tree"; }
  std::wstring sub() const { return tree() + L"\\sub"; }
  std::wstring locked() const { return sub() + L"\\locked.txt"; }
  std::wstring outside() const { return base_ + L"\\outside"; }

  std::wstring base_;
};

TEST_F(FoldersTest, ListingReportsFoldersFilesAndTheReadOnlyAttribute) {
  const std::map<std::wstring, Kind> tree_expected{
      {L".", {true, false, false}},
      {L"..", {true, false, false}},
      {L"plain.txt", {false, false, false}},
      {L"sub", {true, false, false}},
  };
  EXPECT_EQ(Listing(tree()), tree_expected);
  const std::map<std::wstring, Kind> sub_expected{
      {L".", {true, false, false}},
      {L"..", {true, false, false}},
      {L"locked.txt", {false, false, true}},
  };
  EXPECT_EQ(Listing(sub()), sub_expected);

  EXPECT_FALSE(ListFolder(base_ + L"\\missing").has_value());
}

TEST_F(FoldersTest, AReadOnlyFileGoesOnceItsAttributeIsCleared) {
  EXPECT_FALSE(RemoveFile(locked())) << "the system keeps a read-only file";
  EXPECT_FALSE(RemoveFolder(sub())) << "and a folder that is not empty";
  EXPECT_TRUE(Exists(locked()));

  ASSERT_TRUE(ClearReadOnly(locked()));
  EXPECT_FALSE(Listing(sub())[L"locked.txt"].read_only);
  EXPECT_TRUE(ClearReadOnly(locked())) << "clearing it again is no fault";
  EXPECT_TRUE(RemoveFile(locked()));
  EXPECT_TRUE(RemoveFolder(sub()));
  EXPECT_FALSE(Exists(sub()));
  EXPECT_EQ(Listing(tree()).count(L"sub"), 0u);

  EXPECT_FALSE(ClearReadOnly(locked())) << "nothing there";
  EXPECT_FALSE(RemoveFile(locked()));
}

// A link in the tree that points out of it: the cleaner clears the link's
// read-only attribute and removes it, and what it points at stays as it was.
TEST_F(FoldersTest, AFolderLinkIsReportedAndRemovedAsALinkNeverThroughIt) {
  const std::wstring link = tree() + L"\\link";
  // Some systems make links only for the privileged or in developer mode;
  // the flag that says so is refused by systems before it, and some report
  // success without making anything, so the link itself is looked at.
  if (!::CreateSymbolicLinkW(link.c_str(), outside().c_str(),
                             SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE)) {
    ::CreateSymbolicLinkW(link.c_str(), outside().c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY);
  }
  const DWORD link_attributes = ::GetFileAttributesW(link.c_str());
  if (link_attributes == INVALID_FILE_ATTRIBUTES || !(link_attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    GTEST_SKIP() << "no folder link could be made here: Wine 8 makes neither symbolic links (CreateSymbolicLinkW "
                    "reports success and makes nothing) nor junctions (FSCTL_SET_REPARSE_POINT is not supported); "
                    "Windows makes them with the privilege or in developer mode";
  }

  // SetFileAttributesW marks the link itself, never the folder behind it.
  const DWORD outside_attributes = ::GetFileAttributesW(outside().c_str());
  MakeReadOnly(link);
  EXPECT_EQ(::GetFileAttributesW(outside().c_str()), outside_attributes);
  EXPECT_EQ(Listing(tree())[L"link"], (Kind{true, true, true}));

  // Its target read-only: clearing the link's attribute leaves the target's.
  MakeReadOnly(outside());
  ASSERT_TRUE(ClearReadOnly(link));
  EXPECT_EQ(Listing(tree())[L"link"], (Kind{true, true, false}));
  EXPECT_NE(::GetFileAttributesW(outside().c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
  ASSERT_TRUE(ClearReadOnly(outside()));

  EXPECT_TRUE(RemoveFolder(link));
  EXPECT_FALSE(Exists(link));
  EXPECT_TRUE(Exists(outside() + L"\\kept.txt"));
}

}  // namespace
}  // namespace lv::os
