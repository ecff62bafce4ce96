// The whole program on a scripted console: start-up, the keys of the main
// loop, the prompts, the pages and the settings file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "console/console.h"
#include "screens/main_loop.h"
#include "support/console_fixture.h"
#include "support/host_file_ops.h"
#include "support/temp_directory.h"

namespace balanzo {
namespace {

using testing::ScriptedTerminal;
using testing::TempDirectory;

constexpr char kExampleFile[] =
    "-1,125,130.5,120,124.5,500,49.9,50.1,51.1,48.9\r\n"
    "0,25,26.1,24,24.9,0,49\r\n";
constexpr char kEmptyPoundsFile[] = "-1,0,0,0,0,0,0,0,0,0\r\n0,0,0,0,0,0,0\r\n";

class MainScreenTest : public ::testing::Test {
 protected:
  TempDirectory directory;
  ScriptedTerminal terminal;
  Console console{terminal};
  WeightSheet sheet;
  int status = -1;

  // Menu keys, each after a pause so that none is typeahead for a prompt.
  void press(const std::string& keys) {
    for (char c : keys) terminal.pause(5).keys(std::string(1, c));
  }
  void enter(char menuKey, const std::string& value) {
    press(std::string(1, menuKey));
    terminal.pause(5).keys(value).pause(5).keys("\r");
  }
  void run() { status = runProgram(console, sheet, testing::hostOps()); }
  std::string row(int r) const { return testing::trimmedRow(console, r); }
  void expectMainScreen() {
    EXPECT_EQ(row(1), "                         Software by HALVERN");
    EXPECT_EQ(row(2), "                            BALANZO v1.0");
    EXPECT_EQ(row(4), "   LEFT FRONT                    FRONT END                     RIGHT FRONT");
    EXPECT_EQ(row(13), "  PRESS KEY TO SELECT");
    EXPECT_EQ(row(22), "  (9)  CROSSWEIGHT PERCENTAGE                 (ESC) QUIT");
  }
};

TEST_F(MainScreenTest, FirstStartShowsTheNoticeAsksTheUnitsAndSaves) {
  terminal.pause(5000).keys("m\r");
  press("s");
  press("\x1b");
  run();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(TempDirectory::read("balanzo.ini"), "1,0,0,0,0,0,0,0,0,0\r\n0,0,0,0,0,0,0\r\n");
  expectMainScreen();
  EXPECT_EQ(row(5), "   0.0% -   0 kg                0.0% -   0 kg                  0 kg -  0.0%");
  EXPECT_EQ(row(10), "") << "the units question was blanked";
  EXPECT_EQ(console.attribute(), 15);
}

// Notes the time at which the units question first stands on row 10.
struct QuestionClock : ScriptedTerminal {
  std::int64_t askedAt = -1;
  void show(const ScreenView& view) override {
    ScriptedTerminal::show(view);
    if (askedAt < 0 && view.grid[9][2].ch == 'E' && view.grid[9][3].ch == 'N') askedAt = nowMs();
  }
};

TEST_F(MainScreenTest, NoticeStandsThreeSecondsBeforeTheUnitsQuestion) {
  QuestionClock clock;
  Console clockConsole{clock};
  clock.pause(10'000);  // nothing typed: the script ends at the question
  EXPECT_EQ(runProgram(clockConsole, sheet, testing::hostOps()), 0);
  EXPECT_EQ(clock.askedAt, 3021);  // 55 ticks of 1/18.2 s
  EXPECT_EQ(clockConsole.rowText(10).substr(0, 44), "  ENTER 'm' FOR METRIC OR 'i' FOR ENGLISH?? ");
  EXPECT_FALSE(std::filesystem::exists("balanzo.ini"));
}

TEST_F(MainScreenTest, NoticeIsShownAtRowTenColumnTwenty) {
  // The first timed wait of a first start is the notice's pause: stop there
  // and look at the screen.
  struct Stop {};
  struct NoticeProbe : ScriptedTerminal {
    bool waitForKeys(std::vector<Key>& keys, int timeoutMs) override {
      if (timeoutMs > 0) throw Stop{};
      return ScriptedTerminal::waitForKeys(keys, timeoutMs);
    }
  } probe;
  Console probeConsole{probe};
  EXPECT_THROW(runProgram(probeConsole, sheet, testing::hostOps()), Stop);
  EXPECT_EQ(probeConsole.rowText(10).substr(0, 53), std::string(19, ' ') + "Initialization file does not exist");
  EXPECT_EQ(probeConsole.rowText(2).substr(28, 12), "BALANZO v1.0");
}

TEST_F(MainScreenTest, KeyDuringTheNoticeIsTheFirstKeyOfTheAnswer) {
  terminal.pause(1000).keys("i").pause(10).keys("\r");
  press("S\x1b");
  run();
  EXPECT_LT(terminal.now(), 3021) << "the key ended the pause";
  EXPECT_EQ(TempDirectory::read("balanzo.ini"), kEmptyPoundsFile);
  EXPECT_EQ(TempDirectory::read("balanzo.ini").size(), 37u);
}

TEST_F(MainScreenTest, StartUpRepeatsTheQuestionUntilMOrI) {
  terminal.pause(5000).keys("\r").pause(10).keys("x\r").pause(10).keys("Metric\r");
  press("\x1b");
  run();
  EXPECT_EQ(sheet.units, 1);
}

TEST_F(MainScreenTest, CornerWeightsFillTheTable) {
  TempDirectory::write("balanzo.ini", kEmptyPoundsFile);
  enter('1', "90");
  enter('2', "95");
  enter('3', "88");
  enter('4', "82");
  press("\x1b");
  run();
  EXPECT_EQ(row(4), "   LEFT FRONT                    FRONT END                     RIGHT FRONT");
  EXPECT_EQ(row(5), "  23.1% -  82 lbs              48.5% - 172 lbs                90 lbs - 25.4%");
  EXPECT_EQ(row(6), "   LEFT SIDE               TOTAL WEIGHT = 355 lbs              RIGHT SIDE");
  EXPECT_EQ(row(7), "  47.9% - 170 lbs      CROSS WEIGHT = 50.1% - 178 lbs        185 lbs - 52.1%");
  EXPECT_EQ(row(8), "   LEFT REAR                     REAR END                      RIGHT REAR");
  EXPECT_EQ(row(9), "  24.8% -  88 lbs              51.5% - 183 lbs                95 lbs - 26.8%");
  EXPECT_EQ(row(11), "") << "the input line is blanked after each value";
  EXPECT_EQ(TempDirectory::read("balanzo.ini"), kEmptyPoundsFile) << "nothing is saved without S";
}

TEST_F(MainScreenTest, TotalAndSharesSolveTheCorners) {
  TempDirectory::write("balanzo.ini", kEmptyPoundsFile);
  enter('5', "1200");
  enter('7', "48");
  enter('8', "52");
  enter('9', "51");
  press("\x1b");
  run();
  EXPECT_EQ(row(5), "  22.5% - 270 lbs              48.0% - 576 lbs               306 lbs - 25.5%");
  EXPECT_EQ(row(6), "   LEFT SIDE               TOTAL WEIGHT = %1200 lbs              RIGHT SIDE");
  EXPECT_EQ(row(7), "  48.0% - 576 lbs      CROSS WEIGHT = 51.0% - 612 lbs        624 lbs - 52.0%");
  EXPECT_EQ(row(9), "  25.5% - 306 lbs              52.0% - 624 lbs               318 lbs - 26.5%");
  expectMainScreen();
}

// A full-size car overflows the sums' fields: each row still ends by column
// 80 on its own row, and the shorter rows after W leave nothing behind.
TEST_F(MainScreenTest, FullSizeCarKeepsEveryRowOnItsOwnRow) {
  struct Case {
    const char* file;
    const char* rows[6];
  };
  const Case cases[] = {
      {kEmptyPoundsFile,
       {"   LEFT FRONT                    FRONT END                     RIGHT FRONT",
        "  25.2% - 710 lbs              50.0% - %1410 lbs               700 lbs - 24.8%",
        "   LEFT SIDE               TOTAL WEIGHT = %2820 lbs              RIGHT SIDE",
        "  50.7% - %1430 lbs      CROSS WEIGHT = 50.4% - %1420 lbs      %1390 lbs - 49.3%",
        "   LEFT REAR                     REAR END                      RIGHT REAR",
        "  25.5% - 720 lbs              50.0% - %1410 lbs               690 lbs - 24.5%"}},
      {"1,0,0,0,0,0,0,0,0,0\r\n0,0,0,0,0,0,0\r\n",
       {"   LEFT FRONT                    FRONT END                     RIGHT FRONT",
        "  25.2% - 710 kg               50.0% - %1410 kg                700 kg - 24.8%",
        "   LEFT SIDE               TOTAL WEIGHT = %2820 kg               RIGHT SIDE",
        "  50.7% - %1430 kg       CROSS WEIGHT = 50.4% - %1420 kg        %1390 kg - 49.3%",
        "   LEFT REAR                     REAR END                      RIGHT REAR",
        "  25.5% - 720 kg               50.0% - %1410 kg                690 kg - 24.5%"}},
  };
  for (const Case& c : cases) {
    TempDirectory::write("balanzo.ini", c.file);
    ScriptedTerminal t;
    Console con{t};
    WeightSheet s;
    for (const char* value : {"1700", "2690", "3720", "4710"}) {
      t.pause(5).keys(std::string(1, value[0])).pause(5).keys(value + 1).pause(5).keys("\r");
    }
    t.pause(5).keys("\x1b");
    EXPECT_EQ(runProgram(con, s, testing::hostOps()), 0);
    for (int r = 4; r <= 9; ++r) EXPECT_EQ(testing::trimmedRow(con, r), c.rows[r - 4]) << c.file << " row " << r;
    EXPECT_EQ(testing::trimmedRow(con, 10), "");
    EXPECT_EQ(testing::trimmedRow(con, 13), "  PRESS KEY TO SELECT");
  }
  // W then clears the weights (the shares stay): the rows are short again,
  // and nothing of the long ones stays to their right.
  TempDirectory::write("balanzo.ini", kEmptyPoundsFile);
  enter('1', "700");
  enter('2', "690");
  enter('3', "720");
  enter('4', "710");
  press("w\x1b");
  run();
  EXPECT_EQ(row(5), "   0.0% -   0 lbs              50.0% -   0 lbs                 0 lbs -  0.0%");
  EXPECT_EQ(row(6), "   LEFT SIDE               TOTAL WEIGHT = %2820 lbs              RIGHT SIDE");
  EXPECT_EQ(row(7), "  50.7% -   0 lbs      CROSS WEIGHT = 50.4% -   0 lbs          0 lbs - 49.3%");
  EXPECT_EQ(row(9), "   0.0% -   0 lbs              50.0% -   0 lbs                 0 lbs -  0.0%");
}

// Every field of the corner and side rows overflowed (a settings file of
// inconsistent values): the rows still fit, each on its own row.
TEST_F(MainScreenTest, RowOfOverflowedFieldsFitsTheScreen) {
  TempDirectory::write("balanzo.ini",
                       "-1,5000,5000,5000,5000,20000,-150,-150,-150,-150\r\n0,-150,-150,-150,-150,0,-150\r\n");
  press("\x1b");
  run();
  EXPECT_EQ(row(5), " %-150.0% - %5000 lbs         %-150.0% - %10000 lbs          %5000 lbs -%-150.0%");
  EXPECT_EQ(row(6), "   LEFT SIDE               TOTAL WEIGHT = %20000 lbs              RIGHT SIDE");
  EXPECT_EQ(row(7), " %-150.0% - %10000 lbs CROSS WEIGHT =%-150.0% - %10000 lbs  %10000 lbs -%-150.0%");
  EXPECT_EQ(row(8), "   LEFT REAR                     REAR END                      RIGHT REAR");
  EXPECT_EQ(row(9), row(5));
  expectMainScreen();
}

TEST_F(MainScreenTest, ExampleFileLoadsAndSavesBackByteForByte) {
  TempDirectory::write("balanzo.ini", kExampleFile);
  press("s\x1b");
  run();
  EXPECT_EQ(sheet.rightRear, 130.5f);
  EXPECT_EQ(sheet.crossPercent, 49.0f);
  EXPECT_EQ(TempDirectory::read("balanzo.ini"), kExampleFile);
  EXPECT_EQ(row(6), "   LEFT SIDE               TOTAL WEIGHT = 500 lbs              RIGHT SIDE");
}

TEST_F(MainScreenTest, RefusedAnswerLeavesRedoFromStartOverTheMenu) {
  TempDirectory::write("balanzo.ini", kEmptyPoundsFile);
  enter('1', "12,5");
  run();  // the script ends while the prompt asks again
  EXPECT_EQ(status, 0);
  EXPECT_EQ(row(11), "  RIGHT FRONT WEIGHT? 12,5");
  EXPECT_EQ(row(13), "Redo from startSELECT");
  EXPECT_EQ(row(14).substr(0, 22), "  RIGHT FRONT WEIGHT? ");
  EXPECT_EQ(sheet.rightFront, 0.0f);
}

TEST_F(MainScreenTest, ClearKeysAndUnits) {
  TempDirectory::write("balanzo.ini", kExampleFile);
  press("w");
  terminal.pause(5).keys("\x1b");
  run();
  EXPECT_EQ(sheet.rightFront, 0.0f);
  EXPECT_EQ(sheet.rightFrontPercent, 0.0f);
  EXPECT_EQ(sheet.totalWeight, 500.0f);
  EXPECT_EQ(row(6), "   LEFT SIDE               TOTAL WEIGHT = 500 lbs              RIGHT SIDE");
  EXPECT_EQ(row(5), "   0.0% -   0 lbs              49.9% -   0 lbs                 0 lbs -  0.0%");
}

TEST_F(MainScreenTest, PercentagesKeyKeepsCornerShares) {
  TempDirectory::write("balanzo.ini", kExampleFile);
  press("P\x1b");
  run();
  EXPECT_EQ(row(5), "  24.9% - 125 lbs               0.0% - 250 lbs               125 lbs - 25.0%");
}

TEST_F(MainScreenTest, UnitsKeyAsksAndClearsTypedValues) {
  TempDirectory::write("balanzo.ini", kExampleFile);
  press("u");
  terminal.pause(5).keys("x\r");  // neither: units stay, values still cleared
  press("\x1b");
  run();
  EXPECT_EQ(sheet.units, -1);
  EXPECT_EQ(sheet.totalWeight, 0.0f);
  EXPECT_EQ(sheet.rearPercent, 50.1f);
  EXPECT_EQ(row(10), "");
  EXPECT_EQ(row(5), "  24.9% -   0 lbs               0.0% -   0 lbs                 0 lbs - 25.0%");
}

TEST_F(MainScreenTest, PagesReturnToACompleteMainScreen) {
  TempDirectory::write("balanzo.ini", kExampleFile);
  struct Page {
    char key;
    int row;
    const char* text;
  };
  for (const Page& page : {Page{'a', 7, "using any of the windows like features in this piece of code.  I thought"},
                           Page{'C', 16, "Drop me a line and let me know what you think about this software."},
                           Page{'h', 12, "dsitribution but there isn't.  Everything affects everything else and"}}) {
    ScriptedTerminal pageTerminal;
    Console pageConsole{pageTerminal};
    WeightSheet pageSheet;
    pageTerminal.pause(5).keys(std::string(1, page.key));
    EXPECT_EQ(runProgram(pageConsole, pageSheet, testing::hostOps()), 0);
    std::string shown = pageConsole.rowText(page.row);
    EXPECT_EQ(shown.substr(0, std::string(page.text).size()), page.text) << page.key;
    EXPECT_EQ(pageConsole.rowText(23).substr(22, 25), "Press any key to continue");
  }
  press("H");
  press("1");  // ends the page; not a menu choice
  press("\x1b");
  run();
  EXPECT_EQ(status, 0);
  expectMainScreen();
  EXPECT_EQ(row(11), "") << "the key that ended the page selected nothing";
  EXPECT_EQ(row(23), "");
}

// A solve redraws the whole screen; what the user sees goes from the table
// before to the table after, never through a blank screen.
TEST_F(MainScreenTest, SolveNeverShowsTheScreenHalfDrawn) {
  TempDirectory::write("balanzo.ini", kExampleFile);
  enter('7', "48");
  enter('8', "52");
  enter('9', "51");
  press("\x1b");
  run();
  EXPECT_EQ(status, 0);
  expectMainScreen();
  const std::string label = "   LEFT FRONT";
  const auto startsWith = [](const GridRow& row, const std::string& text) {
    return std::equal(text.begin(), text.end(), row.begin(), [](char c, const Cell& cell) { return cell.ch == c; });
  };
  const auto& screens = terminal.screens();
  const auto first = std::find_if(screens.begin(), screens.end(), [&](const Grid& g) { return startsWith(g[3], label); });
  ASSERT_NE(first, screens.end());
  for (auto it = first; it != screens.end(); ++it) {
    EXPECT_TRUE(startsWith((*it)[3], label)) << "screen " << (it - screens.begin()) << " lost the table";
    EXPECT_TRUE(startsWith((*it)[12], "  PRESS KEY TO SELECT")) << "screen " << (it - screens.begin());
  }
}

TEST_F(MainScreenTest, ExtendedKeysRedrawNothing) {
  TempDirectory::write("balanzo.ini", kExampleFile);
  ScriptedTerminal plain;
  Console plainConsole{plain};
  WeightSheet plainSheet;
  plain.pause(5).keys("\x1b");
  EXPECT_EQ(runProgram(plainConsole, plainSheet, testing::hostOps()), 0);

  terminal.pause(5).key(scanKey(scan::F1)).key(scanKey(scan::Up)).pause(5).keys("\x1b");
  run();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(terminal.screens(), plain.screens());
}

TEST_F(MainScreenTest, UnassignedKeysOnlyRedraw) {
  TempDirectory::write("balanzo.ini", kExampleFile);
  press("06x!\x1b");
  run();
  EXPECT_EQ(sheet, [] {
    ScriptedTerminal t;
    Console c{t};
    WeightSheet s;
    t.pause(5).keys("\x1b");
    runProgram(c, s, testing::hostOps());
    return s;
  }());
  EXPECT_EQ(row(11), "");
  expectMainScreen();
}

TEST_F(MainScreenTest, BrokenSettingsFileStopsWith255) {
  struct Case {
    const char* content;
    const char* message;
  };
  for (const Case& c : {Case{"", "Input past end of file"}, Case{"40000,1,2", "Overflow"},
                        Case{"1,2,3,4\n5,6,7,8,9,10,11,12,13,14,15,16,17\n", "Input past end of file"}}) {
    TempDirectory::write("balanzo.ini", c.content);
    ScriptedTerminal t;
    Console con{t};
    WeightSheet s;
    EXPECT_EQ(runProgram(con, s, testing::hostOps()), 255);
    bool found = false;
    for (int r = 1; r <= 25; ++r) found = found || con.rowText(r).rfind(c.message, 0) == 0;
    EXPECT_TRUE(found) << c.message;
    EXPECT_EQ(TempDirectory::read("balanzo.ini"), c.content) << "loading never changes the file";
  }
}

}  // namespace
}  // namespace balanzo
