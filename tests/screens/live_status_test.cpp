// The live rows as text: each corner's sign and word, the tare offset, the
// source row and the message row; and the live keys of the menu, none of
// them a key of the main screen.
#include "screens/live_status.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "screens/menu.h"
#include "support/console_fixture.h"

namespace balanzo {
namespace {

// A fault or offset left out means none, so the calls below name just what their case is about.
CornerView viewOf(CornerStatus status, CornerFault fault = CornerFault::None, double offset = 0) {
  CornerView view;
  view.status = status;
  view.fault = fault;
  view.offset = offset;
  return view;
}

TEST(LiveStatusTest, EachStateHasASignAndAWord) {
  struct Case {
    CornerView view;
    // Typed wins over the view's status: a Stable corner that was typed reads "#LF TYPED", not
    // "=LF STABLE".
    bool typed;
    const char* cell;
  };
  // An offset of 0 prints nothing; others start at the 14th column of the cell with one rounded
  // decimal, so 1.24 gives T1.2 and -12.46 gives T-12.5.
  const Case cases[] = {
      {viewOf(CornerStatus::Waiting), false, ".LF WAITING          "},
      {viewOf(CornerStatus::Moving), false, "~LF MOVING           "},
      {viewOf(CornerStatus::Settling), false, "+LF SETTLING         "},
      {viewOf(CornerStatus::Stable), false, "=LF STABLE           "},
      {viewOf(CornerStatus::Stale), false, "?LF STALE            "},
      {viewOf(CornerStatus::Fault, CornerFault::Overload), false, "!LF FAULT OL         "},
      {viewOf(CornerStatus::Fault, CornerFault::Negative), false, "!LF FAULT <0         "},
      {viewOf(CornerStatus::Fault, CornerFault::NotANumber), false, "!LF FAULT NaN        "},
      {viewOf(CornerStatus::Stable), true, "#LF TYPED            "},
      {viewOf(CornerStatus::Stable, CornerFault::None, 1.24), false, "=LF STABLE   T1.2    "},
      {viewOf(CornerStatus::Moving, CornerFault::None, -12.46), false, "~LF MOVING   T-12.5  "},
  };
  for (const Case& c : cases) {
    const std::string cell = cornerCell(Corner::LF, c.view, c.typed, c.view.offset);
    // The expected texts are 21 characters long and are cut to the cell's 20 columns, so trailing
    // blanks count in the comparison.
    EXPECT_EQ(cell, std::string(c.cell).substr(0, 20)) << c.cell;
  }
  // The sign alone tells the state apart (never a colour alone): no two
  // states share one.
  std::set<char> signs;
  for (const CornerStatus status : {CornerStatus::Waiting, CornerStatus::Moving, CornerStatus::Settling,
                                    CornerStatus::Stable, CornerStatus::Stale, CornerStatus::Fault}) {
    signs.insert(cornerSign(viewOf(status), false).sign);
  }
  signs.insert(cornerSign(viewOf(CornerStatus::Stable), true).sign);
  // Six statuses plus the typed corner make seven; the set drops duplicates, so a shared sign
  // would leave fewer.
  EXPECT_EQ(signs.size(), 7u);
}

TEST(LiveStatusTest, RowsAreEightyColumnsWithoutControlBytes) {
  // Four cells of 20 columns fill the 80 with no separator between them. RR is Settling but typed,
  // so the typed sign must show.
  const std::array<std::string, 4> cells = {
      cornerCell(Corner::LF, viewOf(CornerStatus::Stable), false, 0),
      cornerCell(Corner::RF, viewOf(CornerStatus::Moving), false, 0),
      cornerCell(Corner::LR, viewOf(CornerStatus::Stale), false, 0),
      cornerCell(Corner::RR, viewOf(CornerStatus::Settling), true, 0)};
  EXPECT_EQ(cornerRow(cells),
            "=LF STABLE          ~RF MOVING          ?LR STALE           #RR TYPED           ");
  // The prefix takes 19 columns and the name 10, which leaves 51 blanks to reach 80.
  EXPECT_EQ(sourceRow(false, "/dev/pts/3"), "  LIVE  FOLLOWING  /dev/pts/3" + std::string(51, ' '));
  // HELD is padded to the width of FOLLOWING, so the source name starts in the same column in both
  // states.
  EXPECT_EQ(sourceRow(true, "x").substr(0, 20), "  LIVE  HELD       x");
  // The name has 107 characters for the 61 columns left, so it must be cut. The escape and the
  // newline each become one '?', which keeps the column count right.
  const std::string hostile = sourceRow(false, "a\x1b[2Jb\n" + std::string(100, 'z'));
  EXPECT_EQ(hostile.size(), 80u);
  EXPECT_EQ(hostile.substr(19, 8), "a?[2Jb?z") << "control bytes are never acted on";
  // An empty message is still a full row of blanks, enough to overwrite an earlier message.
  EXPECT_EQ(messageRow(""), std::string(80, ' '));
  EXPECT_EQ(messageRow("nothing understood").substr(0, 20), "  nothing understood");
}

TEST(LiveMenuTest, TheLiveKeysAreNoKeysOfTheMainScreen) {
  // The labels change with held and tared, but both keys must answer in all four combinations.
  for (const bool held : {false, true}) {
    for (const bool tared : {false, true}) {
      const LiveMenuOptions options{held, tared};
      for (const char key : {'L', 'l', 'Z', 'z'}) {
        ASSERT_TRUE(liveMenuEntry(key, options)) << key;
        EXPECT_FALSE(mainMenuEntry(key, {.setupTools = true})) << key << " is a main screen key";
        EXPECT_FALSE(mainMenuEntry(key, {.setupTools = false})) << key << " is a main screen key";
      }
    }
  }
  // The same rule from the other side, over every byte value. The counter is an int because a
  // std::uint8_t would wrap at 255 and never end the loop.
  for (int key = 0; key < 256; ++key) {
    if (mainMenuEntry(static_cast<std::uint8_t>(key), {.setupTools = true})) {
      EXPECT_FALSE(liveMenuEntry(static_cast<std::uint8_t>(key), {})) << key;
    }
  }
}

using LiveMenuRowTest = testing::ConsoleFixture;

TEST_F(LiveMenuRowTest, LabelsFollowTheStateOnRowTwentyThree) {
  drawLiveMenu(console, {.held = true, .tared = true});
  EXPECT_EQ(row(23), "  (L)  FOLLOW LIVE READINGS                    (Z)  UNDO ZERO OF PADS");
  // Drawn over the first menu on purpose: its last label is one character longer, so a draw that
  // did not blank the rest would leave an S behind.
  drawLiveMenu(console, {});
  EXPECT_EQ(row(23), "  (L)  HOLD LIVE READINGS                      (Z)  ZERO STABLE PADS");
  EXPECT_EQ(row(24), "") << "the row below is left alone";
}

}  // namespace
}  // namespace balanzo
