// The time a wait for the sources has: up to the time asked for, none when
// it has passed, at most what the platform's wait takes, and no limit with
// no time.
#include "live/source_wait.h"

#include <gtest/gtest.h>

#include "support/test_clock.h"

namespace balanzo {
namespace {

TEST(SourceWaitTimeLeft, UpToTheTimeAndAtMostTheLongest) {
  struct Case {
    std::optional<Milliseconds> untilMs;
    Milliseconds longest;
    std::optional<Milliseconds> left;
  };
  const Case cases[] = {
      {std::nullopt, 100, std::nullopt}, {1250, 100000, 250}, {1000, 100000, 0}, {400, 100000, 0},
      {1000 + 99, 99, 99},               {1000 + 100, 99, 99}, {1000 + (Milliseconds{1} << 40), 2147483647, 2147483647},
  };
  const testing::TestClock clock(1000);
  for (const Case& c : cases) EXPECT_EQ(timeLeftMs(c.untilMs, clock, c.longest), c.left) << c.untilMs.value_or(-1);
}

}  // namespace
}  // namespace balanzo
