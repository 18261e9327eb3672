// Worker threads that nobody waits for.
#pragma once

#include <functional>

namespace lv {

// Runs `work` on a thread of its own and lets it go. False when the system
// would not start a thread: the caller carries on without the worker rather
// than end the program.
bool StartDetached(std::function<void()> work);

}  // namespace lv
