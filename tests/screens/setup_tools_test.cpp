// The setup tools behind menu key 6 with --tools: the menu row they take,
// their screen for the manual page's example, the setups log and its
// comparison, and that balanzo.ini stays as it was.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>

#include "console/console.h"
#include "screens/main_loop.h"
#include "screens/menu.h"
#include "settings/settings_file.h"
#include "support/console_fixture.h"
#include "support/host_file_ops.h"
#include "support/scripted_terminal.h"
#include "support/temp_directory.h"

namespace balanzo {
namespace {

using testing::ScriptedTerminal;
using testing::TempDirectory;

constexpr char kRowSix[] = "  (6)                                          (U)  UNITS";
constexpr char kRowSixTools[] = "  (6)  SETUP TOOLS                             (U)  UNITS";

class MenuTableTest : public testing::ConsoleFixture {};

TEST_F(MenuTableTest, KeySixTakesItsLabelOnlyWithTheTools) {
  drawMenu(console);
  std::string plain[10];
  for (int r = 13; r <= 22; ++r) plain[r - 13] = row(r);
  EXPECT_EQ(plain[6], kRowSix);
  drawMenu(console, {.setupTools = true});
  for (int r = 13; r <= 22; ++r) EXPECT_EQ(row(r), r == 19 ? kRowSixTools : plain[r - 13]) << r;

  EXPECT_EQ(mainMenuEntry('6', {})->action, MainMenuAction::Nothing);
  EXPECT_EQ(mainMenuEntry('6', {.setupTools = true})->action, MainMenuAction::SetupTools);
  EXPECT_EQ(mainMenuEntry('a', {})->action, MainMenuAction::AboutPage);
  EXPECT_EQ(mainMenuEntry('P', {})->action, MainMenuAction::ClearPercentages);
  EXPECT_EQ(mainMenuEntry(27, {})->action, MainMenuAction::Quit);
  for (const std::uint8_t unassigned : {'0', 'x', 'l', 'v', '!', 'e'}) {
    EXPECT_FALSE(mainMenuEntry(unassigned, {.setupTools = true}).has_value()) << unassigned;
  }
}

// The manual page's example: 1160 lbs on the scales.
constexpr char kExampleSheet[] = "-1,300,280,310,270,1160,49.1,50.9,50,50\r\n0,25.9,24.1,26.7,23.3,0,52.6\r\n";

std::tm fixedTime() {
  std::tm t{};
  t.tm_year = 2026 - 1900;
  t.tm_mon = 5;
  t.tm_mday = 13;
  t.tm_hour = 14;
  t.tm_min = 5;
  return t;
}

// Two letters of the PC character set and their Unicode, as the terminal
// layer's table has them (ü 0x81, é 0x82): what the setups log's UTF-8 is
// made from and read back to.
char32_t testGlyph(std::uint8_t code) {
  if (code == 0x81) return U'\u00fc';
  if (code == 0x82) return U'\u00e9';
  return code < 0x80 ? code : U'\u2591';
}
std::optional<std::uint8_t> testCode(char32_t c) {
  if (c == U'\u00fc') return 0x81;
  if (c == U'\u00e9') return 0x82;
  if (c < 0x80) return static_cast<std::uint8_t>(c);
  return std::nullopt;
}
constexpr PcCharset kTestCharset{testGlyph, testCode};

class SetupToolsTest : public ::testing::Test {
 protected:
  TempDirectory directory;
  ScriptedTerminal terminal;
  Console console{terminal};
  WeightSheet sheet;
  int status = -1;

  void SetUp() override { TempDirectory::write("balanzo.ini", kExampleSheet); }

 public:
  SetupToolsTest& press(const std::string& keys) {
    for (char c : keys) terminal.pause(5).keys(std::string(1, c));
    return *this;
  }
  SetupToolsTest& enter(char key, const std::string& value) {
    press(std::string(1, key));
    terminal.pause(5).keys(value).pause(5).keys("\r");
    return *this;
  }
  // The tools' values of the example: a minimum of 1200, a car of 100 by
  // 60, 10 lbs a turn.
  // L: the sheet into the log with its name and note, the ride heights and
  // the tyre pressures (Enter: none).
  SetupToolsTest& logSheet(const std::string& name, const std::string& note, const std::string& heights = "",
                           const std::string& pressures = "") {
    press("L");
    for (const std::string* answer : {&name, &note, &heights, &pressures}) terminal.pause(5).keys(*answer + "\r");
    return *this;
  }
  SetupToolsTest& exampleCar() { return enter('5', "100").enter('6', "60").enter('1', "1200").enter('7', "10"); }
  // Runs the program until the script ends (at its end: status 0).
  void run(bool tools = true) {
    const ProgramFeatures features{.setupTools = tools, .clock = fixedTime, .charset = kTestCharset};
    status = runProgram(console, sheet, SettingsFile(testing::hostOps(), "balanzo.ini"), features);
  }
  std::string row(int r) const { return terminal.row(r); }
};

TEST_F(SetupToolsTest, TheExamplesPlanOnTheToolsScreen) {
  press("6");
  exampleCar();
  run();
  EXPECT_EQ(status, 0);
  const char* expected[] = {
      "                         Software by HALVERN",
      "                            BALANZO v1.0",
      "  (C)  CAR: not named                          (S)  SHEET TO A FILE",
      "  SETUP TOOLS       LF      RF      LR      RR   RF+LR   LF+RR   TOTAL  lbs",
      "  MEASURED       270.0   300.0   310.0   280.0   610.0   550.0  1160.0",
      "  TARGET         300.0   300.0   300.0   300.0   600.0   600.0  1200.0",
      "  CHANGE         +30.0     0.0   -10.0   +20.0   -10.0   +50.0   +40.0",
      "  SHARES %       FRONT   RIGHT   CROSS",
      "  MEASURED       49.14   50.00   52.59",
      "  TARGET         50.00   50.00   50.00",
      "  CHANGE         +0.86    0.00   -2.59",
      "  ON TARGET         NO     yes      NO",
      "  BALLAST     40.0 lbs, 25.0 behind the front axle, on the centreline",
      "  front and right met there: fit the ballast, weigh again, then set the wedge",
      "  EST. WEDGE  15.0 lbs onto LF+RR (LF and RR gain it, RF and LR lose it)",
      "              1.50 turns of one bolt: in at LF or RR, or out at RF or LR",
      "",
      "  (1)  MINIMUM TOTAL   1200 lbs           (5)  WHEELBASE       100",
      "  (2)  FRONT TARGET    50 %               (6)  TRACK WIDTH     60",
      "  (3)  RIGHT TARGET    50 %               (7)  WEIGHT PER TURN 10 lbs",
      "  (4)  CROSS TARGET    50 %               (8)  TOLERANCE       0.5 %",
      "  (L)  LOG THIS SHEET                     (9)  LENGTH UNIT     none",
      "  (V)  VIEW THE LOG, COMPARE             (ESC) BACK TO THE MAIN SCREEN",
      "",
      "",
  };
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(row(r), expected[r - 1]) << "row " << r;
  // Kept for the next run, in a file of their own; balanzo.ini as it was.
  EXPECT_EQ(TempDirectory::read("balanzo-tools.ini"),
            "BALANZO setup tools\r\nminimum total=1200 lbs\r\nfront=50\r\nright=50\r\ncross=50\r\nwheelbase=100\r\n"
            "track=60\r\nweight per turn=10 lbs\r\ntolerance=.5\r\nrear track=\r\nbox from x=\r\nbox to x=\r\n"
            "box from y=\r\nbox to y=\r\nfitted ballast=\r\nfitted x=\r\nfitted y=\r\nfuel per volume=\r\ntank x=\r\ntank y=\r\nfuel weighed=\r\n"
            "fuel full=\r\nfuel empty=\r\ndriver=\r\nseat x=\r\nseat y=\r\nlength unit=\r\nend\r\n");
  EXPECT_EQ(TempDirectory::read("balanzo.ini"), kExampleSheet);
}

TEST_F(SetupToolsTest, EscapeComesBackToTheMainScreenAsItWas) {
  ScriptedTerminal plainTerminal;
  Console plainConsole{plainTerminal};
  WeightSheet plainSheet;
  plainTerminal.pause(5).keys("\x1b");
  runProgram(plainConsole, plainSheet, SettingsFile(testing::hostOps(), "balanzo.ini"), {.setupTools = true, .clock = fixedTime, .charset = kTestCharset});

  press("6");
  exampleCar();
  press("\x1b\x1b");
  run();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(terminal.shown().grid, plainTerminal.shown().grid);
  EXPECT_EQ(row(19), kRowSixTools);
  EXPECT_EQ(sheet, plainSheet);
}

TEST_F(SetupToolsTest, WithoutTheToolsKeySixDoesNothing) {
  press("6");
  run(false);
  EXPECT_EQ(row(19), kRowSix);
  EXPECT_EQ(row(13), "  PRESS KEY TO SELECT");
  EXPECT_FALSE(std::filesystem::exists("balanzo-tools.ini"));
}

TEST_F(SetupToolsTest, WithoutACarThereIsNoPlanAndTheScreenSaysWhy) {
  press("6");
  run();
  EXPECT_EQ(row(5), "  MEASURED       270.0   300.0   310.0   280.0   610.0   550.0  1160.0");
  EXPECT_EQ(row(6), "");
  EXPECT_EQ(row(13), "  NO PLAN: The wheelbase must be more than 0");
  EXPECT_EQ(row(18), "  (1)  MINIMUM TOTAL   none               (5)  WHEELBASE       0");
}

// A value the tools cannot use is refused when typed, with the range they
// take; the value stays as it was and the program goes on.
TEST_F(SetupToolsTest, ValuesTheToolsCannotUseAreRefusedWhenTyped) {
  press("6");
  exampleCar().enter('7', "71e-40").enter('2', "1000");
  run();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(row(17), "  FRONT TARGET must be from 0 to 100: 1000 not taken");
  EXPECT_EQ(row(19), "  (2)  FRONT TARGET    50 %               (6)  TRACK WIDTH     60");
  EXPECT_EQ(row(20), "  (3)  RIGHT TARGET    50 %               (7)  WEIGHT PER TURN 10 lbs");
  EXPECT_EQ(row(16), "              1.50 turns of one bolt: in at LF or RR, or out at RF or LR");
  EXPECT_NE(TempDirectory::read("balanzo-tools.ini").find("weight per turn=10 lbs\r\n"), std::string::npos);
}

TEST_F(SetupToolsTest, ATooSmallWeightPerTurnTypedIsRefusedWithItsRange) {
  press("6");
  exampleCar().enter('7', "71e-40");
  run();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(row(17), "  WEIGHT PER TURN must be from 0.001 to 1000000 (0: none): 7.1E-39 not taken");
}

// One stored by an older program is refused when read: the tools open, say
// so, and plan without it.
TEST_F(SetupToolsTest, AStoredValueTheToolsCannotUseIsToldAndLeftOut) {
  TempDirectory::write("balanzo-tools.ini",
                       "BALANZO setup tools\r\nminimum total=1200\r\nwheelbase=100\r\ntrack=60\r\n"
                       "weight per turn=7.1E-39\r\nend\r\n");
  press("6");
  run();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(row(17), "  balanzo-tools.ini: not used: weight per turn=7.1E-39");
  EXPECT_EQ(row(16), "              type the weight per turn (7) for the turns");
}

// Corners far beyond any car (the sheet holds them up to 3.4E+38): every field
// that cannot hold its value is filled with "*", never another number, and
// no row runs past the screen's last column.
TEST_F(SetupToolsTest, ValuesThatDoNotFitTheirColumnAreNeverShownAsAnotherNumber) {
  TempDirectory::write("balanzo.ini", "-1,5E+37,5E+37,5E+37,5E+37,2E+38,50,50,50,50\r\n0,25,25,25,25,0,50\r\n");
  TempDirectory::write("balanzo-tools.ini",
                       "BALANZO setup tools\r\ncross=52\r\nwheelbase=100\r\ntrack=60\r\nweight per turn=0.001\r\nend\r\n");
  press("6");
  run();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(row(5), "  MEASURED     ******* ******* ******* ******* ******* ******* *******");
  EXPECT_EQ(row(9), "  MEASURED       50.00   50.00   50.00");
  for (int r = 4; r <= 17; ++r) {
    EXPECT_EQ(row(r).find('%'), r == 8 ? 9u : std::string::npos) << row(r);
    EXPECT_LE(row(r).size(), 79u) << row(r);
  }
  EXPECT_EQ(row(16), "              ********* turns of one bolt: in at RF or LR, or out at LF or RR");
}

TEST_F(SetupToolsTest, BallastOffTheCarAndNoBallastAreTold) {
  press("6");
  exampleCar().enter('2', "60");  // 40 lbs cannot put 60 % on the front
  run();
  EXPECT_EQ(row(13), "  BALLAST     40.0 lbs, on the front axle, on the centreline");
  EXPECT_EQ(row(14), "              OUT OF REACH: at the car's edge front 50.83 %, right 50.00 %");

  TempDirectory::write("balanzo-tools.ini",
                       "BALANZO setup tools\r\nfront = 51\r\nright=49\r\nwheelbase=100\r\ntrack=60\r\nend\r\n");
  ScriptedTerminal again;
  Console console2{again};
  WeightSheet sheet2;
  again.pause(5).keys("6");
  runProgram(console2, sheet2, SettingsFile(testing::hostOps(), "balanzo.ini"), {.setupTools = true, .clock = fixedTime, .charset = kTestCharset});
  EXPECT_EQ(again.row(13), "  BALLAST     none: no minimum total is set");
  EXPECT_EQ(again.row(14), "              still off without ballast to move them: front and right");
  EXPECT_EQ(again.row(15), "  WEDGE       15.0 lbs onto LF+RR (LF and RR gain it, RF and LR lose it)");
  EXPECT_EQ(again.row(16), "              type the weight per turn (7) for the turns");
}

TEST_F(SetupToolsTest, AMetTargetAsksForNothing) {
  TempDirectory::write("balanzo.ini", "1,100,100,100,100,400,50,50,50,50\r\n0,25,25,25,25,0,50\r\n");
  press("6");
  enter('5', "2.5").enter('6', "1.5");
  run();
  EXPECT_EQ(row(4), "  SETUP TOOLS       LF      RF      LR      RR   RF+LR   LF+RR   TOTAL  kg");
  EXPECT_EQ(row(7), "  CHANGE           0.0     0.0     0.0     0.0     0.0     0.0     0.0");
  EXPECT_EQ(row(12), "  ON TARGET        yes     yes     yes");
  EXPECT_EQ(row(13), "  BALLAST     none: no minimum total is set");
  EXPECT_EQ(row(14), "              front and right are on target");
  EXPECT_EQ(row(15), "  WEDGE       none: the cross weight is as the targets want it");
  EXPECT_EQ(row(16), "");
}

TEST_F(SetupToolsTest, TheSheetGoesToTheLogAndIsComparedWithItLater) {
  press("6");
  logSheet("Heat 1", "soft rear, \"2\" turns", "3.5 3.5 4 4", "26, 26, 24.5, 24.5 PSI");
  press("\x1b");
  enter('1', "310");  // the right front 10 lbs heavier
  press("6V");
  terminal.pause(5).keys("1\r").pause(5).keys("\r");
  run();
  EXPECT_EQ(TempDirectory::read("balanzo-setups.csv"),
            "\xef\xbb\xbfname,date,note,units,LF,RF,LR,RR,total,front,right,cross,"
            "entry,LF spread,RF spread,LR spread,RR spread,car,length unit,pressure unit,minimum total,"
            "front target,right target,cross target,ballast,ballast x,ballast y,moved,moved from x,moved from y,"
            "moved to x,moved to y,wedge onto RF+LR,turns onto RF+LR,LF height,RF height,LR height,RR height,"
            "LF pressure,RF pressure,LR pressure,RR pressure\r\n"
            "Heat 1,2026-06-13 14:05,\"soft rear, \"\"2\"\" turns\",lbs,270,300,310,280,1160,49.14,50,52.59,"
            // no live fields, a car not named without a length unit, the
            // default targets and no plan (no wheelbase)
            ",,,,,,,psi,,50,50,50,,,,,,,,,,,"
            "3.5,3.5,4,4,26,26,24.5,24.5\r\n");
  // The headings stand over their numbers; shares from the corners at 0.01
  // as on the tools screen, and the difference that of the figures shown.
  const char* expected[] = {
      "  SNAPSHOT 1: Heat 1, 2026-06-13 14:05",
      "  NOTE: soft rear, \"2\" turns",
      "  lbs            THE SHEET  SNAPSHOT 1  DIFFERENCE",
      "  LF                 270.0       270.0         0.0",
      "  RF                 310.0       300.0       +10.0",
      "  LR                 310.0       310.0         0.0",
      "  RR                 280.0       280.0         0.0",
      "  TOTAL             1170.0      1160.0       +10.0",
      "  FRONT %            49.57       49.14       +0.43",
      "  RIGHT %            50.43       50.00       +0.43",
      "  CROSS %            52.99       52.59       +0.40",
  };
  for (int r = 4; r <= 14; ++r) EXPECT_EQ(row(r), expected[r - 4]) << "row " << r;
  EXPECT_EQ(row(23), "                      Press any key to continue");
}

TEST_F(SetupToolsTest, TheLogListsItsSnapshotsAndSaysWhenTheyAreSaved) {
  TempDirectory::write("balanzo-setups.csv",
                       "name,date,note,units,LF,RF,LR,RR,total,front,right,cross\r\n"
                       "Base,2026-06-12 09:00,\"two\r\nlines\ta\x0c\x0b\x1e\x07"
                       "b\",lbs,1,2,3,4,10,30,60,50\r\n");
  press("6");
  logSheet("Heat 2", "");
  press("V");
  run();
  EXPECT_EQ(row(4), "  SETUPS LOG balanzo-setups.csv: 2 snapshots");
  EXPECT_EQ(row(5), "   No.  DATE              NAME                  NOTE");
  // A note of several lines, with a tab and codes that would clear the
  // screen or move the cursor, stays on its row.
  EXPECT_EQ(row(6), "     1  2026-06-12 09:00  Base                  two  lines a    b");
  EXPECT_EQ(row(7), "     2  2026-06-13 14:05  Heat 2");
  EXPECT_EQ(row(22), "  SNAPSHOT TO COMPARE WITH THE SHEET (0: BACK)?");
}

// A log that cannot be read is told on the message row; the tools go on.
TEST_F(SetupToolsTest, ALogThatCannotBeReadIsToldAndTheToolsGoOn) {
  TempDirectory::write("balanzo-setups.csv", std::string(setupsLogHeader) + "\r\n" + std::string(kLargestSetupsLog, 'x'));
  press("6V");
  run();
  EXPECT_EQ(row(17), "  balanzo-setups.csv cannot be read: Path/File access error");
  EXPECT_EQ(row(4), "  SETUP TOOLS       LF      RF      LR      RR   RF+LR   LF+RR   TOTAL  lbs");
}

TEST_F(SetupToolsTest, AToolsFileThatCannotBeSavedIsToldAndTheToolsGoOn) {
  std::filesystem::create_directory("balanzo-tools.ini");
  press("6");
  enter('5', "100");
  run();
  EXPECT_EQ(row(17), "  Not saved to balanzo-tools.ini: Path/File access error");
  EXPECT_EQ(row(18), "  (1)  MINIMUM TOTAL   none               (5)  WHEELBASE       100");
  EXPECT_EQ(TempDirectory::read("balanzo.ini"), kExampleSheet);
}

// A file of that name that is not the tools' own, or one that cannot be
// read, is told on the message row and never written over: a typed value
// is used for this run and said to be unsaved.
TEST_F(SetupToolsTest, AForeignOrUnreadableToolsFileIsNeverWrittenOver) {
  struct Case {
    std::string content;
    const char* told;
  };
  const Case cases[] = {
      {"my car notes\r\nfront=40\r\n", "balanzo-tools.ini does not start with \"BALANZO setup tools\""},
      {std::string(70 * 1024, 'x'), "balanzo-tools.ini cannot be read (Path/File access error)"},
  };
  for (const Case& c : cases) {
    TempDirectory::write("balanzo-tools.ini", c.content);
    const ProgramFeatures features{.setupTools = true, .clock = fixedTime, .charset = kTestCharset};
    ScriptedTerminal opened;
    Console openedConsole{opened};
    WeightSheet used;
    opened.pause(5).keys("6");
    runProgram(openedConsole, used, SettingsFile(testing::hostOps(), "balanzo.ini"), features);
    EXPECT_EQ(opened.row(17), "  " + std::string(c.told) + ": never written");
    ScriptedTerminal typed;
    Console typedConsole{typed};
    typed.pause(5).keys("6").pause(5).keys("5").pause(5).keys("100\r");
    runProgram(typedConsole, used, SettingsFile(testing::hostOps(), "balanzo.ini"), features);
    EXPECT_EQ(typed.row(17), "  Not saved: " + std::string(c.told));
    EXPECT_EQ(typed.row(18), "  (1)  MINIMUM TOTAL   none               (5)  WHEELBASE       100");
    EXPECT_EQ(TempDirectory::read("balanzo-tools.ini"), c.content);
  }
}

// A kg sheet, and a minimum total typed when the sheet was in lbs: the
// minimum converted (1 lb = 0.45359237 kg exactly) and said so, never the
// raw number applied as kg.
TEST_F(SetupToolsTest, WeightsInOtherUnitsAreConvertedAndSaidSo) {
  TempDirectory::write("balanzo.ini", "1,130,125,140,120,515,48.5,49.5,50,50\r\n0,25,25,25,25,0,50\r\n");
  TempDirectory::write("balanzo-tools.ini",
                       "BALANZO setup tools\r\nminimum total=1200 lbs\r\nfront=48\r\nright=50\r\n"
                       "wheelbase=100\r\ntrack=60\r\nweight per turn=10 lbs\r\nend\r\n");
  press("6");
  run();
  EXPECT_EQ(row(17), "  In kg: minimum total 1200 lbs = 544.31, weight per turn 10 lbs = 4.54");
  EXPECT_EQ(row(13).substr(0, 25), "  BALLAST     29.3 kg, 61");
  EXPECT_EQ(row(18), "  (1)  MINIMUM TOTAL   1200 lbs           (5)  WHEELBASE       100");
  EXPECT_EQ(row(20), "  (3)  RIGHT TARGET    50 %               (7)  WEIGHT PER TURN 10 lbs");
}

TEST_F(SetupToolsTest, AWeightWithUnitsIsNoPlanForASheetWithout) {
  TempDirectory::write("balanzo.ini", "0,300,280,310,270,1160,49.1,50.9,50,50\r\n0,25.9,24.1,26.7,23.3,0,52.6\r\n");
  TempDirectory::write("balanzo-tools.ini",
                       "BALANZO setup tools\r\nminimum total=1200 kg\r\nwheelbase=100\r\ntrack=60\r\nend\r\n");
  press("6");
  run();
  EXPECT_EQ(row(13), "  NO PLAN: The minimum total is in kg, the sheet has no units: set them with U");
}

// The ballast's side in words, its place with the length unit, and a weight
// typed with the sheet's units.
TEST_F(SetupToolsTest, TheBallastsPlaceSaysWhichSideAndHowFar) {
  press("6");
  exampleCar().enter('3', "49").press("9");
  terminal.pause(5).keys("in\r");
  run();
  EXPECT_EQ(row(13), "  BALLAST     40.0 lbs, 25.0 in behind the front axle, 18.0 in left of centre");
  ScriptedTerminal right;
  Console rightConsole{right};
  right.pause(5).keys("6").pause(5).keys("3").pause(5).keys("51.5\r");
  runProgram(rightConsole, sheet, SettingsFile(testing::hostOps(), "balanzo.ini"), {.setupTools = true, .clock = fixedTime, .charset = kTestCharset});
  EXPECT_EQ(right.row(13), "  BALLAST     40.0 lbs, 25.0 in behind the front axle, 27.0 in right of centre");
  EXPECT_EQ(right.row(22), "  (L)  LOG THIS SHEET                     (9)  LENGTH UNIT     in");
}

// Over the minimum with ballast fitted: the plan moves it, and says how far
// over the minimum the car is (the plan worked by hand in the plan's tests).
TEST_F(SetupToolsTest, FittedBallastIsMovedOnTheScreen) {
  TempDirectory::write("balanzo.ini", "-1,280,300,320,300,1200,48.3,48.3,50,50\r\n0,25,25,25,25,0,50\r\n");
  TempDirectory::write("balanzo-tools.ini",
                       "BALANZO setup tools\r\nminimum total=1150 lbs\r\nwheelbase=100\r\ntrack=60\r\n"
                       "fitted ballast=50 lbs\r\nfitted x=80\r\nfitted y=-10\r\nlength unit=in\r\nend\r\n");
  press("6");
  run();
  EXPECT_EQ(row(13), "  BALLAST     none: 50.0 lbs over the minimum");
  EXPECT_EQ(row(14), "  move the fitted 50.0 lbs from x 80.0, y -10.0 to x 40.0, y 14.0 in");
  EXPECT_EQ(row(15), "  EST. WEDGE  1.3 lbs onto RF+LR (RF and LR gain it, LF and RR lose it)");
}

// "(0: NONE)": 0 typed for a value that may be left out is none, not 0.
TEST_F(SetupToolsTest, ZeroTypedForAnOptionalValueIsNone) {
  press("6");
  exampleCar().enter('7', "0").enter('1', "0");
  run();
  EXPECT_EQ(row(16), "              type the weight per turn (7) for the turns");
  EXPECT_EQ(row(18), "  (1)  MINIMUM TOTAL   none               (5)  WHEELBASE       100");
  EXPECT_EQ(row(20), "  (3)  RIGHT TARGET    50 %               (7)  WEIGHT PER TURN none");
  EXPECT_EQ(row(13), "  BALLAST     none: no minimum total is set");
  const std::string file = TempDirectory::read("balanzo-tools.ini");
  EXPECT_NE(file.find("\r\nminimum total=\r\n"), std::string::npos) << file;
  EXPECT_NE(file.find("\r\nweight per turn=\r\n"), std::string::npos) << file;
}

// A kg sheet beside a lbs snapshot: the snapshot's weights converted and
// said so; beside one of no units, the weights are not compared.
TEST_F(SetupToolsTest, TheComparisonConvertsUnitsOrRefusesInWords) {
  TempDirectory::write("balanzo.ini", "1,130,125,140,120,515,48.5,49.5,50,50\r\n0,25,25,25,25,0,50\r\n");
  TempDirectory::write("balanzo-setups.csv",
                       "name,date,note,units,LF,RF,LR,RR,total,front,right,cross\r\n"
                       "Lbs,d,,lbs,264.5,286.6,308.6,275.6,1135.3,48.5,49.5,51.5\r\n"
                       "None,d,,,32,33,34,35,134,48.5,50.7,49.3\r\n");
  press("6V");
  terminal.pause(5).keys("1\r").pause(5).keys("\r");
  run();
  EXPECT_EQ(row(6), "  kg             THE SHEET  SNAPSHOT 1  DIFFERENCE");
  EXPECT_EQ(row(7), "  LF                 120.0       120.0         0.0");
  EXPECT_EQ(row(11), "  TOTAL              515.0       515.0         0.0");
  EXPECT_EQ(row(16), "  The snapshot's weights converted from lbs to kg (1 lb = 0.45359237 kg)");

  ScriptedTerminal other;
  Console otherConsole{other};
  other.pause(5).keys("6").pause(5).keys("V").pause(5).keys("2\r").pause(5).keys("0\r");
  runProgram(otherConsole, sheet, SettingsFile(testing::hostOps(), "balanzo.ini"), {.setupTools = true, .clock = fixedTime, .charset = kTestCharset});
  EXPECT_EQ(other.row(7), "  LF                 120.0        32.0");
  EXPECT_EQ(other.row(12), "  FRONT %            48.54       48.51       +0.03");
  EXPECT_EQ(other.row(16), "  Weights not compared: the snapshot is in no units, the sheet in kg");
}

// The log in UTF-8 with its byte-order mark, so that a spreadsheet opens
// "Nürburgring" as it is; an older row of the PC code page is read as it
// was written.
TEST_F(SetupToolsTest, TheLogIsUtf8AndOldCodePageRowsStillRead) {
  TempDirectory::write("balanzo-setups.csv",
                       "name,date,note,units,LF,RF,LR,RR,total,front,right,cross\r\n"
                       "Old \x82t\x82,d,\x81,lbs,1,2,3,4,10,30,60,50\r\n");
  press("6");
  logSheet("N\x81rburgring", "caf\x82");  // as typed: the PC set
  press("V");
  run();
  const std::string log = TempDirectory::read("balanzo-setups.csv");
  EXPECT_NE(log.find("\r\nN\xc3\xbcrburgring,2026-06-13 14:05,caf\xc3\xa9,lbs,"), std::string::npos) << log;
  EXPECT_NE(log.find("\r\nOld \x82t\x82,d,\x81,"), std::string::npos) << log;  // kept byte for byte
  EXPECT_EQ(row(6), "     1  d                 Old \x82t\x82" + std::string(15, ' ') + "\x81");
  EXPECT_EQ(row(7), "     2  2026-06-13 14:05  N\x81rburgring" + std::string(11, ' ') + "caf\x82");
}

// Two snapshots compared with each other: the second's units lead, the
// first's weights converted into them.
TEST_F(SetupToolsTest, TwoSnapshotsAreComparedWithEachOther) {
  TempDirectory::write("balanzo-setups.csv",
                       "name,date,note,units,LF,RF,LR,RR,total,front,right,cross\r\n"
                       "Lbs,d,first,lbs,264.5,286.6,308.6,275.6,1135.3,48.5,49.5,51.5\r\n"
                       "Kg,d,second,kg,120,130,140,125,515,48.5,49.5,51.5\r\n");
  press("6V");
  terminal.pause(5).keys("1\r").pause(5).keys("2\r");
  run();
  EXPECT_EQ(row(4), "  SNAPSHOT 1: Lbs, d");
  EXPECT_EQ(row(6), "  kg            SNAPSHOT 2  SNAPSHOT 1  DIFFERENCE");
  EXPECT_EQ(row(7), "  LF                 120.0       120.0         0.0");
  EXPECT_EQ(row(8), "  RF                 130.0       130.0         0.0");
  EXPECT_EQ(row(16), "  The snapshot's weights converted from lbs to kg (1 lb = 0.45359237 kg)");
}

// Two cars in one file, in two units: C names the first, then adds a
// second with the values shown, and chooses between them; each keeps its
// own values and units, and the file says which was chosen last.
TEST_F(SetupToolsTest, CarsAreNamedAddedAndChosen) {
  press("6");
  exampleCar().press("C");
  terminal.pause(5).keys("Late model\r");
  press("C");
  terminal.pause(5).keys("Kart\r");
  enter('1', "170").enter('5', "41");
  run();
  EXPECT_EQ(row(3), "  (C)  CAR: Kart  (2 cars)                     (S)  SHEET TO A FILE");
  EXPECT_EQ(row(18), "  (1)  MINIMUM TOTAL   170 lbs            (5)  WHEELBASE       41");
  const std::string file = TempDirectory::read("balanzo-tools.ini");
  EXPECT_TRUE(file.starts_with("BALANZO setup tools\r\nchosen car=Kart\r\ncar=Late model\r\nminimum")) << file;
  EXPECT_NE(file.find("car=Late model\r\nminimum total=1200 lbs\r\n"), std::string::npos) << file;
  EXPECT_NE(file.find("car=Kart\r\nminimum total=170 lbs\r\n"), std::string::npos) << file;

  // The kart weighed in kg: its own values, converted; the late model back.
  TempDirectory::write("balanzo.ini", "1,41.5,40.1,44.9,38.2,164.7,48.4,49.6,50,50\r\n0,25,25,25,25,0,50\r\n");
  ScriptedTerminal kart;
  Console kartConsole{kart};
  kart.pause(5).keys("6");
  runProgram(kartConsole, sheet, SettingsFile(testing::hostOps(), "balanzo.ini"), {.setupTools = true});
  EXPECT_EQ(kart.row(3), "  (C)  CAR: Kart  (2 cars)                     (S)  SHEET TO A FILE");
  EXPECT_EQ(kart.row(17), "  In kg: minimum total 170 lbs = 77.11, weight per turn 10 lbs = 4.54");
  ScriptedTerminal back;
  Console backConsole{back};
  back.pause(5).keys("6").pause(5).keys("c").pause(5).keys("Late model\r");
  runProgram(backConsole, sheet, SettingsFile(testing::hostOps(), "balanzo.ini"), {.setupTools = true});
  EXPECT_EQ(back.row(3), "  (C)  CAR: Late model  (2 cars)               (S)  SHEET TO A FILE");
  EXPECT_EQ(back.row(18), "  (1)  MINIMUM TOTAL   1200 lbs           (5)  WHEELBASE       100");
  EXPECT_NE(TempDirectory::read("balanzo-tools.ini").find("chosen car=Late model\r\n"), std::string::npos);
}

// S writes the setup sheet of the plan shown, with the note asked for, to
// balanzo-sheet.txt beside balanzo.ini, and says so; without a plan there
// is no sheet, and a sheet that cannot be saved is told.
TEST_F(SetupToolsTest, TheSheetKeyWritesTheSetupSheetBesideTheSettings) {
  press("6");
  exampleCar().press("S");
  terminal.pause(5).keys("Heat 1\r");
  run();
  EXPECT_EQ(row(17), "  The setup sheet is in balanzo-sheet.txt");
  const std::string text = TempDirectory::read("balanzo-sheet.txt");
  EXPECT_NE(text.find("40.0 lbs"), std::string::npos) << text;
  EXPECT_NE(text.find("Heat 1"), std::string::npos) << text;
  EXPECT_NE(text.find("1.50 turns"), std::string::npos) << text;
  EXPECT_EQ(TempDirectory::read("balanzo.ini"), kExampleSheet);

  // A long car name is cut before the key's label.
  ScriptedTerminal named;
  Console namedConsole{named};
  named.pause(5).keys("6").pause(5).keys("C").pause(5).keys(std::string(60, 'k') + "\r");
  runProgram(namedConsole, sheet, SettingsFile(testing::hostOps(), "balanzo.ini"), {.setupTools = true});
  EXPECT_EQ(named.row(3), "  (C)  CAR: " + std::string(33, 'k') + "~ (S)  SHEET TO A FILE");
}

TEST_F(SetupToolsTest, WithoutAPlanOrAPlaceForItThereIsNoSheet) {
  press("6S");
  run();
  EXPECT_EQ(row(17).substr(0, 12), "  No sheet: ");
  EXPECT_FALSE(std::filesystem::exists("balanzo-sheet.txt"));

  std::filesystem::create_directory("balanzo-sheet.txt");
  ScriptedTerminal second;
  Console secondConsole{second};
  second.pause(5).keys("6");
  for (const auto& [key, value] : {std::pair{"5", "100"}, {"6", "60"}, {"1", "1200"}}) {
    second.pause(5).keys(key).pause(5).keys(value).pause(5).keys("\r");
  }
  second.pause(5).keys("s").pause(5).keys("\r");
  runProgram(secondConsole, sheet, SettingsFile(testing::hostOps(), "balanzo.ini"), {.setupTools = true});
  EXPECT_EQ(second.row(17), "  Not saved to balanzo-sheet.txt: Path/File access error");
}

// D at a comparison asks, and Y deletes that snapshot from the log: the
// row a spreadsheet added stays, the later snapshots move up a number. Any
// other answer keeps it.
TEST_F(SetupToolsTest, ASnapshotIsDeletedFromTheComparisonOnceConfirmed) {
  const std::string header = "name,date,note,units,LF,RF,LR,RR,total,front,right,cross\r\n";
  const std::string kept = "Base,2026-06-12 09:00,,lbs,1,2,3,4,10,30,60,50\r\nsum,of the day\r\n";
  TempDirectory::write("balanzo-setups.csv", header + kept + "Heat 1,2026-06-13 10:00,,lbs,1,2,3,4,10,30,60,50\r\n" +
                                                 "Heat 2,2026-06-13 11:00,,lbs,1,2,3,4,10,30,60,50\r\n");
  press("6V");
  terminal.pause(5).keys("2\r").pause(5).keys("\r");
  press("DN");  // not confirmed: kept
  press("V");
  terminal.pause(5).keys("2\r").pause(5).keys("3\r");
  press("d");
  run();
  EXPECT_EQ(row(20), "  D: delete snapshot 2 from the log");
  EXPECT_EQ(row(22), "  DELETE SNAPSHOT 2 FROM THE LOG (Y: YES)?");
  ScriptedTerminal second;
  Console secondConsole{second};
  second.pause(5).keys("6V").pause(5).keys("2\r").pause(5).keys("\r").pause(5).keys("D").pause(5).keys("y");
  second.pause(5).keys("V");
  runProgram(secondConsole, sheet, SettingsFile(testing::hostOps(), "balanzo.ini"), {.setupTools = true});
  EXPECT_EQ(TempDirectory::read("balanzo-setups.csv"),
            header + kept + "Heat 2,2026-06-13 11:00,,lbs,1,2,3,4,10,30,60,50\r\n");
  EXPECT_EQ(second.row(4), "  SETUPS LOG balanzo-setups.csv: 2 snapshots");
  EXPECT_EQ(second.row(7), "     2  2026-06-13 11:00  Heat 2");
}

TEST_F(SetupToolsTest, ADeleteThatCannotBeDoneIsTold) {
  TempDirectory::write("balanzo-setups.csv", "name,date,note,units,LF,RF,LR,RR,total,front,right,cross\r\n"
                                             "Base,2026-06-12 09:00,,lbs,1,2,3,4,10,30,60,50\r\n");
  press("6V");
  terminal.pause(5).keys("1\r").pause(5).keys("\r");
  press("D");
  // Another program rewrote the log while Y was asked for: snapshot 1 is
  // another one now, and stays.
  const std::string changed = "name,date,note,units,LF,RF,LR,RR,total,front,right,cross\r\n"
                              "Other,2026-06-12 09:30,,lbs,1,2,3,4,10,30,60,50\r\n";
  terminal.source(0, [&changed] { TempDirectory::write("balanzo-setups.csv", changed); });
  press("Y");
  run();
  EXPECT_EQ(row(17), "  Not deleted from balanzo-setups.csv: The log changed since it was listed");
  EXPECT_EQ(TempDirectory::read("balanzo-setups.csv"), changed);
}

// More snapshots than rows: the last 15, and a line that says the older
// numbers can be typed; a name or note cut short ends in "~".
TEST_F(SetupToolsTest, TheLogListsTheLatestAndTakesAnyNumber) {
  std::string log = "name,date,note,units,LF,RF,LR,RR,total,front,right,cross\r\n";
  for (int i = 1; i <= 20; ++i) {
    log += (i == 1 ? std::string("A name far longer than its column") : "Run " + std::to_string(i)) +
           ",2026-06-13 10:00," + (i == 20 ? std::string(80, 'n') : "") + ",lbs,1,2,3,4,10,30,60,50\r\n";
  }
  TempDirectory::write("balanzo-setups.csv", log);
  press("6V");
  terminal.pause(5).keys("1\r").pause(5).keys("\r");
  press("xV");
  run();
  // The list as the second V shows it; the first compared snapshot 1.
  EXPECT_EQ(row(4), "  SETUPS LOG balanzo-setups.csv: 20 snapshots, the last 15 shown");
  EXPECT_EQ(row(6), "     6  2026-06-13 10:00  Run 6");
  EXPECT_EQ(row(20), "    20  2026-06-13 10:00  Run 20                " + std::string(30, 'n') + "~");
  EXPECT_EQ(row(21), "  Older snapshots are there too: type any number from 1 to 20");
}

TEST_F(SetupToolsTest, AnOlderSnapshotIsComparedByItsNumber) {
  std::string log = "name,date,note,units,LF,RF,LR,RR,total,front,right,cross\r\n";
  for (int i = 1; i <= 20; ++i) {
    log += (i == 1 ? std::string("A name far longer than its column of the list") : "Run " + std::to_string(i)) +
           ",2026-06-13 10:00," + std::string(i == 1 ? 100 : 0, 'n') + ",lbs,1,2,3,4,10,30,60,50\r\n";
  }
  TempDirectory::write("balanzo-setups.csv", log);
  press("6V");
  terminal.pause(5).keys("1\r").pause(5).keys("\r");
  run();
  EXPECT_EQ(row(4), "  SNAPSHOT 1: A name far longer than its column of the list, 2026-06-13 10:00");
  EXPECT_EQ(row(5), "  NOTE: " + std::string(70, 'n') + "~");
}

// The rows of the screen as they are at this point of the script.
std::vector<std::string> rowsNow(const ScriptedTerminal& terminal, int first, int last) {
  std::vector<std::string> rows;
  for (int r = first; r <= last; ++r) rows.push_back(terminal.row(r));
  return rows;
}

// The example car planned, in inches: the snapshot holds the plan shown
// (40 lbs 25 in behind the front axle, 15 lbs onto LF+RR in 1.5 turns), and
// the heights and pressures typed; a line that is not four numbers is
// asked again. Compared with the sheet, N turns to the plans (the sheet's
// is the tools' own now) and to the corners (the sheet has none).
TEST_F(SetupToolsTest, ASnapshotHoldsThePlanHeightsAndPressuresAndTheComparisonTurnsToThem) {
  press("6");
  exampleCar();
  enter('9', "in");
  press("L");
  terminal.pause(5).keys("Heat 1\r").pause(5).keys("\r");
  terminal.pause(5).keys("3.5 3.5 4\r");  // three numbers: asked again
  std::string refused;
  terminal.source(99, [&] { refused = terminal.row(17) + "|" + terminal.row(18); });
  terminal.pause(5).keys("3.5 3.5 4 4 in\r");  // the car's own unit may follow
  std::string afterRefusal;
  terminal.source(99, [&] { afterRefusal = terminal.row(17) + "|" + terminal.row(18) + "|" + terminal.row(23); });
  terminal.pause(5).keys("26 26 24.5 24.5 psi\r");
  press("V");
  terminal.pause(5).keys("1\r").pause(5).keys("\r");
  std::vector<std::string> weights, plans, corners, again;
  terminal.source(99, [&] { weights = rowsNow(terminal, 4, 21); });
  press("n");
  terminal.source(99, [&] { plans = rowsNow(terminal, 4, 21); });
  press("N");
  terminal.source(99, [&] { corners = rowsNow(terminal, 4, 21); });
  press("N");
  terminal.source(99, [&] { again = rowsNow(terminal, 4, 21); });
  run();
  EXPECT_EQ(refused,
            "  Four numbers, LF RF LR RR: Redo from start|  RIDE HEIGHTS LF RF LR RR, IN (ENTER: NONE)?");
  // The next question on the message row, the rows the retry used cleared.
  EXPECT_EQ(afterRefusal, "  TYRE PRESSURES LF RF LR RR, PSI/BAR/KPA (ENTER: NONE)?||");
  const std::string log = TempDirectory::read("balanzo-setups.csv");
  EXPECT_NE(log.find(",lbs,270,300,310,280,1160,49.14,50,52.59,,,,,,,in,psi,1200,50,50,50,40,25,0,,,,,,-15,-1.5,"
                     "3.5,3.5,4,4,26,26,24.5,24.5\r\n"),
            std::string::npos)
      << log;
  ASSERT_EQ(weights.size(), 18u);
  EXPECT_EQ(weights[3], "  LF                 270.0       270.0         0.0");
  EXPECT_EQ(weights[17], "  N: next page: the car, the targets and the plan");
  const std::vector<std::string> expectedPlans = {
      "  SNAPSHOT 1: Heat 1, 2026-06-13 14:05",
      "  CAR: not named (THE SHEET), not named (SNAPSHOT 1)",
      "  lbs, in        THE SHEET  SNAPSHOT 1  DIFFERENCE",
      "  MINIMUM           1200.0      1200.0         0.0",
      "  FRONT TARGET       50.00       50.00        0.00",
      "  RIGHT TARGET       50.00       50.00        0.00",
      "  CROSS TARGET       50.00       50.00        0.00",
      "  BALLAST             40.0        40.0         0.0",
      "  BALLAST X          25.00       25.00        0.00",
      "  BALLAST Y           0.00        0.00        0.00",
      "  WEDGE RF+LR        -15.0       -15.0         0.0",
      "  TURNS RF+LR        -1.50       -1.50        0.00",
      "",
      "  WEDGE RF+LR below 0: onto LF+RR",
      "",
      "",
      "  D: delete snapshot 1 from the log",
      "  N: next page: ride heights and tyre pressures",
  };
  EXPECT_EQ(plans, expectedPlans);
  const std::vector<std::string> expectedCorners = {
      "  SNAPSHOT 1: Heat 1, 2026-06-13 14:05",
      "  RIDE HEIGHTS IN in, TYRE PRESSURES IN psi",
      "                 THE SHEET  SNAPSHOT 1  DIFFERENCE",
      "  HEIGHT LF                       3.50",
      "  HEIGHT RF                       3.50",
      "  HEIGHT LR                       4.00",
      "  HEIGHT RR                       4.00",
      "  PRESSURE LF                    26.00",
      "  PRESSURE RF                    26.00",
      "  PRESSURE LR                    24.50",
      "  PRESSURE RR                    24.50",
      "",
      "",
      "",
      "",
      "",
      "  D: delete snapshot 1 from the log",
      "  N: next page: the weights",
  };
  EXPECT_EQ(corners, expectedCorners);
  EXPECT_EQ(again, weights);
}

// Two snapshots of two cars in two sets of units: the first's weights,
// lengths and pressures converted into the second's, and said so; a third
// without a length unit has its lengths shown but not compared.
TEST_F(SetupToolsTest, SetupsInOtherUnitsAreConvertedOrNotComparedInWords) {
  const std::string header = std::string("name,date,note,units,LF,RF,LR,RR,total,front,right,cross") +
                             setupsLogLiveFields + setupColumnNames() + "\r\n";
  // 1200 lbs = 544.31 kg, 25 in = 63.5 cm, 29.0075 psi = 2.00 bar.
  const std::string inches = "Inches,d,,lbs,300,300,300,300,1200,50,50,50,,,,,,Sprint car,in,psi,1200,48,50,52,"
                             "10,25,-2,,,,,,5,.5,3.5,3.5,4,4,29.0075,29.0075,26,26\r\n";
  const std::string metric = "Metric,d,,kg,136,136,136,136,544,50,50,50,,,,,,Kart,cm,bar,544.31,48,50,52,"
                             "4.5,63.5,-5.08,,,,,,2.27,.5,8.89,9,10.16,10.16,2,2,1.8,1.8\r\n";
  const std::string unitless = "Plain,d,,kg,136,136,136,136,544,50,50,50,,,,,,Kart,,bar,544.31,48,50,52,"
                               "4.5,63.5,-5.08,,,,,,2.27,.5,8.89,9,10.16,10.16,2,2,1.8,1.8\r\n";
  TempDirectory::write("balanzo-setups.csv", header + inches + metric + unitless);
  press("6V");
  terminal.pause(5).keys("1\r").pause(5).keys("2\r");
  std::vector<std::string> plans, corners;
  press("N");
  terminal.source(99, [&] { plans = rowsNow(terminal, 5, 19); });
  press("N");
  terminal.source(99, [&] { corners = rowsNow(terminal, 5, 17); });
  press("x");
  press("V");
  terminal.pause(5).keys("2\r").pause(5).keys("3\r");
  std::vector<std::string> plain;
  press("NN");
  terminal.source(99, [&] { plain = rowsNow(terminal, 5, 17); });
  run();
  const std::vector<std::string> expectedPlans = {
      "  CAR: Kart (SNAPSHOT 2), Sprint car (SNAPSHOT 1)",
      "  kg, cm        SNAPSHOT 2  SNAPSHOT 1  DIFFERENCE",
      "  MINIMUM            544.3       544.3         0.0",
      "  FRONT TARGET       48.00       48.00        0.00",
      "  RIGHT TARGET       50.00       50.00        0.00",
      "  CROSS TARGET       52.00       52.00        0.00",
      "  BALLAST              4.5         4.5         0.0",
      "  BALLAST X          63.50       63.50        0.00",
      "  BALLAST Y          -5.08       -5.08        0.00",
      "  WEDGE RF+LR          2.3         2.3         0.0",
      "  TURNS RF+LR         0.50        0.50        0.00",
      "",
      "  Converted: the snapshot's weights from lbs to kg, lengths from in to cm",
      "",
      "",
  };
  EXPECT_EQ(plans, expectedPlans);
  const std::vector<std::string> expectedCorners = {
      "  RIDE HEIGHTS IN cm, TYRE PRESSURES IN bar",
      "                SNAPSHOT 2  SNAPSHOT 1  DIFFERENCE",
      "  HEIGHT LF           8.89        8.89        0.00",
      "  HEIGHT RF           9.00        8.89       +0.11",
      "  HEIGHT LR          10.16       10.16        0.00",
      "  HEIGHT RR          10.16       10.16        0.00",
      "  PRESSURE LF         2.00        2.00        0.00",
      "  PRESSURE RF         2.00        2.00        0.00",
      "  PRESSURE LR         1.80        1.79       +0.01",
      "  PRESSURE RR         1.80        1.79       +0.01",
      "",
      "  Converted: the snapshot's lengths from in to cm, pressures from psi to bar",
      "",
  };
  EXPECT_EQ(corners, expectedCorners);
  EXPECT_EQ(plain[0], "  RIDE HEIGHTS IN no unit, TYRE PRESSURES IN bar");
  EXPECT_EQ(plain[2], "  HEIGHT LF           8.89        8.89");
  EXPECT_EQ(plain[11], "  Not compared: the snapshot's lengths are in cm, snapshot 3's in no unit");
}

// Ballast on one side and a move on the other: each value of the snapshot
// in the units the page names (40 lbs = 18.1 kg, 25 in = 63.5 cm), with no
// difference where the other side has none; against a row without a setup,
// the snapshot's lengths stay in its own unit and its weights take the
// other's.
TEST_F(SetupToolsTest, APlanOnOneSideOnlyIsShownInThePagesUnits) {
  const std::string header = std::string("name,date,note,units,LF,RF,LR,RR,total,front,right,cross") +
                             setupsLogLiveFields + setupColumnNames() + "\r\n";
  TempDirectory::write("balanzo-setups.csv",
                       header +
                           "Ballast,d,,lbs,270,300,310,280,1160,49.14,50,52.59,,,,,,A,in,,1200,50,50,50,40,25,0,,,,,,"
                           "-15,-1.5,,,,,,,,\r\n"
                           "Move,d,,kg,136,136,136,136,544,50,50,50,,,,,,B,cm,,544.31,50,50,50,,,,20,200,0,100,5,2,"
                           ".5,,,,,,,,\r\n"
                           "Old,d,,lbs,300,300,300,300,1200,50,50,50\r\n");
  press("6V");
  terminal.pause(5).keys("1\r").pause(5).keys("2\r");
  std::vector<std::string> plans, againstOld;
  press("N");
  terminal.source(99, [&] { plans = rowsNow(terminal, 6, 19); });
  press("x");
  press("V");
  terminal.pause(5).keys("2\r").pause(5).keys("3\r");
  press("N");
  terminal.source(99, [&] { againstOld = rowsNow(terminal, 5, 16); });
  run();
  const std::vector<std::string> expectedPlans = {
      "  kg, cm        SNAPSHOT 2  SNAPSHOT 1  DIFFERENCE",
      "  MINIMUM            544.3       544.3         0.0",
      "  FRONT TARGET       50.00       50.00        0.00",
      "  RIGHT TARGET       50.00       50.00        0.00",
      "  CROSS TARGET       50.00       50.00        0.00",
      "  BALLAST                         18.1",
      "  BALLAST X                      63.50",
      "  BALLAST Y                       0.00",
      "  MOVED               20.0",
      "  MOVED TO X        100.00",
      "  MOVED TO Y          5.00",
      "  WEDGE RF+LR          2.0        -6.8        +8.8",
      "  TURNS RF+LR         0.50       -1.50       +2.00",
      "  Converted: the snapshot's weights from lbs to kg, lengths from in to cm",
  };
  EXPECT_EQ(plans, expectedPlans);
  const std::vector<std::string> expectedOld = {
      "  CAR: none (SNAPSHOT 3), B (SNAPSHOT 2)",
      "  lbs, cm       SNAPSHOT 3  SNAPSHOT 2  DIFFERENCE",
      "  MINIMUM                       1200.0",
      "  FRONT TARGET                   50.00",
      "  RIGHT TARGET                   50.00",
      "  CROSS TARGET                   50.00",
      "  MOVED                           44.1",
      "  MOVED TO X                    100.00",
      "  MOVED TO Y                      5.00",
      "  WEDGE RF+LR                      4.4",
      "  TURNS RF+LR                     0.50",
      "",
  };
  EXPECT_EQ(againstOld, expectedOld);
}

}  // namespace
}  // namespace balanzo
