/*
 * Turns a thread that fails to start, reported as std::system_error, into a false return.
 */
#include "services/worker_thread.h"

#include <system_error>
#include <thread>

namespace lv {

bool StartDetached(std::function<void()> work) {
  try {
    std::thread(std::move(work)).detach();
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

}  // namespace lv
