// The whole program on a scripted console: start-up, the keys of the main
// loop, the prompts, the pages and the settings file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "console/console.h"
#include "screens/main_loop.h"
#include "settings/settings_file.h"
#include "support/host_file_ops.h"
#include "support/scripted_terminal.h"

namespace balanzo {
namespace {

using testing::ScriptedTerminal;

constexpr char kExampleFile[] =
    "-1,125,130.5,120,124.5,500,49.9,50.1,51.1,48.9\r\n"
    "0,25,26.1,24,24.9,0,49\r\n";
constexpr char kEmptyPoundsFile[] = "-1,0,0,0,0,0,0,0,0,0\r\n0,0,0,0,0,0,0\r\n";
constexpr char kEmptyMetricFile[] = "1,0,0,0,0,0,0,0,0,0\r\n0,0,0,0,0,0,0\r\n";

// A fresh folder of the test's own for the settings file, which the program
// is given by its path: the current directory stays as it is.
class SettingsFolder {
 public:
  SettingsFolder() {
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    std::mt19937_64 random(std::random_device{}());
    for (int attempt = 0;; ++attempt) {
      if (attempt == 100) std::abort();
      path_ = base / ("balanzo-screens-" + std::to_string(random()));
      std::error_code error;
      if (std::filesystem::create_directory(path_, error)) break;
    }
  }
  ~SettingsFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  SettingsFolder(const SettingsFolder&) = delete;
  SettingsFolder& operator=(const SettingsFolder&) = delete;

  // With forward slashes on Windows too: the save finds the folder of the
  // file by its last '/'.
  std::string file() const { return (path_ / "balanzo.ini").generic_string(); }
  bool holdsFile() const { return std::filesystem::exists(file()); }
  void write(const std::string& bytes) const { std::ofstream(file(), std::ios::binary) << bytes; }
  std::string read() const {
    std::ifstream in(file(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

 private:
  std::filesystem::path path_;
};

// One run of the program: its terminal, console and sheet, and the keys
// scripted for it.
template <class T = ScriptedTerminal>
struct Session {
  T terminal;
  Console console{terminal};
  WeightSheet sheet;

  // Menu keys, each after a pause so that none is typeahead for a prompt.
  Session& press(const std::string& keys) {
    for (char c : keys) terminal.pause(5).keys(std::string(1, c));
    return *this;
  }
  // A menu key and the value typed at its prompt.
  Session& enter(char menuKey, const std::string& value) {
    press(std::string(1, menuKey));
    terminal.pause(5).keys(value).pause(5).keys("\r");
    return *this;
  }
  // A row of the screen the program left, without its trailing blanks.
  std::string row(int r) const { return terminal.row(r); }
};

class MainScreenTest : public ::testing::Test {
 protected:
  SettingsFolder folder;
  Session<> session;
  int status = -1;

  template <class T>
  int runProgramIn(Session<T>& s) {
    return runProgram(s.console, s.sheet, SettingsFile(testing::hostOps(), folder.file()));
  }
  void run() { status = runProgramIn(session); }
  std::string row(int r) const { return session.row(r); }
  Session<>& press(const std::string& keys) { return session.press(keys); }
  Session<>& enter(char menuKey, const std::string& value) { return session.enter(menuKey, value); }
  void expectMainScreen() {
    EXPECT_EQ(row(1), "                         Software by HALVERN");
    EXPECT_EQ(row(2), "                            BALANZO v1.0");
    EXPECT_EQ(row(4), "   LEFT FRONT                    FRONT END                     RIGHT FRONT");
    EXPECT_EQ(row(13), "  PRESS KEY TO SELECT");
    EXPECT_EQ(row(22), "  (9)  CROSSWEIGHT PERCENTAGE                 (ESC) QUIT");
  }
};

TEST_F(MainScreenTest, FirstStartShowsTheNoticeAsksTheUnitsAndSaves) {
  session.terminal.pause(5000).keys("m\r");
  press("s");
  press("\x1b");
  run();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(folder.read(), kEmptyMetricFile);
  expectMainScreen();
  EXPECT_EQ(row(5), "   0.0% -   0 kg                0.0% -   0 kg                  0 kg -  0.0%");
  EXPECT_EQ(row(10), "") << "the units question was blanked";
  EXPECT_EQ(session.terminal.shown().grid[0][25].attr, 15) << "bright white on black";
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
  Session<QuestionClock> clock;
  clock.terminal.pause(10'000);  // nothing typed: the script ends at the question
  EXPECT_EQ(runProgramIn(clock), 0);
  EXPECT_EQ(clock.terminal.askedAt, 3021);  // 55 ticks of 1/18.2 s
  EXPECT_EQ(clock.terminal.rowText(10).substr(0, 44), "  ENTER 'm' FOR METRIC OR 'i' FOR ENGLISH?? ");
  EXPECT_FALSE(folder.holdsFile());
}

// The first timed wait of a first start is the notice's pause: stop there
// and look at the screen.
struct Stop {};
struct NoticeProbe : ScriptedTerminal {
  bool waitForKeys(std::vector<Key>& keys, int timeoutMs) override {
    if (timeoutMs > 0) throw Stop{};
    return ScriptedTerminal::waitForKeys(keys, timeoutMs);
  }
};

TEST_F(MainScreenTest, NoticeIsShownAtRowTenColumnTwenty) {
  Session<NoticeProbe> probe;
  EXPECT_THROW(runProgramIn(probe), Stop);
  EXPECT_EQ(probe.terminal.rowText(10).substr(0, 53), std::string(19, ' ') + "Initialization file does not exist");
  EXPECT_EQ(probe.terminal.rowText(2).substr(28, 12), "BALANZO v1.0");
}

TEST_F(MainScreenTest, KeyDuringTheNoticeIsTheFirstKeyOfTheAnswer) {
  session.terminal.pause(1000).keys("i").pause(10).keys("\r");
  press("S\x1b");
  run();
  EXPECT_LT(session.terminal.now(), 3021) << "the key ended the pause";
  EXPECT_EQ(folder.read(), kEmptyPoundsFile);
  EXPECT_EQ(folder.read().size(), 37u);
}

// The answer counts by its first letter, in either case; anything else asks
// again on a cleared screen.
TEST_F(MainScreenTest, StartUpRepeatsTheQuestionUntilMOrI) {
  struct Case {
    std::vector<const char*> answers;
    const char* file;
    const char* unitWord;
  };
  const Case cases[] = {
      {{"", "x", "Metric"}, kEmptyMetricFile, "kg"},
      {{"I"}, kEmptyPoundsFile, "lbs"},
      {{"  Imperial"}, kEmptyPoundsFile, "lbs"},
      {{"e", "M"}, kEmptyMetricFile, "kg"},
      {{"i"}, kEmptyPoundsFile, "lbs"},
  };
  for (const Case& c : cases) {
    SettingsFolder own;
    Session<> s;
    s.terminal.pause(5000);
    for (const char* answer : c.answers) s.terminal.keys(answer).pause(10).keys("\r").pause(10);
    s.press("s\x1b");
    EXPECT_EQ(runProgram(s.console, s.sheet, SettingsFile(testing::hostOps(), own.file())), 0);
    EXPECT_EQ(own.read(), c.file) << c.answers.back();
    EXPECT_EQ(s.row(5).substr(14, 4), std::string(c.unitWord).append(4, ' ').substr(0, 4)) << c.answers.back();
    EXPECT_EQ(s.row(10), "") << c.answers.back();
  }
}

TEST_F(MainScreenTest, CornerWeightsFillTheTable) {
  folder.write(kEmptyPoundsFile);
  enter('1', "90").enter('2', "95").enter('3', "88").enter('4', "82").press("\x1b");
  run();
  EXPECT_EQ(row(4), "   LEFT FRONT                    FRONT END                     RIGHT FRONT");
  EXPECT_EQ(row(5), "  23.1% -  82 lbs              48.5% - 172 lbs                90 lbs - 25.4%");
  EXPECT_EQ(row(6), "   LEFT SIDE               TOTAL WEIGHT = 355 lbs              RIGHT SIDE");
  EXPECT_EQ(row(7), "  47.9% - 170 lbs      CROSS WEIGHT = 50.1% - 178 lbs        185 lbs - 52.1%");
  EXPECT_EQ(row(8), "   LEFT REAR                     REAR END                      RIGHT REAR");
  EXPECT_EQ(row(9), "  24.8% -  88 lbs              51.5% - 183 lbs                95 lbs - 26.8%");
  EXPECT_EQ(row(11), "") << "the input line is blanked after each value";
  EXPECT_EQ(folder.read(), kEmptyPoundsFile) << "nothing is saved without S";
}

// The corners are solved once the total and all three shares are other
// than 0, and again at each later share; a share of 0 solves nothing.
TEST_F(MainScreenTest, SharesSolveTheCornersOnceAllAreThere) {
  const char* const solvedFront = "  22.5% - 270 lbs              48.0% - 576 lbs               306 lbs - 25.5%";
  const char* const solvedRear = "  25.5% - 306 lbs              52.0% - 624 lbs               318 lbs - 26.5%";
  struct Case {
    const char* name;
    std::vector<std::pair<char, const char*>> entries;
    const char* rows[3];  // rows 5, 7 and 9
  };
  const Case cases[] = {
      {"total and all three shares",
       {{'5', "1200"}, {'7', "48"}, {'8', "52"}, {'9', "51"}},
       {solvedFront, "  48.0% - 576 lbs      CROSS WEIGHT = 51.0% - 612 lbs        624 lbs - 52.0%", solvedRear}},
      {"shares first, the total last: nothing solves it",
       {{'7', "48"}, {'8', "52"}, {'9', "51"}, {'5', "1200"}},
       {"   0.0% -   0 lbs              48.0% -   0 lbs                 0 lbs -  0.0%",
        "  48.0% -   0 lbs      CROSS WEIGHT = 51.0% -   0 lbs          0 lbs - 52.0%",
        "   0.0% -   0 lbs              52.0% -   0 lbs                 0 lbs -  0.0%"}},
      {"the cross share still 0",
       {{'5', "1200"}, {'7', "48"}, {'8', "52"}},
       {"   0.0% -   0 lbs              48.0% -   0 lbs                 0 lbs -  0.0%",
        "  48.0% -   0 lbs      CROSS WEIGHT =  0.0% -   0 lbs          0 lbs - 52.0%",
        "   0.0% -   0 lbs              52.0% -   0 lbs                 0 lbs -  0.0%"}},
      {"an empty cross share after a solve",
       {{'5', "1200"}, {'7', "48"}, {'8', "52"}, {'9', "51"}, {'9', ""}},
       {solvedFront, "  48.0% - 576 lbs      CROSS WEIGHT =  0.0% - 612 lbs        624 lbs - 52.0%", solvedRear}},
      {"a new front share solves again",
       {{'5', "1200"}, {'7', "48"}, {'8', "52"}, {'9', "51"}, {'7', "50"}},
       // right front (52 + 51 - 50) * 1200 / 200 = 318, left rear 612 - 318,
       // right rear 624 - 318, left front 600 - 318
       {"  23.5% - 282 lbs              50.0% - 600 lbs               318 lbs - 26.5%",
        "  48.0% - 576 lbs      CROSS WEIGHT = 51.0% - 612 lbs        624 lbs - 52.0%",
        "  24.5% - 294 lbs              50.0% - 600 lbs               306 lbs - 25.5%"}},
  };
  for (const Case& c : cases) {
    SettingsFolder own;
    own.write(kEmptyPoundsFile);
    Session<> s;
    for (const auto& [key, value] : c.entries) s.enter(key, value);
    s.press("\x1b");
    EXPECT_EQ(runProgram(s.console, s.sheet, SettingsFile(testing::hostOps(), own.file())), 0);
    EXPECT_EQ(s.row(5), c.rows[0]) << c.name;
    EXPECT_EQ(s.row(6), "   LEFT SIDE               TOTAL WEIGHT = %1200 lbs              RIGHT SIDE") << c.name;
    EXPECT_EQ(s.row(7), c.rows[1]) << c.name;
    EXPECT_EQ(s.row(9), c.rows[2]) << c.name;
    EXPECT_EQ(s.row(13), "  PRESS KEY TO SELECT") << c.name;
  }
}

// A corner typed after the total: the total shown becomes the corner sum,
// and every share stays as it was.
TEST_F(MainScreenTest, CornerAfterATypedTotalChangesOnlyTheTotal) {
  folder.write(kExampleFile);
  enter('5', "900").enter('1', "100").press("s\x1b");
  run();
  EXPECT_EQ(row(5), "  24.9% - 125 lbs              49.9% - 225 lbs               100 lbs - 25.0%");
  EXPECT_EQ(row(6), "   LEFT SIDE               TOTAL WEIGHT = 475 lbs              RIGHT SIDE");
  EXPECT_EQ(row(7), "  48.9% - 245 lbs      CROSS WEIGHT = 49.0% - 220 lbs        231 lbs - 51.1%");
  EXPECT_EQ(folder.read(),
            "-1,100,130.5,120,124.5,475,49.9,50.1,51.1,48.9\r\n"
            "0,25,26.1,24,24.9,1,49\r\n");
}

// An overflow ends the program with the message below the input line: a
// corner's below its answer, a solve's after the input line was blanked.
TEST_F(MainScreenTest, OverflowOfAnEntryIsToldBelowTheInputLine) {
  struct Case {
    const char* name;
    std::vector<std::pair<char, const char*>> entries;
    const char* inputLine;
  };
  const Case cases[] = {
      {"corner sum", {{'1', "3e38"}, {'2', "3e38"}}, "  RIGHT REAR WEIGHT? 3e38"},
      {"solve", {{'5', "3e38"}, {'7', "50"}, {'8', "50"}, {'9', "1e10"}}, ""},
  };
  for (const Case& c : cases) {
    folder.write(kEmptyPoundsFile);
    Session<> s;
    for (const auto& [key, value] : c.entries) s.enter(key, value);
    EXPECT_EQ(runProgramIn(s), 255) << c.name;
    EXPECT_EQ(s.row(11), c.inputLine) << c.name;
    EXPECT_EQ(s.row(13).substr(0, 8), "Overflow") << c.name;
    EXPECT_EQ(folder.read(), kEmptyPoundsFile) << "nothing is saved";
  }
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
      {kEmptyMetricFile,
       {"   LEFT FRONT                    FRONT END                     RIGHT FRONT",
        "  25.2% - 710 kg               50.0% - %1410 kg                700 kg - 24.8%",
        "   LEFT SIDE               TOTAL WEIGHT = %2820 kg               RIGHT SIDE",
        "  50.7% - %1430 kg       CROSS WEIGHT = 50.4% - %1420 kg        %1390 kg - 49.3%",
        "   LEFT REAR                     REAR END                      RIGHT REAR",
        "  25.5% - 720 kg               50.0% - %1410 kg                690 kg - 24.5%"}},
  };
  for (const Case& c : cases) {
    folder.write(c.file);
    Session<> s;
    s.enter('1', "700").enter('2', "690").enter('3', "720").enter('4', "710").press("\x1b");
    EXPECT_EQ(runProgramIn(s), 0);
    for (int r = 4; r <= 9; ++r) EXPECT_EQ(s.row(r), c.rows[r - 4]) << c.file << " row " << r;
    EXPECT_EQ(s.row(10), "");
    EXPECT_EQ(s.row(13), "  PRESS KEY TO SELECT");
  }
  // W then clears the weights (the shares stay): the rows are short again,
  // and nothing of the long ones stays to their right.
  folder.write(kEmptyPoundsFile);
  enter('1', "700").enter('2', "690").enter('3', "720").enter('4', "710").press("w\x1b");
  run();
  EXPECT_EQ(row(5), "   0.0% -   0 lbs              50.0% -   0 lbs                 0 lbs -  0.0%");
  EXPECT_EQ(row(6), "   LEFT SIDE               TOTAL WEIGHT = %2820 lbs              RIGHT SIDE");
  EXPECT_EQ(row(7), "  50.7% -   0 lbs      CROSS WEIGHT = 50.4% -   0 lbs          0 lbs - 49.3%");
  EXPECT_EQ(row(9), "   0.0% -   0 lbs              50.0% -   0 lbs                 0 lbs -  0.0%");
}

// Every field of the corner and side rows overflowed (a settings file of
// inconsistent values): the rows still fit, each on its own row.
TEST_F(MainScreenTest, RowOfOverflowedFieldsFitsTheScreen) {
  folder.write("-1,5000,5000,5000,5000,20000,-150,-150,-150,-150\r\n0,-150,-150,-150,-150,0,-150\r\n");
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
  folder.write(kExampleFile);
  press("s\x1b");
  run();
  EXPECT_EQ(session.sheet.rightRear, 130.5f);
  EXPECT_EQ(session.sheet.crossPercent, 49.0f);
  EXPECT_EQ(folder.read(), kExampleFile);
  EXPECT_EQ(row(6), "   LEFT SIDE               TOTAL WEIGHT = 500 lbs              RIGHT SIDE");
}

TEST_F(MainScreenTest, RefusedAnswerLeavesRedoFromStartOverTheMenu) {
  folder.write(kEmptyPoundsFile);
  enter('1', "12,5");
  run();  // the script ends while the prompt asks again
  EXPECT_EQ(status, 0);
  EXPECT_EQ(row(11), "  RIGHT FRONT WEIGHT? 12,5");
  EXPECT_EQ(row(13), "Redo from startSELECT");
  EXPECT_EQ(row(14).substr(0, 22), "  RIGHT FRONT WEIGHT? ");
  EXPECT_EQ(session.sheet.rightFront, 0.0f);
}

TEST_F(MainScreenTest, ClearKeysAndUnits) {
  folder.write(kExampleFile);
  press("w");
  session.terminal.pause(5).keys("\x1b");
  run();
  EXPECT_EQ(session.sheet.rightFront, 0.0f);
  EXPECT_EQ(session.sheet.rightFrontPercent, 0.0f);
  EXPECT_EQ(session.sheet.totalWeight, 500.0f);
  EXPECT_EQ(row(6), "   LEFT SIDE               TOTAL WEIGHT = 500 lbs              RIGHT SIDE");
  EXPECT_EQ(row(5), "   0.0% -   0 lbs              49.9% -   0 lbs                 0 lbs -  0.0%");
}

TEST_F(MainScreenTest, PercentagesKeyKeepsCornerShares) {
  folder.write(kExampleFile);
  press("P\x1b");
  run();
  EXPECT_EQ(row(5), "  24.9% - 125 lbs               0.0% - 250 lbs               125 lbs - 25.0%");
}

TEST_F(MainScreenTest, UnitsKeyAsksAndClearsTypedValues) {
  folder.write(kExampleFile);
  press("u");
  session.terminal.pause(5).keys("x\r");  // neither: units stay, values still cleared
  press("\x1b");
  run();
  EXPECT_EQ(session.sheet.units, -1);
  EXPECT_EQ(session.sheet.totalWeight, 0.0f);
  EXPECT_EQ(session.sheet.rearPercent, 50.1f);
  EXPECT_EQ(row(10), "");
  EXPECT_EQ(row(5), "  24.9% -   0 lbs               0.0% -   0 lbs                 0 lbs - 25.0%");
}

TEST_F(MainScreenTest, UnitsKeyTakesTheOtherUnitsInUpperCase) {
  folder.write(kEmptyMetricFile);
  press("U");
  session.terminal.pause(5).keys("Imperial\r");
  press("\x1b");
  run();
  EXPECT_EQ(session.sheet.units, -1);
  EXPECT_EQ(row(5), "   0.0% -   0 lbs               0.0% -   0 lbs                 0 lbs -  0.0%");
}

TEST_F(MainScreenTest, PagesReturnToACompleteMainScreen) {
  folder.write(kExampleFile);
  struct Page {
    char key;
    int row;
    const char* text;
  };
  constexpr const char* kAbout = "using any of the windows like features in this piece of code.  I thought";
  constexpr const char* kContact = "Drop me a line and let me know what you think about this software.";
  constexpr const char* kHelp = "dsitribution but there isn't.  Everything affects everything else and";
  for (const Page& page : {Page{'a', 7, kAbout}, Page{'A', 7, kAbout}, Page{'c', 16, kContact},
                           Page{'C', 16, kContact}, Page{'h', 12, kHelp}, Page{'H', 12, kHelp}}) {
    Session<> s;
    s.press(std::string(1, page.key));
    EXPECT_EQ(runProgramIn(s), 0);
    EXPECT_EQ(s.row(page.row), page.text) << page.key;
    EXPECT_EQ(s.terminal.rowText(23).substr(22, 25), "Press any key to continue");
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

// The input line is blanked after each answer as far as a prompt and its
// answer reach (42 columns): nothing of a long answer stays above the menu.
TEST_F(MainScreenTest, AnswerIsBlankedAfterItsEntry) {
  folder.write(kExampleFile);
  enter('1', std::string(18, '0') + "90").press("\x1b");
  run();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(row(11), "");
  EXPECT_EQ(session.sheet.rightFront, 90);
}

// A solve redraws the whole screen; what the user sees goes from the table
// before to the table after, never through a blank screen.
TEST_F(MainScreenTest, SolveNeverShowsTheScreenHalfDrawn) {
  folder.write(kExampleFile);
  enter('7', "48").enter('8', "52").enter('9', "51").press("\x1b");
  run();
  EXPECT_EQ(status, 0);
  expectMainScreen();
  const std::string label = "   LEFT FRONT";
  const auto startsWith = [](const GridRow& row, const std::string& text) {
    return std::equal(text.begin(), text.end(), row.begin(), [](char c, const Cell& cell) { return cell.ch == c; });
  };
  const auto& screens = session.terminal.screens();
  const auto first = std::find_if(screens.begin(), screens.end(), [&](const Grid& g) { return startsWith(g[3], label); });
  ASSERT_NE(first, screens.end());
  for (auto it = first; it != screens.end(); ++it) {
    EXPECT_TRUE(startsWith((*it)[3], label)) << "screen " << (it - screens.begin()) << " lost the table";
    EXPECT_TRUE(startsWith((*it)[12], "  PRESS KEY TO SELECT")) << "screen " << (it - screens.begin());
  }
}

TEST_F(MainScreenTest, ExtendedKeysRedrawNothing) {
  folder.write(kExampleFile);
  Session<> plain;
  plain.press("\x1b");
  EXPECT_EQ(runProgramIn(plain), 0);

  session.terminal.pause(5).key(scanKey(scan::F1)).key(scanKey(scan::Up)).pause(5).keys("\x1b");
  run();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(session.terminal.screens(), plain.terminal.screens());
}

TEST_F(MainScreenTest, UnassignedKeysOnlyRedraw) {
  folder.write(kExampleFile);
  Session<> plain;
  plain.press("\x1b");
  EXPECT_EQ(runProgramIn(plain), 0);

  press("06x!\x1b");
  run();
  EXPECT_EQ(session.sheet, plain.sheet);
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
    folder.write(c.content);
    Session<> s;
    EXPECT_EQ(runProgramIn(s), 255);
    bool found = false;
    for (int r = 1; r <= 25; ++r) found = found || s.terminal.rowText(r).rfind(c.message, 0) == 0;
    EXPECT_TRUE(found) << c.message;
    EXPECT_EQ(folder.read(), c.content) << "loading never changes the file";
  }
}

}  // namespace
}  // namespace balanzo
