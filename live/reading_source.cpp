/*
 * Gives one shared steady clock, made on the first call; its epoch is unspecified, so only
 * differences between times mean anything.
 */
#include "live/reading_source.h"

#include <chrono>

namespace balanzo {

namespace {

class SteadyClock : public Clock {
 public:
  Milliseconds nowMs() const override {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  }
};

}  // namespace

const Clock& steadyClock() {
  static const SteadyClock clock;
  return clock;
}

}  // namespace balanzo
