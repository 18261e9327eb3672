// The folder walk the cache cleaner empties a tree with, on a real temporary
// tree: entries opened by handle and looked at through it, a read-only file
// that goes once its attribute is cleared, a hard link whose file outside
// keeps its attribute, a folder that cannot be moved away while the walk is
// inside it, and a link that is removed without what it points at.
#include "platform/win32/windows_api.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "game/cache_cleaner.h"

namespace lv::os {
namespace {

bool Exists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }
bool ReadOnly(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_READONLY; }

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

std::vector<std::wstring> Sorted(std::vector<std::wstring> names) {
  std::sort(names.begin(), names.end());
  return names;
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
    MakeFile(kept());
  }

  void TearDown() override {
    ::SetFileAttributesW(kept().c_str(), FILE_ATTRIBUTE_NORMAL);
    ::SetFileAttributesW(locked().c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFolderContents(base_, true);
    ::RemoveDirectoryW(base_.c_str());
  }

  std::wstring tree() const { return base_ + L"\\tree"; }
  std::wstring sub() const { return tree() + L"\\sub"; }
  std::wstring locked() const { return sub() + L"\\locked.txt"; }
  std::wstring outside() const { return base_ + L"\\outside"; }
  std::wstring kept() const { return outside() + L"\\kept.txt"; }

  std::wstring base_;
};

TEST_F(FoldersTest, EntriesAreOpenedAndLookedAtThroughTheirHandles) {
  const std::unique_ptr<FolderEntry> top = OpenFolderTree(tree());
  ASSERT_NE(top, nullptr);
  EXPECT_TRUE(top->folder());
  EXPECT_EQ(Sorted(top->List().value_or(std::vector<std::wstring>{})), (std::vector<std::wstring>{L"plain.txt", L"sub"}));
  const std::unique_ptr<FolderEntry> plain = top->Open(L"plain.txt");
  ASSERT_NE(plain, nullptr);
  EXPECT_FALSE(plain->folder());
  EXPECT_FALSE(plain->read_only());
  EXPECT_FALSE(plain->List().has_value());
  EXPECT_EQ(top->Open(L"missing"), nullptr);

  EXPECT_EQ(OpenFolderTree(base_ + L"\\missing"), nullptr);
  EXPECT_EQ(OpenFolderTree(tree() + L"\\plain.txt"), nullptr) << "a file is no tree";
}

TEST_F(FoldersTest, AReadOnlyFileGoesOnceItsAttributeIsCleared) {
  const std::unique_ptr<FolderEntry> top = OpenFolderTree(tree());
  ASSERT_NE(top, nullptr);
  std::unique_ptr<FolderEntry> folder = top->Open(L"sub");
  ASSERT_NE(folder, nullptr);
  ASSERT_TRUE(folder->folder());
  {
    const std::unique_ptr<FolderEntry> file = folder->Open(L"locked.txt");
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->read_only());
    EXPECT_FALSE(file->Remove()) << "the system keeps a read-only file";
    EXPECT_TRUE(Exists(locked()));
    ASSERT_TRUE(file->ClearReadOnly());
    EXPECT_FALSE(ReadOnly(locked()));
    EXPECT_TRUE(file->Remove());
  }
  EXPECT_FALSE(Exists(locked()));
  EXPECT_TRUE(folder->Remove());
  folder.reset();
  EXPECT_FALSE(Exists(sub()));
}

// A hard link's attributes are its file's: clearing them to remove the link
// would leave the file outside the tree writable. The link stays instead.
TEST_F(FoldersTest, AHardLinkToAReadOnlyFileOutsideKeepsTheFileReadOnly) {
  const std::wstring link = sub() + L"\\hard.txt";
  ASSERT_TRUE(::CreateHardLinkW(link.c_str(), kept().c_str(), nullptr)) << ::GetLastError();
  MakeReadOnly(kept());
  EXPECT_TRUE(DeleteFolderContents(tree(), false));
  EXPECT_TRUE(ReadOnly(kept()));
  EXPECT_FALSE(Exists(locked()));
  EXPECT_FALSE(Exists(tree() + L"\\plain.txt"));
}

// The walk holds each folder it is in open without letting it be moved, so
// the folder cannot be swapped for a junction to somewhere else meanwhile.
TEST_F(FoldersTest, AFolderTheWalkIsInCannotBeMovedAway) {
  int listings = 0;
  BOOL moved = TRUE;
  EXPECT_TRUE(DeleteFolderContents(tree(), false, [&] {
    if (++listings == 2) moved = ::MoveFileW(sub().c_str(), (base_ + L"\\moved").c_str());
  }));
  EXPECT_EQ(listings, 2);
  EXPECT_FALSE(moved);
  EXPECT_FALSE(Exists(sub()));
  EXPECT_FALSE(Exists(base_ + L"\\moved"));
}

// A link in the tree that points out of it is removed as a link, and what it
// points at stays as it was, read-only attribute included.
TEST_F(FoldersTest, AFolderLinkIsRemovedAsALinkNeverThroughIt) {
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
  MakeReadOnly(outside());
  EXPECT_EQ(OpenFolderTree(link), nullptr) << "a link is no tree";
  {
    const std::unique_ptr<FolderEntry> top = OpenFolderTree(tree());
    ASSERT_NE(top, nullptr);
    const std::unique_ptr<FolderEntry> entry = top->Open(L"link");
    ASSERT_NE(entry, nullptr);
    EXPECT_FALSE(entry->folder());
  }

  EXPECT_TRUE(DeleteFolderContents(tree(), false));
  EXPECT_FALSE(Exists(link));
  EXPECT_TRUE(Exists(kept()));
  EXPECT_TRUE(ReadOnly(outside()));
  ::SetFileAttributesW(outside().c_str(), FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace
}  // namespace lv::os
