#include "terminal/key_wait.h"

#include <gtest/gtest.h>

#include <vector>

namespace balanzo {
namespace {

// How long one wait for keys blocks: what is left of its timeout, cut short
// while the decoder holds bytes that are due sooner.
TEST(KeyWaitTest, BlocksForWhatIsLeftButNoLongerThanTheHeldBytesAllow) {
  KeyDecoder idle;
  KeyDecoder holding;
  std::vector<Key> keys;
  holding.feed("\x1b", 100, keys);  // a lone Escape: due at 150

  const KeyWait withLimit(1000, 0);
  EXPECT_EQ(withLimit.blockMs(0, idle), 1000);
  EXPECT_EQ(withLimit.blockMs(400, idle), 600);
  EXPECT_EQ(withLimit.blockMs(1200, idle), 0) << "never negative once over";
  EXPECT_EQ(withLimit.blockMs(110, holding), 40);
  EXPECT_EQ(withLimit.blockMs(200, holding), 0) << "the Escape is due";

  const KeyWait withoutLimit(-1, 0);
  EXPECT_EQ(withoutLimit.blockMs(5000, idle), -1);
  EXPECT_EQ(withoutLimit.blockMs(120, holding), 30);

  const KeyWait shortOne(20, 100);
  EXPECT_EQ(shortOne.blockMs(110, holding), 10) << "the timeout comes first";
}

TEST(KeyWaitTest, IsOverOnceItsTimeoutHasPassed) {
  const KeyWait wait(50, 1000);
  EXPECT_FALSE(wait.over(1049));
  EXPECT_TRUE(wait.over(1050));
  EXPECT_FALSE(KeyWait(-1, 0).over(1'000'000));
  EXPECT_TRUE(KeyWait(0, 7).over(7));
}

TEST(KeyWaitTest, AtMostKeepsTheShorterLimit) {
  EXPECT_EQ(KeyWait::atMost(-1, -1), -1);
  EXPECT_EQ(KeyWait::atMost(-1, 250), 250);
  EXPECT_EQ(KeyWait::atMost(100, -1), 100);
  EXPECT_EQ(KeyWait::atMost(100, 250), 100);
  EXPECT_EQ(KeyWait::atMost(300, 250), 250);
}

}  // namespace
}  // namespace balanzo
