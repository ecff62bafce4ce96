#include "terminal/size_notice.h"

#include <gtest/gtest.h>

#include <vector>

namespace balanzo {
namespace {

TEST(SizeNotice, StandsBelowEightyByTwentyFour) {
  EXPECT_FALSE(tooSmallForScreen(80, 24));
  EXPECT_FALSE(tooSmallForScreen(200, 60));
  EXPECT_TRUE(tooSmallForScreen(79, 25));
  EXPECT_TRUE(tooSmallForScreen(80, 23));
  EXPECT_TRUE(tooSmallForScreen(0, 0));
}

TEST(SizeNotice, WordsWrappedToTheWidthAndCentredBothWays) {
  struct Case {
    int columns, rows;
    std::vector<NoticeLine> lines;
  };
  const Case cases[] = {
      {60, 20, {{10, 1, "BALANZO needs a terminal of at least 80 columns and 24 rows"}}},
      {79, 25, {{13, 11, "BALANZO needs a terminal of at least 80 columns and 24 rows"}}},
      {200, 5, {{3, 71, "BALANZO needs a terminal of at least 80 columns and 24 rows"}}},
      {30, 10, {{5, 1, "BALANZO needs a terminal of at"}, {6, 2, "least 80 columns and 24 rows"}}},
      // More lines than rows: from the top, the rest left out; a word wider
      // than the terminal is cut at its edge.
      {7, 3, {{1, 1, "BALANZO"}, {2, 1, "needs a"}, {3, 1, "termina"}}},
      {1, 1, {{1, 1, "B"}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tooSmallNoticeLayout(c.columns, c.rows), c.lines) << c.columns << "x" << c.rows;
  }
}

}  // namespace
}  // namespace balanzo
