// WinINet's URL cache as the tests look at it: ordinary entries as the
// browser leaves them, persistent cookies, and what the cache holds.
#pragma once

#include "platform/win32/windows_api.h"

#include <wininet.h>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace lv::win32 {

// The cache entry's type, or nullopt with the error when there is none.
inline std::optional<DWORD> EntryType(const std::wstring& url) {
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
inline std::wstring AddToCache(const wchar_t* url) {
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
inline std::wstring AYearOn() {
  constexpr std::uint64_t kFileTimeTicksPerDay = 24ull * 60 * 60 * 10000000;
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
// the cookie's host and path (`path` starts and ends with "/").
inline std::wstring CookieEntry(const std::wstring& path = L"/") {
  wchar_t user[256] = {};
  DWORD length = std::size(user);
  ::GetUserNameW(user, &length);
  return std::wstring(L"Cookie:") + user + L"@127.0.0.1" + path;
}

}  // namespace lv::win32
