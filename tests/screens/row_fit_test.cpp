/*
 * Checks with a table of rows how a row too long for its width is shortened by narrowing its inner
 * runs of blanks, and when it is left too long.
 */
#include "screens/row_fit.h"

#include <gtest/gtest.h>

#include <string>

namespace balanzo {
namespace {

struct Case {
  const char* name;
  std::string row;
  std::size_t width;
  std::string fitted;
};

// Blanks go one at a time from the run that is widest at that moment. With "a     b   c" at width
// 7, four must go: the run of five drops to three, then both runs of three drop to two.
TEST(RowFitTest, TakesTheExcessOutOfTheWidestRunsOfBlanks) {
  const Case cases[] = {
      {"a row that fits stays", "  23.1% -  82 lbs              48.5% - 172 lbs                90 lbs - 25.4%", 80,
       "  23.1% -  82 lbs              48.5% - 172 lbs                90 lbs - 25.4%"},
      {"exactly the width stays", "a" + std::string(78, ' ') + "b", 80, "a" + std::string(78, ' ') + "b"},
      {"the widest run first", "ab    cd  ef", 10, "ab  cd  ef"},
      {"equal runs: the leftmost first", "a   b   c", 8, "a  b   c"},
      {"runs are evened out", "a     b   c", 7, "a  b  c"},
      {"leading blanks and single blanks stay", "   x y  z", 8, "   x y z"},
      {"every run keeps a blank; the rest stays too long", "a  b  c", 4, "a b c"},
      {"no run to take from", "%1234567%", 5, "%1234567%"},
      {"the side row of a car of 2820 lb",
       "  50.7% - %1430 lbs      CROSS WEIGHT = 50.4% - %1420 lbs        %1390 lbs - 49.3%", 80,
       "  50.7% - %1430 lbs      CROSS WEIGHT = 50.4% - %1420 lbs      %1390 lbs - 49.3%"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fitRow(c.row, c.width), c.fitted) << c.name;
  }
}

}  // namespace
}  // namespace balanzo
