#include "screens/page_header.h"

#include <gtest/gtest.h>

#include "support/console_fixture.h"

namespace balanzo {
namespace {

// The banner shows the version the build was made with (1.0).
using PageHeaderTest = testing::ConsoleFixture;

TEST_F(PageHeaderTest, ShowsTheMakerAndTheVersion) {
  drawPageHeader(console);
  EXPECT_EQ(row(1), "                         Software by HALVERN");
  EXPECT_EQ(row(2), "                            BALANZO v1.0");
  EXPECT_EQ(row(3), "");
}

}  // namespace
}  // namespace balanzo
