// The cache cleaner: the run behind the clear-cache button, and the folder
// walk on a real tree.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "game/cache_cleaner.h"
#include "support/game_fixture.h"

namespace lv {
namespace {

namespace fs = std::filesystem;
using headless::DrawOp;

constexpr int kSpinnerImage = 158, kCleaningFace = 135;

class CacheCleanerTest : public testing::GameTest {
 protected:
  void Open() {
    StartLauncher();
    launcher->m_bGameMaximized = 0;
    OpenGame();
    cache_folder = folder / "web-cache";
    fs::create_directories(cache_folder / "WebKitCache" / "Version 16");
    folder.Write("web-cache/WebKitCache/Version 16/record", "cached");
    desk.SetInternetCacheFolder(FromUtf8(cache_folder.string()));
  }
  void PressClean() {
    const Rect& c = game->m_pShared->m_rcClean;
    Mouse(wm::MOUSEMOVE, c.left + 40, c.top + 5);
    Mouse(wm::LBUTTONUP, c.left + 40, c.top + 5);
  }
  // Until the success box is up; the cleaning thread shows it last.
  bool WaitForBox() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (desk.message_boxes().empty() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return !desk.message_boxes().empty();
  }
  // The spinner frames drawn so far, by index.
  std::vector<int> SpinnerFrames() {
    desk.Pump();
    std::vector<int> frames;
    for (const DrawOp& op : st().direct_draws) {
      if (op.image_id != kSpinnerImage) continue;
      const Rect& c = game->m_pShared->m_rcClean;
      EXPECT_EQ(op.dst, (Rect{c.left + 4, c.top + 4, c.left + 20, c.top + 20}));
      frames.push_back(op.src.left / 16);
    }
    return frames;
  }
  bool PaintedCleaningFace() {
    platform().InvalidateRect(h, nullptr, false);
    desk.Pump();
    for (const DrawOp& op : st().last_paint) {
      if (op.image_id == kCleaningFace) return true;
    }
    return false;
  }

  fs::path cache_folder;
};

TEST_F(CacheCleanerTest, ARunTrimsSpinsEmptiesTheCacheAndEndsWithTheSuccessBox) {
  Open();
  desk.SetProcesses(std::vector<os::ProcessId>{7, 11, 13});
  PressClean();
  EXPECT_TRUE(game->m_pShared->m_bCleaning);
  EXPECT_TRUE(PaintedCleaningFace());
  ASSERT_TRUE(desk.WaitForSleeps(2));  // the spinner's first step and the cleaner's pause
  PressClean();                         // a second press during the run does nothing
  int sleeps = 2;
  for (int step = 0; step < 12; ++step) {  // 960 ms: still cleaning
    desk.Advance(80);
    ASSERT_TRUE(desk.WaitForSleeps(++sleeps));
  }
  EXPECT_EQ(SpinnerFrames(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 1, 2, 3, 4, 5}));
  EXPECT_TRUE(desk.message_boxes().empty());
  EXPECT_EQ(desk.trimmed_processes(), (std::vector<os::ProcessId>{7, 11, 13}));
  EXPECT_EQ(desk.url_cache_clears(), 1);
  EXPECT_TRUE(fs::exists(cache_folder));
  EXPECT_TRUE(fs::is_empty(cache_folder));

  desk.Advance(80);  // past the cleaner's second: the run is over
  ASSERT_TRUE(WaitForBox());
  const auto box = desk.message_boxes()[0];
  EXPECT_EQ(box.text, L"清除缓存成功");
  EXPECT_EQ(box.caption, L"清除提示");
  EXPECT_EQ(box.flags, static_cast<unsigned>(mb::OK));
  EXPECT_EQ(box.owner, 0u);
  EXPECT_FALSE(game->m_pShared->m_bCleaning);
  // The spinner finishes the cycle it is in, then gives the button its face back.
  ASSERT_TRUE(desk.WaitForSleeps(++sleeps));
  st().invalidated.clear();
  desk.Advance(80);
  ASSERT_TRUE(desk.WaitForSleeps(++sleeps));
  desk.Advance(80);
  WaitForWorkersToEnd();
  EXPECT_EQ(SpinnerFrames().back(), 7);
  const std::vector<Rect>& inv = st().invalidated;
  EXPECT_EQ(std::count(inv.begin(), inv.end(), game->m_pShared->m_rcClean), 1);
  EXPECT_FALSE(PaintedCleaningFace());
  EXPECT_EQ(desk.message_boxes().size(), 1u);
  EXPECT_EQ(desk.url_cache_clears(), 1);

  PressClean();  // a new run once the last one is over
  EXPECT_TRUE(game->m_pShared->m_bCleaning);
}

TEST_F(CacheCleanerTest, ClosingTheGameDuringARunIsSafeAndTheRunStillReports) {
  Open();
  PressClean();
  ASSERT_TRUE(desk.WaitForSleeps(2));
  CloseGame();  // lets the workers run out on the desktop's clock
  ASSERT_TRUE(WaitForBox());
  EXPECT_EQ(desk.message_boxes()[0].text, L"清除缓存成功");
}

TEST_F(CacheCleanerTest, AProcessListThatCannotBeHadSaysSoAndTheRunGoesOnToTheSuccessBox) {
  Open();
  desk.SetProcesses(std::nullopt);
  PressClean();
  ASSERT_TRUE(WaitForBox());
  EXPECT_EQ(desk.message_boxes()[0].text, L"清除失败");
  EXPECT_EQ(desk.message_boxes()[0].caption, L"LumioVeyra");
  CloseGame();  // lets the workers run out on the desktop's clock
  ASSERT_EQ(desk.message_boxes().size(), 2u);
  EXPECT_EQ(desk.message_boxes()[1].text, L"清除缓存成功");
  EXPECT_TRUE(desk.trimmed_processes().empty());
  EXPECT_EQ(desk.url_cache_clears(), 1);
  EXPECT_TRUE(fs::is_empty(cache_folder));
}

// A cache folder as the engine and the desktop leave it, with a link out of it.
class FolderWalkTest : public ::testing::Test {
 protected:
  FolderWalkTest() {
    fs::create_directories(cache / "sub" / "deeper");
    fs::create_directories(cache / "keeps");
    fs::create_directories(outside / "inner");
    Write(cache / "page.html");
    Write(cache / "desktop.ini");
    Write(cache / "sub" / "deeper" / "script.js");
    Write(cache / "sub" / "locked.png");
    ::chmod((cache / "sub" / "locked.png").c_str(), 0444);
    Write(cache / "keeps" / "DeskTop.INI");
    Write(cache / "keeps" / "image.jpg");
    Write(outside / "precious.txt");
    Write(outside / "inner" / "more.txt");
    fs::create_directory_symlink(outside, cache / "folder-link");
    fs::create_symlink(outside / "precious.txt", cache / "file-link");
  }
  static void Write(const fs::path& p) { std::ofstream(p) << "x"; }
  static std::vector<std::string> Listing(const fs::path& root) {
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(root)) names.push_back(fs::relative(e.path(), root).string());
    std::sort(names.begin(), names.end());
    return names;
  }

  testing::TempFolder temp;
  fs::path cache = temp / "cache";
  fs::path outside = temp / "outside";
};

TEST_F(FolderWalkTest, EmptiesTheFolderButKeepsDesktopIniAndNeverFollowsALink) {
  EXPECT_TRUE(DeleteFolderContents(FromUtf8(cache.string()), false));
  EXPECT_EQ(Listing(cache), (std::vector<std::string>{"desktop.ini", "keeps", "keeps/DeskTop.INI"}));
  EXPECT_EQ(Listing(outside), (std::vector<std::string>{"inner", "inner/more.txt", "precious.txt"}));
}

TEST_F(FolderWalkTest, WithDesktopIniEverythingGoes) {
  EXPECT_TRUE(DeleteFolderContents(FromUtf8(cache.string()), true));
  EXPECT_TRUE(fs::is_empty(cache));
  EXPECT_EQ(Listing(outside).size(), 3u);
}

TEST_F(FolderWalkTest, AFolderThatCannotBeListedIsReported) {
  EXPECT_FALSE(DeleteFolderContents(FromUtf8((temp / "missing").string()), false));
  // The walk does not enter a link given as the folder itself either.
  EXPECT_FALSE(DeleteFolderContents(FromUtf8((cache / "folder-link").string()), true));
  EXPECT_EQ(Listing(outside).size(), 3u);
}

// What a walk that leaves the tree would reach: a folder of the user's own,
// with the same inner names as the tree, and a read-only file.
class LeavingTheTreeTest : public FolderWalkTest {
 protected:
  LeavingTheTreeTest() {
    fs::create_directories(home / "deeper");
    Write(home / "deeper" / "script.js");
    Write(home / "deeper" / "letter.txt");
    Write(home / "notes.txt");
    ::chmod((home / "notes.txt").c_str(), 0444);
  }
  ~LeavingTheTreeTest() override {
    for (const fs::path& mount : mounts) ::umount2(mount.c_str(), MNT_DETACH);
  }
  static mode_t Mode(const fs::path& p) {
    struct stat st {};
    ::lstat(p.c_str(), &st);
    return st.st_mode & 07777;
  }
  bool Mount(const char* source, const fs::path& at, const char* type, unsigned long flags) {
    fs::create_directories(at);
    if (::mount(source, at.c_str(), type, flags, nullptr) != 0) return false;
    mounts.push_back(at);
    return true;
  }

  fs::path home = temp / "home";
  std::vector<fs::path> mounts;
};

// A folder swapped for a link to the user's folder after it was listed: the
// walk keeps to the folder it listed (or removes the link), and what the
// link points at stays, whether the swap comes before the walk enters the
// folder (the first listing) or while it is inside (the second).
TEST_F(LeavingTheTreeTest, AFolderSwappedForALinkDuringTheWalkLeadsNowhere) {
  const fs::path tree = temp / "swapped";  // listed in a known order: the tree, sub, deeper
  for (int swap_after : {1, 2}) {
    SCOPED_TRACE(swap_after);
    fs::remove_all(tree);
    fs::remove_all(temp / "moved");
    fs::create_directories(tree / "sub" / "deeper");
    Write(tree / "sub" / "deeper" / "script.js");
    int listings = 0;
    EXPECT_TRUE(DeleteFolderContents(FromUtf8(tree.string()), false, [&] {
      if (++listings != swap_after) return;
      fs::rename(tree / "sub", temp / "moved");
      fs::create_directory_symlink(home, tree / "sub");
    }));
    EXPECT_EQ(Listing(home), (std::vector<std::string>{"deeper", "deeper/letter.txt", "deeper/script.js", "notes.txt"}));
  }
}

// A hard link shares its file's mode: making the link writable to remove it
// would make the file outside writable too.
TEST_F(LeavingTheTreeTest, AHardLinkGoesAndItsFileOutsideKeepsItsMode) {
  fs::create_hard_link(home / "notes.txt", cache / "sub" / "notes.txt");
  EXPECT_TRUE(DeleteFolderContents(FromUtf8(cache.string()), false));
  EXPECT_FALSE(fs::exists(cache / "sub"));
  EXPECT_EQ(Mode(home / "notes.txt"), 0444u);
}

// Names are bytes: one that is not UTF-8 is removed itself, not the name
// that a conversion would make of it.
TEST_F(LeavingTheTreeTest, NamesThatAreNotUtf8GoAsThemselves) {
  fs::create_directories(cache / "folder\xfe");
  Write(cache / "folder\xfe" / "bad\xff");
  Write(cache / "bad\xff");
  Write(cache / "bad\xEF\xBF\xBD");  // what a conversion makes of "bad\xff"
  EXPECT_TRUE(DeleteFolderContents(FromUtf8(cache.string()), false));
  EXPECT_EQ(Listing(cache), (std::vector<std::string>{"desktop.ini", "keeps", "keeps/DeskTop.INI"}));
}

// A file system mounted inside the tree (a tmpfs, or a bind mount of a folder
// of the same file system) is not the cache's: it is neither entered nor
// removed.
TEST_F(LeavingTheTreeTest, AFileSystemMountedInsideTheTreeIsLeftAlone) {
  if (::geteuid() != 0 || !Mount("lv-test", cache / "sub" / "tmpfs", "tmpfs", 0)) {
    GTEST_SKIP() << "mounting needs root (CAP_SYS_ADMIN), which this test runs without";
  }
  Write(cache / "sub" / "tmpfs" / "kept.txt");
  ASSERT_TRUE(Mount(home.c_str(), cache / "bound", nullptr, MS_BIND));
  EXPECT_TRUE(DeleteFolderContents(FromUtf8(cache.string()), true));
  EXPECT_TRUE(fs::exists(cache / "sub" / "tmpfs" / "kept.txt"));
  EXPECT_FALSE(fs::exists(cache / "sub" / "deeper"));
  EXPECT_EQ(Listing(home), (std::vector<std::string>{"deeper", "deeper/letter.txt", "deeper/script.js", "notes.txt"}));
}

}  // namespace
}  // namespace lv
