// A clock the test moves by hand, for the live sources, the feed and
// balanzo read.
#pragma once

#include "live/reading_source.h"

namespace balanzo::testing {

class TestClock : public Clock {
 public:
  explicit TestClock(Milliseconds start = 0) : now(start) {}
  Milliseconds nowMs() const override { return now; }
  Milliseconds now;
};

}  // namespace balanzo::testing
