// The main screen with live readings on a scripted console: a fake pad's
// lines at their times (the terminal's virtual clock), the corners settling
// into the table and the sheet, a turn of the bolt moving the cross, the
// hold, the tare, a corner typed by hand, the feed's messages, and the save
// of exactly what the screen showed.
#include "screens/live_main_loop.h"

#include <cmath>
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "console/console.h"
#include "settings/settings_file.h"
#include "support/fake_reading_source.h"
#include "support/host_file_ops.h"
#include "support/scripted_terminal.h"
#include "support/temp_directory.h"

namespace balanzo {
namespace {

using testing::FakePipe;
using testing::FakeReadingSource;
using testing::ScriptedTerminal;

constexpr std::intptr_t kPadHandle = 5;
constexpr char kEmptyPoundsFile[] = "-1,0,0,0,0,0,0,0,0,0\r\n0,0,0,0,0,0,0\r\n";

std::string ownLine(int lf, int rf, int lr, int rr) {
  return "LF=" + std::to_string(lf) + " RF=" + std::to_string(rf) + " LR=" + std::to_string(lr) +
         " RR=" + std::to_string(rr) + "\n";
}

class LiveMainScreenTest : public ::testing::Test {
 protected:
  testing::TempDirectory directory;
  ScriptedTerminal terminal;
  Console console{terminal};
  WeightSheet sheet;
  std::shared_ptr<FakePipe> pad = std::make_shared<FakePipe>();
  int status = -1;

  void SetUp() override { testing::TempDirectory::write("balanzo.ini", kEmptyPoundsFile); }

  // The pad sends `line` every `periodMs` for `forMs`.
  void send(const std::string& line, int forMs, int periodMs = 50) {
    for (int t = 0; t < forMs; t += periodMs) {
      terminal.pause(periodMs).source(kPadHandle, [this, line] { pad->send(line); });
    }
  }
  void press(const std::string& keys) {
    for (char c : keys) terminal.pause(5).keys(std::string(1, c));
  }
  void run(bool tools = false) {
    std::vector<FeedSource> sources;
    sources.push_back({std::make_unique<FakeReadingSource>(kPadHandle, "/dev/ttyUSB0", pad), {}, {}});
    status = runLiveProgram(console, sheet, SettingsFile(testing::hostOps(), "balanzo.ini"),
                            LiveReadings{std::move(sources), {}, nullptr, nullptr}, {.setupTools = tools});
  }
  std::string row(int r) const { return terminal.row(r); }
  // Every row `r` the screen showed, each once.
  std::set<std::string> rowsShown(int r) const {
    std::set<std::string> rows;
    for (const Grid& grid : terminal.screens()) {
      std::string text;
      for (const Cell& cell : grid[r - 1]) text.push_back(static_cast<char>(cell.ch));
      rows.insert(text.substr(0, text.find_last_not_of(' ') + 1));
    }
    return rows;
  }
};

TEST_F(LiveMainScreenTest, SettledCornersFillTheTableAndTheBoltTurnMovesTheCross) {
  send(ownLine(300, 280, 310, 270), 3000);
  // A turn of the bolt: the pads pass through values on their way.
  send(ownLine(298, 282, 312, 268), 100);
  send(ownLine(296, 284, 314, 266), 100);
  send(ownLine(295, 285, 315, 265), 3000);
  press("s\x1b");
  run();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(row(5), "  25.4% - 295 lbs              50.0% - 580 lbs               285 lbs - 24.6%");
  EXPECT_EQ(row(7), "  52.6% - 610 lbs      CROSS WEIGHT = 51.7% - 600 lbs        550 lbs - 47.4%");
  EXPECT_EQ(row(9), "  27.2% - 315 lbs              50.0% - 580 lbs               265 lbs - 22.8%");
  EXPECT_EQ(row(24), "=LF STABLE          =RF STABLE          =LR STABLE          =RR STABLE");
  EXPECT_EQ(row(10), "  LIVE  FOLLOWING  /dev/ttyUSB0");
  EXPECT_EQ(row(23), "  (L)  HOLD LIVE READINGS                      (Z)  ZERO STABLE PADS");
  EXPECT_EQ(row(22), "  (9)  CROSSWEIGHT PERCENTAGE                 (ESC) QUIT");
  // The table only ever showed settled sets: nothing between them.
  const std::set<std::string> frontRows = rowsShown(5);
  for (const std::string& shown : frontRows) {
    const std::string lf = shown.substr(10, 3);
    EXPECT_TRUE(lf == "  0" || lf == "300" || lf == "295") << shown;
  }
  EXPECT_TRUE(frontRows.count("  25.9% - 300 lbs              50.0% - 580 lbs               280 lbs - 24.1%"));
  // The moving pads were shown moving.
  bool moving = false;
  for (const std::string& shown : rowsShown(24)) moving = moving || shown.find("~LF MOVING") != std::string::npos;
  EXPECT_TRUE(moving);
  EXPECT_EQ(testing::TempDirectory::read("balanzo.ini"),
            "-1,285,265,315,295,1160,50,50,47.4,52.6\r\n0,24.6,22.8,27.2,25.4,0,51.7\r\n");
  EXPECT_TRUE(rowsShown(7).count("  52.6% - 610 lbs      CROSS WEIGHT = 50.9% - 590 lbs        550 lbs - 47.4%"))
      << "the cross before the turn";
}

TEST_F(LiveMainScreenTest, AnEmptyPadSettledJustBelowZeroGoesIntoTheSheetAsZero) {
  // Within the band of zero the pad is no fault, and settles; the sheet
  // takes 0, never a negative weight.
  send("LF=-0.2 RF=280 LR=310 RR=270\n", 3000);
  press("\x1b");
  run();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(sheet.leftFront, 0.0f);
  EXPECT_FALSE(std::signbit(sheet.leftFront));
  EXPECT_EQ(sheet.rightFront, 280.0f);
  EXPECT_EQ(row(24).substr(0, 10), "=LF STABLE");
}

TEST_F(LiveMainScreenTest, HoldKeepsTheSetWhileThePadsGoOnAndSSavesWhatIsShown) {
  send(ownLine(300, 280, 310, 270), 3000);
  press("l");
  send(ownLine(295, 285, 315, 265), 3000);
  press("s");
  terminal.pause(5);
  const std::string heldFile = "-1,280,270,310,300,1160,50,50,47.4,52.6\r\n0,24.1,23.3,26.7,25.9,0,50.9\r\n";
  std::string savedWhileHeld;
  terminal.source(99, [&] { savedWhileHeld = testing::TempDirectory::read("balanzo.ini"); });
  press("l");  // follows again: the settled set comes into the table
  terminal.pause(5);
  press("\x1b");
  run();
  EXPECT_EQ(savedWhileHeld, heldFile);
  EXPECT_TRUE(rowsShown(10).count("  LIVE  HELD       /dev/ttyUSB0"));
  EXPECT_TRUE(rowsShown(23).count("  (L)  FOLLOW LIVE READINGS                    (Z)  ZERO STABLE PADS"));
  EXPECT_EQ(row(5), "  25.4% - 295 lbs              50.0% - 580 lbs               285 lbs - 24.6%");
  EXPECT_EQ(row(10), "  LIVE  FOLLOWING  /dev/ttyUSB0");
}

TEST_F(LiveMainScreenTest, ACornerTypedByHandHoldsWhileTheOthersFollow) {
  send(ownLine(300, 280, 310, 270), 3000);
  press("1");
  terminal.pause(5).keys("250\r");
  send(ownLine(295, 285, 315, 265), 3000);
  press("\x1b");
  run();
  EXPECT_EQ(row(5), "  26.2% - 295 lbs              48.4% - 545 lbs               250 lbs - 22.2%");
  EXPECT_EQ(row(24), "=LF STABLE          #RF TYPED           =LR STABLE          =RR STABLE");
  EXPECT_FLOAT_EQ(sheet.rightFront, 250);
  EXPECT_FLOAT_EQ(sheet.leftRear, 315);
}

TEST_F(LiveMainScreenTest, TareZeroesTheStablePadsShowsTheOffsetsAndUndoes) {
  send(ownLine(12, 10, 11, 9), 3000);
  press("z");
  send(ownLine(12, 10, 11, 9), 100);
  std::string taredCorners;
  std::string taredMenu;
  terminal.source(99, [&] {
    taredCorners = terminal.row(24);
    taredMenu = terminal.row(23);
  });
  press("z");
  send(ownLine(12, 10, 11, 9), 100);
  press("\x1b");
  run();
  EXPECT_EQ(taredCorners, "=LF STABLE   T12.0  =RF STABLE   T10.0  =LR STABLE   T11.0  =RR STABLE   T9.0");
  EXPECT_EQ(taredMenu, "  (L)  HOLD LIVE READINGS                      (Z)  UNDO ZERO OF PADS");
  EXPECT_TRUE(rowsShown(5).count("   0.0% -   0 lbs               0.0% -   0 lbs                 0 lbs -  0.0%"))
      << "the tared corners went into the sheet";
  EXPECT_EQ(row(24), "=LF STABLE          =RF STABLE          =LR STABLE          =RR STABLE") << "undone";
  EXPECT_FLOAT_EQ(sheet.leftFront, 12);
}

TEST_F(LiveMainScreenTest, TheFeedsMessagesAreShownAndGarbageChangesNothing) {
  send(ownLine(300, 280, 310, 270), 3000);
  send(std::string("\x01\xff garbage ") + std::string(5000, 'x') + "\n", 200);
  // Nothing understood for a while: the pads go stale and the feed tells.
  terminal.pause(7000);
  press("\x1b");
  run();
  EXPECT_EQ(status, 0);
  EXPECT_NE(row(12).find("/dev/ttyUSB0"), std::string::npos) << row(12);
  EXPECT_EQ(row(24), "?LF STALE           ?RF STALE           ?LR STALE           ?RR STALE");
  EXPECT_EQ(row(5), "  25.9% - 300 lbs              50.0% - 580 lbs               280 lbs - 24.1%")
      << "the last settled set stays";
}

TEST_F(LiveMainScreenTest, AReadingInAnotherUnitIsConvertedAndTold) {
  send("LF=100 RF=100 LR=100 RR=100 U=kg\n", 3000);
  press("\x1b");
  run();
  EXPECT_EQ(row(5), "  25.0% - 221 lbs              50.0% - 441 lbs               221 lbs - 25.0%");
  EXPECT_FLOAT_EQ(sheet.leftFront, 220.5f);
  EXPECT_NE(row(12).find("kg"), std::string::npos) << row(12);
}

TEST_F(LiveMainScreenTest, TheSetupToolsFollowTheReadingsAndTheLogSaysHowTheCornersCame) {
  send(ownLine(300, 280, 310, 270), 3000);
  press("6");
  std::string measuredBefore;
  terminal.source(99, [&] { measuredBefore = terminal.row(5); });
  // The bolt turns while the tools stand: no key, and the tools follow.
  send(ownLine(295, 285, 315, 265), 3000);
  std::string measuredAfter;
  terminal.source(99, [&] { measuredAfter = terminal.row(5); });
  press("l");
  terminal.pause(5).keys("Heat 1\r").pause(5).keys("\r").pause(5).keys("\r").pause(5).keys("\r");
  press("\x1b");
  // A corner typed by hand: the next snapshot is typed, without its spread.
  press("1");
  terminal.pause(5).keys("290\r");
  press("6l");
  terminal.pause(5).keys("Heat 2\r").pause(5).keys("\r").pause(5).keys("\r").pause(5).keys("\r");
  press("\x1b\x1b");
  run(true);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(measuredBefore, "  MEASURED       300.0   280.0   310.0   270.0   590.0   570.0  1160.0") << measuredBefore;
  EXPECT_EQ(measuredAfter, "  MEASURED       295.0   285.0   315.0   265.0   600.0   560.0  1160.0") << measuredAfter;
  const std::string log = testing::TempDirectory::read("balanzo-setups.csv");
  const std::string header =
      "\xEF\xBB\xBFname,date,note,units,LF,RF,LR,RR,total,front,right,cross,entry,LF spread,RF spread,LR spread,RR spread,car,";
  ASSERT_EQ(log.substr(0, header.size()), header);
  const std::size_t second = log.find("Heat 2");
  ASSERT_NE(second, std::string::npos) << log;
  EXPECT_NE(log.find(",lbs,295,285,315,265,1160,50,47.41,51.72,live,0,0,0,0,"), std::string::npos) << log;
  EXPECT_NE(log.find(",lbs,295,290,315,265,1165,50.21,47.64,51.93,typed,0,,0,0,", second), std::string::npos)
      << log;
}

TEST_F(LiveMainScreenTest, NoReadingsAtAllWaitsWithoutTicking) {
  // The pads never send: after the feed's own times (stale, the quiet
  // message) the program sleeps until the key.
  terminal.pause(60000);
  press("\x1b");
  run();
  EXPECT_EQ(status, 0);
  EXPECT_LT(terminal.waits(), 12) << "a wait per change of state, no more";
  EXPECT_EQ(row(24), ".LF WAITING         .RF WAITING         .LR WAITING         .RR WAITING");
}

}  // namespace
}  // namespace balanzo
