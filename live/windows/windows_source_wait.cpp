/*
 * Waits on the sources' event handles until one is set or the time is up, without telling the
 * caller which.
 */
#include <windows.h>

#include <vector>

#include "live/source_wait.h"

namespace balanzo {

namespace {

class HandleWait : public SourceWait {
 public:
  void wait(std::span<const std::intptr_t> handles, std::optional<Milliseconds> untilMs, const Clock& clock) override {
    std::vector<HANDLE> events;
    for (std::intptr_t handle : handles) {
      // WaitForMultipleObjects fails when given more handles than this.
      if (events.size() < MAXIMUM_WAIT_OBJECTS) events.push_back(reinterpret_cast<HANDLE>(handle));
    }
    // INFINITE itself is no time: the longest wait for a time is one less.
    const auto left = timeLeftMs(untilMs, clock, INFINITE - 1);
    const DWORD timeout = left ? static_cast<DWORD>(*left) : INFINITE;
    if (events.empty()) {
      // Sleep(INFINITE) would never return, so with no handle and no time the wait ends at once.
      if (timeout != INFINITE) Sleep(timeout);
      return;
    }
    WaitForMultipleObjects(static_cast<DWORD>(events.size()), events.data(), FALSE, timeout);
  }
};

}  // namespace

SourceWait& hostSourceWait() {
  static HandleWait wait;
  return wait;
}

}  // namespace balanzo
