// The boss-key value: (hot-key control flags << 16) + virtual key. Packing
// and unpacking give back each part; what the hot-key control is handed
// gives the same value back when the user keeps it; the registration
// modifiers carry exactly Alt, Ctrl and Shift; the key's name is built from
// its parts.
#include <fuzzer/FuzzedDataProvider.h>

#include <set>
#include <string>

#include "app/hotkey_codec.h"
#include "platform/common/key_names.h"
#include "support/fuzz_support.h"

namespace lv {
namespace {

using fuzz::Show;

std::string Hex(std::uint64_t v) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(v));
  return text;
}

// The name of the key alone; empty when it has none.
std::wstring KeyPart(unsigned vk) {
  const std::wstring name = HotKeyName(vk, 0);
  return name == L"无" ? L"" : name;
}

// Every key code a control can hold has its own name, or none.
bool CheckKeyNamesOnce() {
  std::set<std::wstring> seen;
  for (unsigned vk = 0; vk <= 0xFF; ++vk) {
    const std::wstring name = KeyPart(vk);
    if (name.empty()) continue;
    FUZZ_CHECK(seen.insert(name).second, "two keys are named " + Show(name));
    FUZZ_CHECK(name.find(L" + ") == std::wstring::npos, "the key name " + Show(name) + " holds the separator");
  }
  for (unsigned vk = 'A'; vk <= 'Z'; ++vk) FUZZ_CHECK(KeyPart(vk) == std::wstring(1, static_cast<wchar_t>(vk)), Hex(vk));
  for (unsigned n = 1; n <= 24; ++n) FUZZ_CHECK(KeyPart(0x6F + n) == L"F" + std::to_wstring(n), Hex(0x6F + n));
  return true;
}

}  // namespace
}  // namespace lv

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lv;
  static const bool names_checked = CheckKeyNamesOnce();
  (void)names_checked;
  FuzzedDataProvider in(data, size);
  const auto flags = in.ConsumeIntegral<std::uint8_t>();
  const auto vk = in.ConsumeIntegral<std::uint16_t>();
  const auto any = in.ConsumeIntegral<std::int32_t>();

  // Packing and unpacking.
  const std::int32_t value = MakeHotKeyValue(flags, vk);
  FUZZ_CHECK(value >= 0 && HotKeyVirtualKey(value) == vk && HotKeyFlags(value) == flags,
             Hex(flags) + "/" + Hex(vk) + " packed into " + Hex(static_cast<std::uint32_t>(value)));
  const auto bits = static_cast<std::uint32_t>(any);
  FUZZ_CHECK(HotKeyVirtualKey(any) == (bits & 0xFFFF) && HotKeyFlags(any) == ((bits >> 16) & 0xFF), Hex(bits));
  if ((bits >> 24) == 0) {
    FUZZ_CHECK(MakeHotKeyValue(HotKeyFlags(any), HotKeyVirtualKey(any)) == any, Hex(bits) + " did not repack");
  }

  // The control holds one byte of key and one of flags; a value it can show
  // comes back unchanged when the dialog is left as it is.
  const unsigned word = HotKeyControlWord(any);
  FUZZ_CHECK(word <= 0xFFFF && (word & 0xFF) == (bits & 0xFF) && (word >> 8) == HotKeyFlags(any), Hex(bits) + " -> " + Hex(word));
  if ((bits >> 24) == 0 && HotKeyVirtualKey(any) <= 0xFF) {
    FUZZ_CHECK(MakeHotKeyValue(word >> 8, word & 0xFF) == any, Hex(bits) + " changed in the dialog");
  }
  FUZZ_CHECK(HotKeyControlWord(kNoHotKey) == 0xFFFF, "no key");

  // RegisterHotKey's modifiers: Alt 1, Ctrl 2, Shift 4, nothing else.
  const unsigned modifiers = HotKeyFlagsToModifiers(flags);
  const unsigned expected = ((flags & HOTKEYF_ALT) ? 1u : 0u) + ((flags & HOTKEYF_CONTROL) ? 2u : 0u) +
                            ((flags & HOTKEYF_SHIFT) ? 4u : 0u);
  FUZZ_CHECK(modifiers == expected, Hex(flags) + " -> " + Hex(modifiers));

  // The name: the named modifiers in a fixed order, then the key.
  std::wstring name;
  for (const auto& [flag, text] : {std::pair{HOTKEYF_CONTROL, L"Ctrl"}, {HOTKEYF_SHIFT, L"Shift"}, {HOTKEYF_ALT, L"Alt"}}) {
    if (flags & flag) name += (name.empty() ? L"" : L" + ") + std::wstring(text);
  }
  const std::wstring key = KeyPart(vk);
  if (!key.empty()) name += (name.empty() ? L"" : L" + ") + key;
  if (name.empty()) name = L"无";
  FUZZ_CHECK(HotKeyName(vk, flags) == name, Hex(flags) + "/" + Hex(vk) + " named " + Show(HotKeyName(vk, flags)));
  return 0;
}
