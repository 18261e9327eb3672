// A run of the game toolbar's cache cleaner on the real system: WinINet's URL
// cache loses its ordinary entries but keeps the cookies, the cache folder is
// emptied but for desktop.ini, and the run ends with its success box, which
// comes from the cleaning thread with no owner while the game window stays
// usable.
#include "game_window_fixture.h"
#include "url_cache_support.h"

#include <algorithm>
#include <iterator>
#include <optional>

namespace lv::win32 {
namespace {

constexpr wchar_t kBoxCaption[] = L"清除提示";
constexpr wchar_t kBoxText[] = L"清除缓存成功";
constexpr wchar_t kSite[] = L"http://127.0.0.1:1/cleaner/";
constexpr wchar_t kScript[] = L"http://127.0.0.1:1/cleaner/x.js";

bool Exists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool MakeFile(const std::wstring& path, DWORD attributes = FILE_ATTRIBUTE_NORMAL) {
  const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, attributes, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  ::WriteFile(file, "cached", 6, &written, nullptr);
  ::CloseHandle(file);
  return true;
}

HWND FindBox() { return ::FindWindowW(L"#32770", kBoxCaption); }

// Answers a message box as its OK button does.
void PressOk(HWND box) { ::PostMessageW(box, WM_COMMAND, mb::IDOK, 0); }

// Every folder below `folder` (at `path`), each after the folder that holds it; links are not entered.
void AddFoldersBelow(os::FolderEntry& folder, const std::wstring& path, std::vector<std::wstring>& out) {
  for (const std::wstring& name : folder.List().value_or(std::vector<std::wstring>{})) {
    const std::unique_ptr<os::FolderEntry> entry = folder.Open(name);
    if (!entry || !entry->folder()) continue;
    const std::wstring below = path + L"\\" + name;  // `out` grows below, so no reference into it
    out.push_back(below);
    AddFoldersBelow(*entry, below, out);
  }
}

BOOL CALLBACK AddText(HWND child, ::LPARAM texts) {
  wchar_t text[256] = {};
  ::GetWindowTextW(child, text, static_cast<int>(std::size(text)));
  reinterpret_cast<std::vector<std::wstring>*>(texts)->push_back(text);
  return TRUE;
}

// The texts of a window's children (a message box's text is a static control).
std::vector<std::wstring> ChildTexts(HWND parent) {
  std::vector<std::wstring> texts;
  ::EnumChildWindows(parent, AddText, reinterpret_cast<::LPARAM>(&texts));
  return texts;
}

// What a run may take out of the cache folder, and what it must leave:
//   lv_cleaner_probe.txt
//   lv_cleaner_probe\locked.txt      read-only
//   desktop.ini                      kept
//   lv_cleaner_kept\Desktop.ini      kept, and so its folder
class CacheCleaningTest : public GameWindowTest {
 protected:
  void SetUp() override {
    GameWindowTest::SetUp();
    if (HasFatalFailure()) return;
    cache_ = platform().InternetCacheFolder();
    ASSERT_FALSE(cache_.empty());
    ASSERT_TRUE(Exists(cache_)) << "WinINet makes its cache folder before the browser uses it";
    if (const std::unique_ptr<os::FolderEntry> top = os::OpenFolderTree(cache_)) AddFoldersBelow(*top, cache_, cache_folders_);
    made_desktop_ini_ = !Exists(desktop_ini());
    ASSERT_TRUE(MakeFile(probe_file())) << ::GetLastError();
    ASSERT_TRUE(::CreateDirectoryW(probe_folder().c_str(), nullptr)) << ::GetLastError();
    ASSERT_TRUE(MakeFile(probe_folder() + L"\\locked.txt", FILE_ATTRIBUTE_READONLY)) << ::GetLastError();
    if (made_desktop_ini_) {
      ASSERT_TRUE(MakeFile(desktop_ini(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) << ::GetLastError();
    }
    ASSERT_TRUE(::CreateDirectoryW(kept_folder().c_str(), nullptr)) << ::GetLastError();
    ASSERT_TRUE(MakeFile(kept_folder() + L"\\Desktop.ini")) << ::GetLastError();
  }

  void TearDown() override {
    // A run whose box was never answered would never end.
    if (const HWND box = FindBox()) PressOk(box);
    GameWindowTest::TearDown();
    if (cache_.empty()) return;
    const std::wstring locked = probe_folder() + L"\\locked.txt";
    ::SetFileAttributesW(locked.c_str(), FILE_ATTRIBUTE_NORMAL);
    for (const std::wstring& file : {probe_file(), locked, kept_folder() + L"\\Desktop.ini"}) {
      ::DeleteFileW(file.c_str());
    }
    for (const std::wstring& folder : {probe_folder(), kept_folder()}) ::RemoveDirectoryW(folder.c_str());
    if (made_desktop_ini_) {
      ::SetFileAttributesW(desktop_ini().c_str(), FILE_ATTRIBUTE_NORMAL);
      ::DeleteFileW(desktop_ini().c_str());
    }
    // Wine's WinINet makes the folders it keeps its files in only with its
    // index, which is in use and stays: once a run has taken them, the cache
    // stores nothing more in this process. They are put back for the tests
    // that follow.
    for (const std::wstring& folder : cache_folders_) ::CreateDirectoryW(folder.c_str(), nullptr);
  }

  std::wstring probe_file() const { return cache_ + L"\\lv_cleaner_probe.txt"; }
  std::wstring probe_folder() const { return cache_ + L"\\lv_cleaner_probe"; }
  std::wstring desktop_ini() const { return cache_ + L"\\desktop.ini"; }
  std::wstring kept_folder() const { return cache_ + L"\\lv_cleaner_kept"; }

  std::wstring cache_;
  std::vector<std::wstring> cache_folders_;  // as they were before the run
  bool made_desktop_ini_ = false;
};

TEST_F(CacheCleaningTest, ARunEmptiesTheCacheButItsCookiesAndDesktopIniAndEndsWithAnUnownedBox) {
  const std::wstring cached_file = AddToCache(kScript);
  ASSERT_FALSE(cached_file.empty()) << ::GetLastError();
  ASSERT_TRUE(::InternetSetCookieW(kSite, L"lv_cleaner", (L"kept; path=/cleaner/; expires=" + AYearOn()).c_str()));
  const std::wstring cookie = CookieEntry(L"/cleaner/");
  const std::optional<DWORD> cookie_type = EntryType(cookie);
  ASSERT_TRUE(cookie_type.has_value()) << "the persistent cookie is an entry of the cache";
  ASSERT_TRUE(*cookie_type & COOKIE_CACHE_ENTRY);

  desk().TakeTrimmed();
  game_->StartCacheClean();
  // The spinner's drawing comes to this thread meanwhile.
  HWND box = nullptr;
  ASSERT_TRUE(PumpUntil([&] { return (box = FindBox()) != nullptr; })) << "no success box";

  EXPECT_EQ(::GetWindow(box, GW_OWNER), nullptr);
  EXPECT_NE(::GetWindowThreadProcessId(box, nullptr), ::GetCurrentThreadId()) << "the box holds up the GUI thread";
  EXPECT_TRUE(::IsWindowEnabled(game_hwnd_)) << "the box keeps the player from the game";
  const std::vector<std::wstring> texts = ChildTexts(box);
  EXPECT_NE(std::find(texts.begin(), texts.end(), kBoxText), texts.end());
  EXPECT_EQ(game_->m_pShared->m_bCleaning, 0) << "the run is still under way while it reports its end";

  PressOk(box);
  ASSERT_TRUE(PumpUntil([&] { return !::IsWindow(box); })) << "the box stays";
  EXPECT_EQ(desk().TakeTrimmed(), std::vector<os::ProcessId>{::GetCurrentProcessId()});

  const std::optional<DWORD> script = EntryType(kScript);
  const DWORD error = ::GetLastError();
  EXPECT_FALSE(script.has_value());
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_FALSE(Exists(cached_file));
  EXPECT_EQ(EntryType(cookie), cookie_type) << "the cookie's entry went";

  EXPECT_FALSE(Exists(probe_file()));
  EXPECT_FALSE(Exists(probe_folder())) << "a read-only file kept its folder";
  EXPECT_TRUE(Exists(desktop_ini()));
  EXPECT_TRUE(Exists(kept_folder() + L"\\Desktop.ini"));
}

}  // namespace
}  // namespace lv::win32
