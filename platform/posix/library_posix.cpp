#include <dlfcn.h>

#include "platform/os.h"
#include "platform/text.h"

namespace lv::os {

// By full path, so only the file beside the program is ever loaded, and
// with its own symbols kept to itself.
void* LoadLibraryFile(const std::wstring& path) { return ::dlopen(ToUtf8(path).c_str(), RTLD_NOW | RTLD_LOCAL); }

void* FindExport(void* library, const char* name) { return library ? ::dlsym(library, name) : nullptr; }

}  // namespace lv::os
