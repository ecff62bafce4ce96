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

constexpr char kUsage[] =
    "Usage: balanzo [--help | --version | --tools]\n"
    "       balanzo plan [--file PATH] [--total WEIGHT] --front PERCENT\n"
    "                    --right PERCENT --cross PERCENT --wheelbase LENGTH\n"
    "                    --track LENGTH [--per-turn WEIGHT] [--tolerance PERCENT]\n"
    "                    [--rear-track LENGTH] [--box-from-x LENGTH]\n"
    "                    [--box-to-x LENGTH] [--box-from-y LENGTH]\n"
    "                    [--box-to-y LENGTH]\n";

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
  EXPECT_EQ(help->out.rfind(kUsage, 0), 0u) << help->out;
  for (const char* listed : {"--version", "--tools", "plan", "--file"}) {
    EXPECT_NE(help->out.find(listed), std::string::npos) << listed;
  }
  // Every value of the tools' table has its line, and no line is wider
  // than the terminal's 80 columns leave (79, the cursor after it).
  for (const ToolsField& field : kToolsFields) {
    EXPECT_NE(help->out.find("\n    " + std::string(field.option) + " "), std::string::npos) << field.option;
  }
  std::size_t start = 0;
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
            "\"wedge\":{\"diagonal\":-15,\"turns\":-1.5}}\n");
}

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
            "\"wedge\":{\"diagonal\":2,\"turns\":null}}\n");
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

TEST(PlanCommand, BadOptionsAndValuesAreRefusedWithStatus2) {
  TempDirectory directory;
  TempDirectory::write("balanzo.ini", kExampleSheet);
  struct Case {
    std::vector<const char*> arguments;
    const char* message;
  };
  const char* base[] = {"--front", "50", "--right", "50", "--cross", "50", "--wheelbase", "100"};
  auto with = [&base](std::vector<const char*> more) {
    std::vector<const char*> all{"plan"};
    all.insert(all.end(), std::begin(base), std::end(base));
    all.insert(all.end(), more.begin(), more.end());
    return all;
  };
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
  const Case cases[] = {
      {nullptr, "Initialization file does not exist\n"},
      {"", "Input past end of file\n"},
      {"-1,1,2,3\r\n", "Input past end of file\n"},
      {"-1,1E39,0,0,0,0,0,0,0,0\r\n0,0,0,0,0,0,0\r\n", "Overflow\n"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove("balanzo.ini");
    if (c.content != nullptr) TempDirectory::write("balanzo.ini", c.content);
    const auto refused = answer(plan);
    ASSERT_TRUE(refused.has_value()) << c.message;
    EXPECT_EQ(refused->status, 255) << c.message;
    EXPECT_EQ(refused->out, "") << c.message;
    EXPECT_EQ(refused->err, c.message);
  }
  // A bad value is refused as such before the file is looked for.
  std::filesystem::remove("balanzo.ini");
  const auto refused = answer({"plan", "--front", "50", "--right", "50", "--cross", "50", "--wheelbase", "0",
                               "--track", "60"});
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ(refused->status, 2);
  EXPECT_EQ(refused->err, std::string("balanzo plan: The wheelbase must be more than 0\n") + kUsage);
}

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
