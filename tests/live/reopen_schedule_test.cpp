// A dropped source opens again a second after each drop, at once before
// any.
#include "live/reopen_schedule.h"

#include <gtest/gtest.h>

#include "support/test_clock.h"

namespace balanzo {
namespace {

TEST(ReopenSchedule, ASecondAfterEachDrop) {
  testing::TestClock clock(5000);
  ReopenSchedule reopen(clock);
  EXPECT_TRUE(reopen.due());
  reopen.dropped();
  EXPECT_EQ(reopen.dueMs(), 6000);
  // The source's next ready time: its handle's while open.
  EXPECT_EQ(reopen.nextReadyMs(false), 6000);
  EXPECT_EQ(reopen.nextReadyMs(true), std::nullopt);
  clock.now = 5999;
  EXPECT_FALSE(reopen.due());
  clock.now = 6000;
  EXPECT_TRUE(reopen.due());
  // Dropped again (the open failed): counted from this drop.
  clock.now = 6400;
  reopen.dropped();
  EXPECT_EQ(reopen.dueMs(), 7400);
  EXPECT_FALSE(reopen.due());
  clock.now = 9000;
  EXPECT_TRUE(reopen.due());
}

}  // namespace
}  // namespace balanzo
