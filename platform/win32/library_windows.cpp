/*
 * Loads a DLL from a wide-character path and looks up an export in it; a null library yields null.
 */
#include "platform/win32/windows_api.h"

#include "platform/os.h"

namespace lv::os {

void* LoadLibraryFile(const std::wstring& path) { return ::LoadLibraryW(path.c_str()); }

void* FindExport(void* library, const char* name) {
  return library ? reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(library), name)) : nullptr;
}

}  // namespace lv::os
