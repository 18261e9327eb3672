// The outside customer-service chat library that runs the VIP chat:
// "ChatDesk_gm.dll" on Windows, "ChatDesk_gm.so" on Linux, in the program's
// folder, loaded once per process and never unloaded. Its four C exports
// are looked up by name before each use. Texts go to it in the ANSI code
// page and come back from it as UTF-8. The calls below may come from any
// thread: they enter the library one at a time.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "platform/platform.h"

// 32-bit Windows has two calling conventions, and the library uses both;
// everywhere else there is one.
#if defined(_WIN32) && defined(__i386__)
#define LV_CHAT_CDECL __attribute__((cdecl))
#define LV_CHAT_STDCALL __attribute__((stdcall))
#else
#define LV_CHAT_CDECL
#define LV_CHAT_STDCALL
#endif

namespace lv {

// The customer-service fields 0 to 6 in the ANSI code page.
using ImFields = std::array<std::string, 7>;

// The library's message callback: a chat page's address (UTF-8) when a
// message waits; non-zero when the notification was posted.
using ChatCallback = int(LV_CHAT_STDCALL*)(const char* utf8_address);

using ChatInitFn = int(LV_CHAT_CDECL*)(const char*, const char*, const char*, const char*, const char*,
                                       const char*, const char*, const char*, const char*, const char*);
using ChatOnGetLokFn = void(LV_CHAT_STDCALL*)(ChatCallback);
using ChatSetAccFn = int(LV_CHAT_CDECL*)(const char*, const char*, const char*, const char*);
using ChatSetLnkFn = const char*(LV_CHAT_CDECL*)(const char*, const char*, const char*, const char*, const char*);

// Where the exports come from: the library file, or a test's stand-in.
class ChatExports {
 public:
  virtual ~ChatExports() = default;
  virtual void* Find(const char* name) = 0;  // null when the library lacks it
};

// The library beside the program, loaded now if it is not loaded yet; null
// when there is none (yet: the player may put it there later).
ChatExports* LoadChatLibrary(const std::wstring& program_folder);
// The library loaded so far; null before.
ChatExports* LoadedChatLibrary();
// Puts another in the library's place; null leaves none loaded.
void SetChatLibrary(ChatExports* exports);

// The calls, in the order the customer service makes them. `owner` owns the
// message boxes that report a missing export.
// "init" with the customer-service server's host; false when it is missing or refuses.
bool ChatInit(ChatExports& chat, const std::string& server_host, const ImFields& fields);
// "ongetlok"; a missing one says so ("DLL函数寻找失败!").
void ChatSetCallback(ChatExports& chat, ChatCallback callback, Handle owner);
// "setacc"; false when it refuses, or is missing ("DLL函数寻找失败！").
bool ChatSetAccount(ChatExports& chat, const ImFields& fields, Handle owner);
// "setlnk": the chat page's address; nullopt when the export is missing.
std::optional<std::wstring> ChatLink(ChatExports& chat, const ImFields& fields);

}  // namespace lv
