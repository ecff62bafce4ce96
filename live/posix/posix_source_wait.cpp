/*
 * Sleeps in poll() until a handle has something to report or the time is up; the outcome is not
 * passed on, so sources have to be read to learn it.
 */
#include <poll.h>

#include <climits>
#include <vector>

#include "live/source_wait.h"

namespace balanzo {

namespace {

class PollWait : public SourceWait {
 public:
  void wait(std::span<const std::intptr_t> handles, std::optional<Milliseconds> untilMs, const Clock& clock) override {
    std::vector<pollfd> ready;
    for (std::intptr_t handle : handles) ready.push_back({static_cast<int>(handle), POLLIN, 0});
    const auto left = timeLeftMs(untilMs, clock, INT_MAX);
    const int timeout = left ? static_cast<int>(*left) : -1;
    // With nothing to watch and no deadline, poll() would sleep on.
    if (ready.empty() && timeout < 0) return;
    ::poll(ready.data(), ready.size(), timeout);
  }
};

}  // namespace

SourceWait& hostSourceWait() {
  static PollWait wait;
  return wait;
}

}  // namespace balanzo
