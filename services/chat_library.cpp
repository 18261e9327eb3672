#include "services/chat_library.h"

#include <memory>

#include "app/ravaruza_app.h"
#include "platform/os.h"
#include "platform/text.h"

namespace lv {
namespace {

#ifdef _WIN32
constexpr wchar_t kLibraryFile[] = L"ChatDesk_gm.dll";
#else
constexpr wchar_t kLibraryFile[] = L"ChatDesk_gm.so";
#endif

// The desk's account and the kind of service, the same in every call.
constexpr char kDeskAccount[] = "02169102";
constexpr char kDeskKey[] = "BQHmwss";
constexpr char kService[] = "cs";
// "咨询-" (an enquiry) in the ANSI code page, as the library expects it.
// Never destroyed: a blink thread may still call the library while the
// program ends.
const std::string& EnquiryLabel() {
  static const auto* label = new std::string(ToAnsi(L"咨询-"));
  return *label;
}

// The two texts differ in their exclamation mark, as players have always seen them.
constexpr wchar_t kCallbackMissing[] = L"DLL函数寻找失败!";
constexpr wchar_t kAccountMissing[] = L"DLL函数寻找失败！";

class LibraryFile : public ChatExports {
 public:
  explicit LibraryFile(void* module) : module_(module) {}
  void* Find(const char* name) override { return os::FindExport(module_, name); }

 private:
  void* module_;
};

ChatExports*& Installed() {
  static ChatExports* exports = nullptr;
  return exports;
}

template <class Fn>
Fn Export(ChatExports& chat, const char* name) {
  return reinterpret_cast<Fn>(chat.Find(name));
}

// The low byte carries the answer: a library may leave the rest undefined.
bool Yes(int result) { return (result & 0xFF) != 0; }

void SayMissing(Handle owner, const wchar_t* text) { platform().MessageBox(owner, text, kAppName, mb::OK); }

}  // namespace

ChatExports* ChatLibrary(const std::wstring& program_folder) {
  ChatExports*& exports = Installed();
  static bool tried = false;
  if (!exports && !tried) {
    tried = true;
    if (void* module = os::LoadLibraryFile(program_folder + kLibraryFile)) exports = new LibraryFile(module);
  }
  return exports;
}

void SetChatLibrary(ChatExports* exports) { Installed() = exports; }

bool ChatInit(ChatExports& chat, const std::string& server_host, const ImFields& f) {
  const auto init = Export<ChatInitFn>(chat, "init");
  return init && Yes(init(server_host.c_str(), kDeskAccount, kDeskKey, f[1].c_str(), f[4].c_str(), f[2].c_str(),
                          f[5].c_str(), f[3].c_str(), f[6].c_str(), kService));
}

void ChatSetCallback(ChatExports& chat, ChatCallback callback, Handle owner) {
  const auto ongetlok = Export<ChatOnGetLokFn>(chat, "ongetlok");
  if (!ongetlok) return SayMissing(owner, kCallbackMissing);
  ongetlok(callback);
}

bool ChatSetAccount(ChatExports& chat, const ImFields& f, Handle owner) {
  const auto setacc = Export<ChatSetAccFn>(chat, "setacc");
  if (!setacc) {
    SayMissing(owner, kAccountMissing);
    return false;
  }
  return Yes(setacc(kDeskAccount, kDeskKey, EnquiryLabel().c_str(), f[1].c_str()));
}

std::optional<std::wstring> ChatLink(ChatExports& chat, const ImFields& f) {
  const auto setlnk = Export<ChatSetLnkFn>(chat, "setlnk");
  if (!setlnk) return std::nullopt;
  const char* address = setlnk(kDeskAccount, kDeskKey, f[0].c_str(), EnquiryLabel().c_str(), f[1].c_str());
  return address ? FromUtf8(address) : std::wstring();
}

}  // namespace lv
