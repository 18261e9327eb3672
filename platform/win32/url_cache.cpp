// The WebBrowser control's web cache is WinINet's URL cache. Cookies live in
// that cache too, as entries of their own type, so it is emptied entry by
// entry and the cookies are left alone: the player stays signed in.
#include "platform/win32/win32_platform.h"

#include <shlobj.h>
#include <wininet.h>

#include <cstddef>
#include <vector>

namespace lv::win32 {
namespace {

// Room for one cache entry: the record and the strings the cache puts after it.
using EntryBuffer = std::vector<std::byte>;

INTERNET_CACHE_ENTRY_INFOW* EntryIn(EntryBuffer& buffer) {
  return reinterpret_cast<INTERNET_CACHE_ENTRY_INFOW*>(buffer.data());
}

// WinINet's way with variable-sized entries: a call without room fails and
// says how much the entry needs, and a call with that much room fills it in.
// `call` is FindFirstUrlCacheEntryW or FindNextUrlCacheEntryW bound to its
// other arguments; `buffer` is replaced with the new entry.
template <typename Call>
auto CallWithRoom(EntryBuffer& buffer, Call call) -> decltype(call(nullptr, nullptr)) {
  DWORD size = 0;
  const auto without_room = call(nullptr, &size);
  if (without_room || ::GetLastError() != ERROR_INSUFFICIENT_BUFFER) return without_room;
  buffer.assign(size, std::byte{});
  return call(EntryIn(buffer), &size);
}

}  // namespace

bool Win32Platform::DeleteUrlCacheEntries() {
  EntryBuffer buffer;
  const HANDLE find = CallWithRoom(buffer, [](INTERNET_CACHE_ENTRY_INFOW* entry, DWORD* size) {
    return ::FindFirstUrlCacheEntryW(nullptr, entry, size);  // no pattern: the cache's own entries
  });
  // An empty cache was opened all the same, and has nothing to delete.
  if (!find) return ::GetLastError() == ERROR_NO_MORE_ITEMS;
  do {
    const INTERNET_CACHE_ENTRY_INFOW* entry = EntryIn(buffer);
    // An entry in use stays until it is let go; the rest goes on regardless.
    if (!(entry->CacheEntryType & COOKIE_CACHE_ENTRY)) ::DeleteUrlCacheEntryW(entry->lpszSourceUrlName);
  } while (CallWithRoom(buffer, [find](INTERNET_CACHE_ENTRY_INFOW* entry, DWORD* size) {
    return ::FindNextUrlCacheEntryW(find, entry, size);
  }));
  ::FindCloseUrlCache(find);
  return true;
}

std::wstring Win32Platform::InternetCacheFolder() {
  wchar_t path[MAX_PATH] = {};
  // Asked, never created: a folder that is not there has nothing to clean.
  if (!::SHGetSpecialFolderPathW(nullptr, path, CSIDL_INTERNET_CACHE, FALSE)) return L"";
  return path;
}

}  // namespace lv::win32
