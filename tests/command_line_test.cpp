// The command line is answered before the terminal is taken: no argument
// (or --tools alone) runs the program, --help and --version answer on
// stdout, plan prints the setup plan for balanzo.ini as JSON, anything else
// is refused on stderr with status 2.
#include "command_line.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "core/version.h"
#include "setup/plan_json.h"
#include "setup/tools_fields.h"
#include "support/host_file_ops.h"
#include "support/temp_directory.h"

namespace balanzo {
namespace {

using testing::TempDirectory;

// Written out here in full because the tests compare it exactly: the help must begin with it and
// each refusal for a bad argument must end with it. A change to the program's usage text has to be
// made here too.
constexpr char kUsage[] =
    "Usage: balanzo [--help | --version | --tools]\n"
    "       balanzo plan [--file PATH] [--car NAME] [--text] [--total WEIGHT]\n"
    "                    --front PERCENT --right PERCENT --cross PERCENT\n"
    "                    --wheelbase LENGTH --track LENGTH [--per-turn WEIGHT]\n"
    "                    [--tolerance PERCENT] [OPTION VALUE]...\n"
    "       balanzo --live SOURCE... [--tools] [LIVE OPTION VALUE]...\n"
    "       balanzo read SOURCE... [--timeout SECONDS] [--file PATH]\n"
    "                    [LIVE OPTION VALUE]...\n";

// An empty result means that the command line asked for no answer and the program should run;
// otherwise the result holds the exit status and the complete texts for stdout and stderr.
std::optional<CommandLineAnswer> answer(std::vector<const char*> arguments) {
  return answerCommandLine(arguments, testing::hostOps());
}

TEST(CommandLine, NoArgumentOrToolsAloneRunsTheProgram) {
  EXPECT_FALSE(answer({}).has_value());
  EXPECT_FALSE(runOptions(std::vector<const char*>{}).tools);
  EXPECT_FALSE(answer({"--tools"}).has_value());
  EXPECT_TRUE(runOptions(std::vector<const char*>{"--tools"}).tools);
}

TEST(CommandLine, VersionAndHelpAnswerOnStdout) {
  const auto version = answer({"--version"});
  ASSERT_TRUE(version.has_value());
  EXPECT_EQ(version->status, 0);
  EXPECT_EQ(version->out, "balanzo 1.0\n");
  EXPECT_EQ(version->err, "");

  const auto help = answer({"--help"});
  ASSERT_TRUE(help.has_value());
  EXPECT_EQ(help->status, 0);
  // rfind with position 0 can only match at the very beginning, so this checks that the help
  // starts with the usage.
  EXPECT_EQ(help->out.rfind(kUsage, 0), 0u) << help->out;
  // --baud N, --record FILE and --replay FILE do not occur in kUsage, so they must be found in the
  // text that follows it.
  for (const char* listed : {"--version", "--tools", "plan", "--file", "--live SOURCE", "read ", "--baud N",
                             "--timeout SECONDS", "--record FILE", "--replay FILE"}) {
    EXPECT_NE(help->out.find(listed), std::string::npos) << listed;
  }
  // Every value of the tools' table has its line, and no line is wider
  // than the terminal's 80 columns leave (79, the cursor after it).
  for (const ToolsField& field : kToolsFields) {
    // The newline and four spaces tie the match to the start of a line, and the space at the end
    // keeps --fitted from being found in the line of --fitted-x.
    EXPECT_NE(help->out.find("\n    " + std::string(field.option) + " "), std::string::npos) << field.option;
  }
  std::size_t start = 0;
  // `end` is set in the loop's condition, and end - start is the line's length without its
  // newline. Text after the last newline would not be measured.
  for (std::size_t end; (end = help->out.find('\n', start)) != std::string::npos; start = end + 1) {
    EXPECT_LE(end - start, 79u) << help->out.substr(start, end - start);
  }
  EXPECT_EQ(help->err, "");
}

struct Refusal {
  std::vector<const char*> arguments;
  const char* named;  // the argument the error names
};

TEST(CommandLine, AnythingElseIsRefusedOnStderrWithStatus2) {
  // The error names the first argument that cannot stand where it is, not simply the last one: 'x'
  // is named both before and after --help. --help and --version take no company, --tools may not
  // be repeated, plan is not accepted after --tools, and letter case counts. An empty argument is
  // still an argument and is refused.
  const Refusal refusals[] = {
      {{"--verbose"}, "--verbose"},  {{"-h"}, "-h"},
      {{"-V"}, "-V"},                {{"--HELP"}, "--HELP"},
      {{"balanzo.ini"}, "balanzo.ini"}, {{""}, ""},
      {{"--help", "x"}, "x"},        {{"--version", "--help"}, "--help"},
      {{"x", "--help"}, "x"},        {{"--tools", "--tools"}, "--tools"},
      {{"--TOOLS"}, "--TOOLS"},      {{"--tools", "plan"}, "plan"},
      {{"PLAN"}, "PLAN"},
  };
  for (const Refusal& r : refusals) {
    const auto refused = answer(r.arguments);
    ASSERT_TRUE(refused.has_value()) << r.named;
    EXPECT_EQ(refused->status, 2) << r.named;
    EXPECT_EQ(refused->out, "") << r.named;
    EXPECT_EQ(refused->err, "balanzo: unrecognised argument '" + std::string(r.named) + "'\n" + kUsage);
  }
}

// The manual page's example sheet: right front 300, right rear 280, left
// rear 310, left front 270 (1160 lbs).
constexpr char kExampleSheet[] = "-1,300,280,310,270,1160,49.1,50.9,50,50\r\n0,25.9,24.1,26.7,23.3,0,52.6\r\n";

// The 40 lbs missing from 1200 must bring the front from 570 to 600, so 30 of them go to the front
// and 10 to the rear: x is 10/40 of the wheelbase, 25. The right side needs 20, half of the
// ballast, so y is 0. That makes the corners LF 285, RF 315, LR 315 and RR 285, and the cross
// diagonal must lose 15 at each end: -1.5 turns at 10 lbs per turn.
TEST(PlanCommand, PrintsThePlanForTheSheetAsOneJsonObject) {
  TempDirectory directory;
  TempDirectory::write("balanzo.ini", kExampleSheet);
  const auto plan = answer({"plan", "--total", "1200", "--front", "50", "--right", "50", "--cross", "50",
                            "--wheelbase", "100", "--track", "60", "--per-turn", "10"});
  ASSERT_TRUE(plan.has_value());
  EXPECT_EQ(plan->status, 0) << plan->err;
  EXPECT_EQ(plan->err, "");
  EXPECT_EQ(plan->out,
            "{\"units\":\"lbs\","
            "\"measured\":{\"LF\":270,\"RF\":300,\"LR\":310,\"RR\":280,\"total\":1160,\"front\":49.14,"
            "\"right\":50,\"cross\":52.59},"
            "\"target\":{\"LF\":300,\"RF\":300,\"LR\":300,\"RR\":300,\"total\":1200,\"front\":50,"
            "\"right\":50,\"cross\":50},"
            "\"change\":{\"LF\":30,\"RF\":0,\"LR\":-10,\"RR\":20,\"total\":40,\"front\":0.86,"
            "\"right\":0,\"cross\":-2.59},"
            "\"ballast\":{\"mass\":40,\"x\":25,\"y\":0,\"front\":50,\"right\":50,\"frontMet\":true,"
            "\"rightMet\":true,\"clamped\":false,\"reachable\":true},"
            "\"wedge\":{\"diagonal\":-15,\"turns\":-1.5},\"move\":null,\"race\":null}\n");
}

// The leading 1 in this sheet gives kg where the example's -1 gives lbs. Without --total the
// target stays at the measured 400. The shares ask for front 208, right 200 and cross 204, so RF
// is (208 + 200 + 204 - 400) / 2 = 106, and the other corners follow by subtraction.
TEST(PlanCommand, TakesAnotherFileAndValuesAfterAnEqualsSign) {
  TempDirectory directory;
  TempDirectory::write("car.ini", "1,100,100,100,100,400,50,50,50,50\r\n0,25,25,25,25,0,50\r\n");
  const auto plan = answer({"plan", "--file=car.ini", "--front=52", "--right=50", "--cross=51",
                            "--wheelbase=2.5", "--track=1.5"});
  ASSERT_TRUE(plan.has_value());
  EXPECT_EQ(plan->status, 0) << plan->err;
  // No ballast to place: no place, and front is off; no weight per turn.
  EXPECT_EQ(plan->out,
            "{\"units\":\"kg\","
            "\"measured\":{\"LF\":100,\"RF\":100,\"LR\":100,\"RR\":100,\"total\":400,\"front\":50,"
            "\"right\":50,\"cross\":50},"
            "\"target\":{\"LF\":102,\"RF\":106,\"LR\":98,\"RR\":94,\"total\":400,\"front\":52,"
            "\"right\":50,\"cross\":51},"
            "\"change\":{\"LF\":2,\"RF\":6,\"LR\":-2,\"RR\":-6,\"total\":0,\"front\":2,"
            "\"right\":0,\"cross\":1},"
            "\"ballast\":{\"mass\":0,\"x\":null,\"y\":null,\"front\":50,\"right\":50,\"frontMet\":false,"
            "\"rightMet\":true,\"clamped\":false,\"reachable\":false},"
            "\"wedge\":{\"diagonal\":2,\"turns\":null},\"move\":null,\"race\":null}\n");
  // Front is 2 off: within a tolerance of 2, as the tools' screen has it.
  const auto tolerant = answer({"plan", "--file=car.ini", "--front=52", "--right=50", "--cross=51",
                                "--wheelbase=2.5", "--track=1.5", "--tolerance", "2"});
  ASSERT_TRUE(tolerant.has_value());
  EXPECT_NE(tolerant->out.find("\"frontMet\":true,\"rightMet\":true,\"clamped\":false,\"reachable\":true"),
            std::string::npos)
      << tolerant->out;
}

// Out of reach the JSON gives the shares the ballast does reach, and a box
// holds the place: the example's 40 lbs in a box from 30 to 70 behind the
// front axle reach front 49.83 %.
TEST(PlanCommand, TheBoxAndTheSharesReached) {
  // The ideal place is x 25, which the box moves to its nearer edge, 30. There 70 % of the 40 lbs
  // rests on the front: 570 + 28 = 598 of 1200, or 49.83 %. That is 0.17 off, more than the
  // tolerance of 0.1, so frontMet is false; y stays 0 and the right share is met.
  TempDirectory directory;
  TempDirectory::write("balanzo.ini", kExampleSheet);
  const auto plan = answer({"plan", "--total", "1200", "--front", "50", "--right", "50", "--cross", "50",
                            "--wheelbase", "100", "--track", "60", "--box-from-x", "30", "--box-to-x", "70",
                            "--box-from-y", "-10", "--box-to-y", "10", "--tolerance", "0.1"});
  ASSERT_TRUE(plan.has_value());
  EXPECT_EQ(plan->status, 0) << plan->err;
  EXPECT_NE(plan->out.find("\"ballast\":{\"mass\":40,\"x\":30,\"y\":0,\"front\":49.83,\"right\":50,"
                           "\"frontMet\":false,\"rightMet\":true,\"clamped\":true,\"reachable\":false}"),
            std::string::npos)
      << plan->out;
}

// The two plans worked by hand in the plan's tests, as scripts get them:
// the fitted ballast moved, and the race's fuel burn-off with a driver.
TEST(PlanCommand, TheMoveAndTheRaceInTheJson) {
  TempDirectory directory;
  TempDirectory::write("balanzo.ini", "-1,280,300,320,300,1200,48.3,48.3,50,50\r\n0,25,25,25,25,0,50\r\n");
  // The car already weighs more than the 1150 asked for, so the fitted 50 is moved and the total
  // stays 1200. Taken off x 80, it leaves 570 on the front, and 30 of the 50 must return there: x
  // is 40. On the right 563.33 is left, so 36.67 must go there: (36.67 / 50 - 0.5) x 60 = 14. The
  // cross diagonal is then 2.67 short, 1.33 at each end, or 0.67 turns at 2 per turn.
  const auto moved = answer({"plan", "--total", "1150", "--front", "50", "--right", "50", "--cross", "50",
                             "--wheelbase", "100", "--track", "60", "--per-turn", "2", "--fitted", "50",
                             "--fitted-x", "80", "--fitted-y", "-10"});
  ASSERT_TRUE(moved.has_value());
  EXPECT_EQ(moved->status, 0) << moved->err;
  EXPECT_NE(moved->out.find("\"wedge\":{\"diagonal\":1.33,\"turns\":0.67},"
                            "\"move\":{\"mass\":50,\"fromX\":80,\"fromY\":-10,\"toX\":40,\"toY\":14},"
                            "\"race\":null}"),
            std::string::npos)
      << moved->out;

  TempDirectory::write("balanzo.ini", kExampleSheet);
  // The race figures start from the planned car of 1200, weighed with 5 units of fuel at 6 lbs
  // each. At the start there are 7 more units and the driver: 1200 + 42 + 180 = 1422. At the end
  // there are 3 fewer than when weighed: 1200 - 18 + 180 = 1362. The tank at x 90 puts a tenth of
  // its load on the front, so burning fuel raises the front share from 48.19 to 49.87.
  const auto race = answer({"plan", "--total", "1200", "--front", "50", "--right", "50", "--cross", "50",
                            "--wheelbase", "100", "--track", "60", "--fuel-weight", "6", "--tank-x", "90",
                            "--fuel-weighed", "5", "--fuel-full", "12", "--fuel-empty", "2", "--driver", "180",
                            "--seat-x", "55", "--seat-y", "-5"});
  ASSERT_TRUE(race.has_value());
  EXPECT_EQ(race->status, 0) << race->err;
  EXPECT_NE(race->out.find("\"race\":{\"start\":{\"LF\":349.35,\"RF\":335.85,\"LR\":376.65,\"RR\":360.15,"
                           "\"total\":1422,\"front\":48.19,\"right\":48.95,\"cross\":50.11},"
                           "\"end\":{\"LF\":346.35,\"RF\":332.85,\"LR\":349.65,\"RR\":333.15,\"total\":1362,"
                           "\"front\":49.87,\"right\":48.9,\"cross\":50.11}}}"),
            std::string::npos)
      << race->out;
}

// --text: the setup sheet to print in place of the JSON (its whole page is
// the sheet's own test), with its note and length unit.
TEST(PlanCommand, TheSetupSheetAsText) {
  TempDirectory directory;
  TempDirectory::write("balanzo.ini", kExampleSheet);
  // The same plan as in the JSON test, with a place of x 25 and y 0. The sheet prints the y of 0
  // as words, on the centreline, and the note has to be its last line.
  const auto sheet = answer({"plan", "--text", "--total", "1200", "--front", "50", "--right", "50", "--cross", "50",
                             "--wheelbase", "100", "--track", "60", "--length-unit", "in", "--note", "Heat 2"});
  ASSERT_TRUE(sheet.has_value());
  EXPECT_EQ(sheet->status, 0) << sheet->err;
  EXPECT_EQ(sheet->out.rfind("BALANZO SETUP SHEET   weights: lbs   lengths: in\n", 0), 0u) << sheet->out;
  EXPECT_NE(sheet->out.find("\n1. Add 40.0 lbs of ballast: 25.0 in behind the front axle, on the centreline\n"),
            std::string::npos);
  EXPECT_TRUE(sheet->out.ends_with("\nNOTE: Heat 2\n")) << sheet->out;
  // The options the plan needs are all present here, so the unknown unit is the only cause of the
  // refusal.
  const auto wrong = answer({"plan", "--text", "--front", "50", "--right", "50", "--cross", "50", "--wheelbase",
                             "100", "--track", "60", "--length-unit", "furlong"});
  ASSERT_TRUE(wrong.has_value());
  EXPECT_EQ(wrong->status, 2);
  EXPECT_EQ(wrong->err, std::string("balanzo plan: --length-unit is one of in, cm, mm and m\n") + kUsage);
}

// --car: a car of balanzo-tools.ini beside the settings file, its weights
// converted into the sheet's units; options change its values.
TEST(PlanCommand, ACarOfTheToolsFile) {
  TempDirectory directory;
  TempDirectory::write("balanzo.ini", kExampleSheet);
  // The file's chosen car is Kart, so the Late model plans below show that --car decides and not
  // that line. Late model has no lines for its shares, and the results expected of it are those
  // for 50 % each.
  TempDirectory::write("balanzo-tools.ini",
                       "BALANZO setup tools\r\nchosen car=Kart\r\ncar=Late model\r\nminimum total=1200 lbs\r\n"
                       "wheelbase=100\r\ntrack=60\r\nweight per turn=10 lbs\r\nlength unit=in\r\n"
                       "car=Kart\r\nminimum total=170 kg\r\nfront=48\r\nwheelbase=1.05\r\ntrack=1.2\r\nend\r\n");
  const auto late = answer({"plan", "--car", "Late model"});
  ASSERT_TRUE(late.has_value());
  EXPECT_EQ(late->status, 0) << late->err;
  EXPECT_NE(late->out.find("\"ballast\":{\"mass\":40,\"x\":25,\"y\":0,"), std::string::npos) << late->out;
  EXPECT_NE(late->out.find("\"wedge\":{\"diagonal\":-15,\"turns\":-1.5}"), std::string::npos) << late->out;
  // An option changes the car's value; the sheet's own length unit words.
  const auto text = answer({"plan", "--car=Late model", "--text", "--total", "1180"});
  ASSERT_TRUE(text.has_value());
  EXPECT_NE(text->out.find("MINIMUM TOTAL: 1180 lbs\n"), std::string::npos) << text->out;
  EXPECT_NE(text->out.find("lengths: in"), std::string::npos) << text->out;

  // The kart weighed in kg, then the late model planned on that kg sheet:
  // 1200 lbs is 544.31 kg.
  TempDirectory::write("balanzo.ini", "1,41.5,40.1,44.9,38.2,164.7,48.4,49.6,50,50\r\n0,25,25,25,25,0,50\r\n");
  const auto kart = answer({"plan", "--car", "Kart"});
  ASSERT_TRUE(kart.has_value());
  EXPECT_EQ(kart->status, 0) << kart->err;
  EXPECT_NE(kart->out.find("\"units\":\"kg\""), std::string::npos);
  // The kart's minimum of 170 kg less the 164.7 kg on the sheet.
  EXPECT_NE(kart->out.find("\"ballast\":{\"mass\":5.3,"), std::string::npos) << kart->out;
  const auto converted = answer({"plan", "--car", "Late model"});
  ASSERT_TRUE(converted.has_value());
  // A quarter of 544.31 kg, as the shares are 50 % each. The car's weights follow the units of the
  // sheet, not the other way round.
  EXPECT_NE(converted->out.find("\"target\":{\"LF\":136.08,"), std::string::npos) << converted->out;

  const auto missing = answer({"plan", "--car", "Truck"});
  ASSERT_TRUE(missing.has_value());
  EXPECT_EQ(missing->status, 2);
  EXPECT_EQ(missing->err, std::string("balanzo plan: there is no car 'Truck' in balanzo-tools.ini\n") + kUsage);
  std::filesystem::remove("balanzo-tools.ini");
  // A missing tools file has a message of its own, apart from that for a car the file does not
  // hold.
  EXPECT_EQ(answer({"plan", "--car", "Kart"})->err, std::string("balanzo plan: there is no balanzo-tools.ini\n") + kUsage);
}

TEST(PlanCommand, BadOptionsAndValuesAreRefusedWithStatus2) {
  TempDirectory directory;
  TempDirectory::write("balanzo.ini", kExampleSheet);
  struct Case {
    std::vector<const char*> arguments;
    const char* message;
  };
  // Leaves out --track on purpose: with nothing added the plan lacks exactly that option, and each
  // case that adds it has one fault left to report.
  const char* base[] = {"--front", "50", "--right", "50", "--cross", "50", "--wheelbase", "100"};
  // The extra arguments come after the base, so a second --front in them is a repeat and does not
  // replace the first.
  auto with = [&base](std::vector<const char*> more) {
    std::vector<const char*> all{"plan"};
    all.insert(all.end(), std::begin(base), std::end(base));
    all.insert(all.end(), more.begin(), more.end());
    return all;
  };
  // 1E39 is beyond the single-precision range (about 3.4E38) and is refused like a word. 71e-40 is
  // tiny but not 0, so it does not pass as "none". Front 90, right 90 and cross 10 are each within
  // 0 to 100, yet RF would be (90 + 90 + 10 - 100) / 2 = 45 and LR 10 - 45 = -35.
  const Case cases[] = {
      {with({}), "--track is needed"},
      {with({"--track"}), "--track needs a value"},
      {with({"--track", "60", "--verbose"}), "unrecognised argument '--verbose'"},
      {with({"--track", "60", "--Front=50"}), "unrecognised argument '--Front=50'"},
      {with({"--track", "60", "60"}), "unrecognised argument '60'"},
      {with({"--track", "sixty"}), "--track 'sixty' is not a number"},
      {with({"--track", ""}), "--track '' is not a number"},
      {with({"--track", "60,5"}), "--track '60,5' is not a number"},
      {with({"--track", "1E39"}), "--track '1E39' is not a number"},
      {with({"--track", "60", "--front", "48"}), "--front is given twice"},
      {with({"--track", "60", "--total", "heavy"}), "--total 'heavy' is not a number"},
      {with({"--track", "0"}), "The track width must be more than 0"},
      {with({"--track", "60", "--per-turn", "-2"}), "WEIGHT PER TURN must be from 0.001 to 1000000 (0: none)"},
      {with({"--track", "60", "--per-turn", "71e-40"}), "WEIGHT PER TURN must be from 0.001 to 1000000 (0: none)"},
      {with({"--track", "60", "--tolerance", "-1"}), "TOLERANCE must be from 0 to 100"},
      {{"plan", "--front", "90", "--right", "90", "--cross", "10", "--wheelbase", "100", "--track", "60"},
       "These shares give a corner below 0: no car can be set to them"},
      {{"plan", "--front", "1000", "--right", "50", "--cross", "50", "--wheelbase", "100", "--track", "60"},
       "FRONT TARGET must be from 0 to 100"},
      {with({"--track", "60", "--box-from-x", "90", "--box-to-x", "10", "--box-from-y", "0", "--box-to-y", "1"}),
       "The ballast box must lie between the axles and the wheels"},
  };
  for (const Case& c : cases) {
    const auto refused = answer(c.arguments);
    ASSERT_TRUE(refused.has_value()) << c.message;
    EXPECT_EQ(refused->status, 2) << c.message;
    EXPECT_EQ(refused->out, "") << c.message;
    // The whole of stderr is compared, so a refusal reports one fault only, followed by the usage.
    EXPECT_EQ(refused->err, "balanzo plan: " + std::string(c.message) + "\n" + kUsage);
  }
}

TEST(PlanCommand, AMissingOrBrokenSettingsFileGivesTheLoadersMessage) {
  TempDirectory directory;
  const std::vector<const char*> plan = {"plan", "--front", "50", "--right", "50", "--cross", "50",
                                         "--wheelbase", "100", "--track", "60"};
  struct Case {
    const char* content;  // nullptr: no file
    const char* message;
  };
  // The third file breaks off after four values and gets the same message as an empty one. 1E39 in
  // the file is an overflow, while the same text as an option's value is called not a number.
  const Case cases[] = {
      {nullptr, "Initialization file does not exist\n"},
      {"", "Input past end of file\n"},
      {"-1,1,2,3\r\n", "Input past end of file\n"},
      {"-1,1E39,0,0,0,0,0,0,0,0\r\n0,0,0,0,0,0,0\r\n", "Overflow\n"},
  };
  for (const Case& c : cases) {
    // Removing a file that is not there is no error for std::filesystem::remove, so the first
    // round gets past this as well.
    std::filesystem::remove("balanzo.ini");
    if (c.content != nullptr) TempDirectory::write("balanzo.ini", c.content);
    const auto refused = answer(plan);
    ASSERT_TRUE(refused.has_value()) << c.message;
    // Failures of the settings file differ from bad arguments in status, 255 and not 2, and in
    // text: the message stands alone, without the "balanzo plan: " prefix and the usage.
    EXPECT_EQ(refused->status, 255) << c.message;
    EXPECT_EQ(refused->out, "") << c.message;
    EXPECT_EQ(refused->err, c.message);
  }
  // A bad value is refused as such before the file is looked for.
  std::filesystem::remove("balanzo.ini");
  // Both faults are present, a wheelbase of 0 and no settings file; status 2 shows that the values
  // are checked first.
  const auto refused = answer({"plan", "--front", "50", "--right", "50", "--cross", "50", "--wheelbase", "0",
                               "--track", "60"});
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ(refused->status, 2);
  EXPECT_EQ(refused->err, std::string("balanzo plan: The wheelbase must be more than 0\n") + kUsage);
}

// Zeros at the end are dropped (1.10 gives 1.1, 9.995 carries to 10), and a value that rounds to
// zero loses its minus sign. Infinity and NaN become null, since JSON has no number for them.
// 1.005 is stored slightly below its written value, so multiplying by 100 and rounding would give
// 1; the expected 1.01 needs the rounding to go by the decimal digits. The very large -2.5e15 is
// written with an exponent instead.
TEST(PlanJson, NumbersAreRoundedToHundredthsHalvesAwayFromZero) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {0, "0"},         {-0.0, "0"},       {-0.004, "0"},     {0.005, "0.01"},   {-0.005, "-0.01"},
      {306, "306"},     {-15, "-15"},      {25.5, "25.5"},    {-0.25, "-0.25"},  {49.13793, "49.14"},
      {1.10, "1.1"},    {12345.678, "12345.68"},              {0.1, "0.1"},
      {-2.5e15, "-2.5000000000000000e+15"},
      // Halves as written, whichever side of them the binary value lies.
      {1.005, "1.01"},  {-1.005, "-1.01"}, {2.675, "2.68"},  {8.325, "8.33"},   {1.255, "1.26"},
      {0.125, "0.13"},  {0.015, "0.02"},   {0.0049, "0"},    {0.0051, "0.01"},  {-0.0099, "-0.01"},
      {std::numeric_limits<double>::infinity(), "null"}, {std::numeric_limits<double>::quiet_NaN(), "null"},
      {9.995, "10"},    {-999.999, "-1000"},                 {0.1 + 0.2, "0.3"}, {123456789.125, "123456789.13"},
  };
  for (const Case& c : cases) EXPECT_EQ(hundredthsText(c.value), c.text) << c.value;
}

}  // namespace
}  // namespace balanzo
