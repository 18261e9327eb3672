// The browser's web cache on WinINet: emptying it takes every entry but the
// cookies, which share the cache and keep the player signed in.
#include "platform/win32/win32_platform.h"
#include "url_cache_support.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <iterator>
#include <optional>
#include <thread>

namespace lv::win32 {
namespace {

constexpr wchar_t kSite[] = L"http://127.0.0.1:1/";
constexpr wchar_t kScript[] = L"http://127.0.0.1:1/x.js";

TEST(UrlCache, EmptyingItTakesEveryEntryButTheCookies) {
  const std::wstring file = AddToCache(kScript);
  ASSERT_FALSE(file.empty()) << ::GetLastError();
  ASSERT_TRUE(::InternetSetCookieW(kSite, L"lv_session", (L"kept; expires=" + AYearOn()).c_str()));
  ASSERT_TRUE(EntryType(kScript).has_value());
  const std::optional<DWORD> cookie = EntryType(CookieEntry());
  ASSERT_TRUE(cookie.has_value()) << "the persistent cookie is an entry of the cache";
  ASSERT_TRUE(*cookie & COOKIE_CACHE_ENTRY);

  // The cache folder the cleaner empties is where the cache keeps its files.
  const std::wstring folder = platform().InternetCacheFolder() + L"\\";
  EXPECT_EQ(_wcsnicmp(file.c_str(), folder.c_str(), folder.size()), 0) << file << " is not under " << folder;

  bool emptied = false;
  std::thread([&] { emptied = platform().DeleteUrlCacheEntries(); }).join();  // off the GUI thread, as the client does
  EXPECT_TRUE(emptied);

  const std::optional<DWORD> script = EntryType(kScript);
  const DWORD error = ::GetLastError();
  EXPECT_FALSE(script.has_value());
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_TRUE(EntryType(CookieEntry()).has_value()) << "the cookie's entry stays";
  wchar_t cookies[256] = {};
  DWORD size = std::size(cookies);
  ASSERT_TRUE(::InternetGetCookieW(kSite, nullptr, cookies, &size)) << ::GetLastError();
  EXPECT_NE(std::wstring(cookies).find(L"lv_session=kept"), std::wstring::npos) << cookies;
}

}  // namespace
}  // namespace lv::win32
