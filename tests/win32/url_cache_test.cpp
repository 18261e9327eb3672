// The browser's web cache on WinINet: emptying it takes every entry but the
// cookies, which share the cache and keep the player signed in.
#include "platform/win32/win32_platform.h"

#include <wininet.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cwchar>
#include <iterator>
#include <optional>
#include <thread>
#include <vector>

namespace lv::win32 {
namespace {

constexpr wchar_t kSite[] = L"http://127.0.0.1:1/";
constexpr wchar_t kScript[] = L"http://127.0.0.1:1/x.js";
constexpr std::uint64_t kFileTimeTicksPerDay = 24ull * 60 * 60 * 10000000;

// The cache entry's type, or nullopt with the error when there is none.
std::optional<DWORD> EntryType(const std::wstring& url) {
  DWORD size = 0;
  if (!::GetUrlCacheEntryInfoW(url.c_str(), nullptr, &size) && ::GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
    return std::nullopt;
  }
  std::vector<std::byte> buffer(size);
  auto* entry = reinterpret_cast<INTERNET_CACHE_ENTRY_INFOW*>(buffer.data());
  if (!::GetUrlCacheEntryInfoW(url.c_str(), entry, &size)) return std::nullopt;
  return entry->CacheEntryType;
}

// An ordinary entry, as the browser leaves a script it fetched; its file's path.
std::wstring AddToCache(const wchar_t* url) {
  wchar_t file[MAX_PATH] = {};
  if (!::CreateUrlCacheEntryW(url, 0, L"js", file, 0)) return L"";
  const HANDLE handle = ::CreateFileW(file, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD written = 0;
  ::WriteFile(handle, "var x;", 6, &written, nullptr);
  ::CloseHandle(handle);
  const FILETIME never{};
  if (!::CommitUrlCacheEntryW(url, file, never, never, NORMAL_CACHE_ENTRY, nullptr, 0, L"js", nullptr)) return L"";
  return file;
}

// A cookie's expiry a year from now, in the form Set-Cookie carries it.
std::wstring AYearOn() {
  FILETIME now{};
  ::GetSystemTimeAsFileTime(&now);
  ULARGE_INTEGER ticks;
  ticks.LowPart = now.dwLowDateTime;
  ticks.HighPart = now.dwHighDateTime;
  ticks.QuadPart += 365 * kFileTimeTicksPerDay;
  const FILETIME later{ticks.LowPart, ticks.HighPart};
  SYSTEMTIME time{};
  ::FileTimeToSystemTime(&later, &time);
  wchar_t text[INTERNET_RFC1123_BUFSIZE] = {};
  ::InternetTimeFromSystemTimeW(&time, INTERNET_RFC1123_FORMAT, text, sizeof text);
  return text;
}

// WinINet keeps a persistent cookie in the cache under the user's name and
// the cookie's host and path.
std::wstring CookieEntry() {
  wchar_t user[256] = {};
  DWORD length = std::size(user);
  ::GetUserNameW(user, &length);
  return std::wstring(L"Cookie:") + user + L"@127.0.0.1/";
}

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
