#include "services/chat_library.h"

#include <atomic>
#include <mutex>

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
  void Load(void* module) { module_ = module; }
  void* Find(const char* name) override { return os::FindExport(module_, name); }

 private:
  std::atomic<void*> module_{nullptr};
};

// Never destroyed: a blink thread may still call the library while the
// program ends.
LibraryFile& File() {
  static auto* file = new LibraryFile;
  return *file;
}
std::atomic<ChatExports*>& Installed() {
  static std::atomic<ChatExports*> exports{nullptr};
  return exports;
}

// The blink threads and the GUI thread call the library, which promises
// nothing about calls from several threads, and the answer of "setlnk" lives
// only until its next call (the demo's desk frees it then): one call at a
// time, and its answer copied before the next. Never destroyed, as above.
std::unique_lock<std::mutex> EnterLibrary() {
  static auto* lock = new std::mutex;
  return std::unique_lock(*lock);
}

template <class Fn>
Fn Export(ChatExports& chat, const char* name) {
  return reinterpret_cast<Fn>(chat.Find(name));
}

// The low byte carries the answer: a library may leave the rest undefined.
bool Yes(int result) { return (result & 0xFF) != 0; }

void SayMissing(Handle owner, const wchar_t* text) { platform().MessageBox(owner, text, kAppName, mb::OK); }

}  // namespace

// The GUI thread loads; any thread may read what it loaded.
ChatExports* LoadChatLibrary(const std::wstring& program_folder) {
  if (ChatExports* loaded = LoadedChatLibrary()) return loaded;
  void* module = os::LoadLibraryFile(program_folder + kLibraryFile);
  if (!module) return nullptr;
  File().Load(module);
  SetChatLibrary(&File());
  return &File();
}

ChatExports* LoadedChatLibrary() { return Installed().load(); }

void SetChatLibrary(ChatExports* exports) { Installed().store(exports); }

bool ChatInit(ChatExports& chat, const std::string& server_host, const ImFields& f) {
  const auto init = Export<ChatInitFn>(chat, "init");
  if (!init) return false;
  const auto entered = EnterLibrary();
  return Yes(init(server_host.c_str(), kDeskAccount, kDeskKey, f[1].c_str(), f[4].c_str(), f[2].c_str(),
                  f[5].c_str(), f[3].c_str(), f[6].c_str(), kService));
}

void ChatSetCallback(ChatExports& chat, ChatCallback callback, Handle owner) {
  const auto ongetlok = Export<ChatOnGetLokFn>(chat, "ongetlok");
  if (!ongetlok) return SayMissing(owner, kCallbackMissing);
  const auto entered = EnterLibrary();
  ongetlok(callback);
}

bool ChatSetAccount(ChatExports& chat, const ImFields& f, Handle owner) {
  const auto setacc = Export<ChatSetAccFn>(chat, "setacc");
  if (!setacc) {
    SayMissing(owner, kAccountMissing);
    return false;
  }
  const auto entered = EnterLibrary();
  return Yes(setacc(kDeskAccount, kDeskKey, EnquiryLabel().c_str(), f[1].c_str()));
}

std::optional<std::wstring> ChatLink(ChatExports& chat, const ImFields& f) {
  const auto setlnk = Export<ChatSetLnkFn>(chat, "setlnk");
  if (!setlnk) return std::nullopt;
  const auto entered = EnterLibrary();
  const char* address = setlnk(kDeskAccount, kDeskKey, f[0].c_str(), EnquiryLabel().c_str(), f[1].c_str());
  return address ? FromUtf8(address) : std::wstring();
}

}  // namespace lv
