// The setup tools' own file: its text, read back, and kept on disk beside
// balanzo.ini; a file that is not the tools' own, or cannot be read, is
// told and never written over.
#include "setup/tools_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/program_errors.h"
#include "setup/setup_file_access.h"
#include "support/host_file_ops.h"
#include "support/temp_directory.h"

namespace balanzo {
namespace {

using testing::TempDirectory;

constexpr char kDefaultText[] =
    "BALANZO setup tools\r\nminimum total=\r\nfront=50\r\nright=50\r\ncross=50\r\nwheelbase=0\r\ntrack=0\r\n"
    "weight per turn=\r\ntolerance=.5\r\nrear track=\r\nbox from x=\r\nbox to x=\r\nbox from y=\r\nbox to y=\r\n"
    "fitted ballast=\r\nfitted x=\r\nfitted y=\r\nfuel per volume=\r\ntank x=\r\ntank y=\r\nfuel weighed=\r\n"
    "fuel full=\r\nfuel empty=\r\ndriver=\r\nseat x=\r\nseat y=\r\nlength unit=\r\nend\r\n";

ToolsSettings example() {
  ToolsSettings s;
  s.targets = {1200, 48.5f, 52, 50.5f};
  s.car.wheelbase = 102.5f;
  s.car.track = 64;
  s.car.weightPerTurn = 12.5f;
  s.tolerance = 0.25;
  s.minimumTotalUnits = WeightUnits::lbs;
  s.weightPerTurnUnits = WeightUnits::kg;
  s.lengthUnit = "in";
  s.boxFromX = 20;
  s.boxToX = 80;
  s.boxFromY = -12.5;
  s.boxToY = 0;  // 0 is an edge, not none
  return s;
}

ToolsCars carsOf(const ToolsSettings& settings) {
  ToolsCars cars;
  cars.settings() = settings;
  return cars;
}

TEST(ToolsFile, TextOfTheDefaultsAndAnExampleReadBackWithTheirUnits) {
  EXPECT_EQ(toolsText(ToolsSettings{}), kDefaultText);
  EXPECT_EQ(readToolsText(kDefaultText).settings(), ToolsSettings{});
  const std::string text = toolsText(example());
  EXPECT_EQ(text,
            "BALANZO setup tools\r\nminimum total=1200 lbs\r\nfront=48.5\r\nright=52\r\ncross=50.5\r\n"
            "wheelbase=102.5\r\ntrack=64\r\nweight per turn=12.5 kg\r\ntolerance=.25\r\nrear track=\r\n"
            "box from x=20\r\nbox to x=80\r\nbox from y=-12.5\r\nbox to y=0\r\nfitted ballast=\r\nfitted x=\r\nfitted y=\r\nfuel per volume=\r\ntank x=\r\ntank y=\r\nfuel weighed=\r\n"
            "fuel full=\r\nfuel empty=\r\ndriver=\r\nseat x=\r\nseat y=\r\nlength unit=in\r\nend\r\n");
  EXPECT_EQ(readToolsText(text).settings(), example());
  EXPECT_TRUE(readToolsText(text).refused.empty());
}

// A save in place leaves, until its cut, the new text followed by the tail
// of a longer old one (settings/in_place_save.h): the reader stops at
// "end" and never meets it.
TEST(ToolsFile, ANewTextOverALongerOldTailReadsAsTheNewValues) {
  const std::string longer = toolsText(example());
  const std::string shorter = toolsText(ToolsSettings{});
  ASSERT_LT(shorter.size(), longer.size());
  EXPECT_EQ(readToolsText(shorter + longer.substr(shorter.size())).settings(), ToolsSettings{});
}

TEST(ToolsFile, ReadingPassesOverWhatItDoesNotKnowAndStopsAtTheEnd) {
  const ToolsRead read = readToolsText(
      "front = 47\nright=fifty\nwheelbase\ncolour=red\ntrack=60,5\n  minimum total\t=  900  \r\n"
      "end\r\ncross=10\r\nfront=1\r\n");
  ToolsSettings expected;
  expected.targets.front = 47;            // blanks around "=" as a hand edit has them
  expected.targets.minimumTotal = 900;    // the rest: defaults, and nothing after "end"
  EXPECT_EQ(read.settings(), expected);
  EXPECT_EQ(read.refused, (std::vector<std::string>{"right=fifty", "track=60,5"}));
  // An empty optional value is none, and so is 0; an empty required one
  // keeps its default.
  EXPECT_EQ(readToolsText("minimum total=1000\nminimum total=\nfront=\n").settings(), ToolsSettings{});
  EXPECT_FALSE(readToolsText("weight per turn=0\n").settings().car.weightPerTurn.has_value());
  // A weight of 0 with its units is none, and none has no units: written
  // and read again it is as it was.
  const ToolsRead zero = readToolsText("BALANZO setup tools\nfitted ballast=0 kg\nminimum total=10 kg\nminimum total=\n");
  EXPECT_EQ(zero.settings(), ToolsSettings{});
  EXPECT_EQ(readToolsText(toolsText(zero.settings())).settings(), zero.settings());
}

// A stored value the tools cannot use is refused when read, and the value
// keeps its default: a weight per turn so small that the turns overflow,
// shares beyond 0 to 100, a weight of no known units, a length too near 0
// to be written and read back as itself.
TEST(ToolsFile, ValuesTheToolsCannotUseAreRefusedWhenRead) {
  const char* refused[] = {"weight per turn=71e-40", "weight per turn=7.1E-39 lbs", "weight per turn=-2",
                           "front=101",  "cross=-1", "wheelbase=1E30", "minimum total=1200 stone",
                           "tolerance=-1", "length unit=furlong", "track=1e39", "track=1E-38",
                           "box from y=-1E-40"};
  for (const char* line : refused) {
    const ToolsRead read = readToolsText(line);
    EXPECT_EQ(read.settings(), ToolsSettings{}) << line;
    EXPECT_EQ(read.refused, std::vector<std::string>{line}) << line;
  }
  EXPECT_EQ(*readToolsText("weight per turn=0.001 kg").settings().car.weightPerTurn, 0.001f);
}

// Several cars: each its own values from its "car=" line on, the chosen one
// named at the top; a file of one unnamed car stays as it always was.
TEST(ToolsFile, SeveralCarsAndTheChosenOne) {
  ToolsCars cars;
  cars.cars = {{"Late model", example()}, {"Kart", ToolsSettings{}}};
  cars.cars[1].settings.targets.front = 48;
  cars.chosen = 1;
  const std::string text = toolsText(cars);
  EXPECT_TRUE(text.starts_with("BALANZO setup tools\r\nchosen car=Kart\r\ncar=Late model\r\n")) << text;
  EXPECT_NE(text.find("\r\ncar=Kart\r\nminimum total=\r\nfront=48\r\n"), std::string::npos) << text;
  const ToolsRead read = readToolsText(text);
  EXPECT_EQ(static_cast<const ToolsCars&>(read), cars);
  EXPECT_EQ(read.settings().targets.front, 48);
  EXPECT_EQ(*read.find("Late model"), 0u);
  EXPECT_FALSE(read.find("Truck").has_value());
  // Values before the first car are an unnamed car's; a chosen name that
  // is none of them chooses the first.
  const ToolsRead old = readToolsText("BALANZO setup tools\nchosen car=Truck\nfront=40\ncar=Kart\nfront=45\nend\n");
  ASSERT_EQ(old.cars.size(), 2u);
  EXPECT_EQ(old.cars[0].name, "");
  EXPECT_EQ(old.cars[0].settings.targets.front, 40);
  EXPECT_EQ(old.cars[1].settings.targets.front, 45);
  EXPECT_EQ(old.chosen, 0u);
  EXPECT_EQ(toolsText(carsOf(example())), toolsText(example()));
}

TEST(ToolsFile, KeptOnDiskBesideTheSettingsFile) {
  TempDirectory directory;
  FileOps& ops = testing::hostOps();
  ToolsFileLoad none = loadToolsFile(ops, toolsFileName);
  EXPECT_EQ(none.state, ToolsFileLoad::State::none);
  EXPECT_EQ(none.read.settings(), ToolsSettings{});
  EXPECT_TRUE(none.writable());
  EXPECT_TRUE(saveToolsFile(ops, toolsFileName, carsOf(example())).ok());
  EXPECT_EQ(TempDirectory::read(toolsFileName), toolsText(example()));
  const ToolsFileLoad read = loadToolsFile(ops, toolsFileName);
  EXPECT_EQ(read.state, ToolsFileLoad::State::read);
  EXPECT_EQ(read.read.settings(), example());
  EXPECT_TRUE(saveToolsFile(ops, toolsFileName, carsOf({})).ok());
  EXPECT_EQ(TempDirectory::read(toolsFileName), kDefaultText);
  // Only the file itself: no temporary file stays beside it.
  int names = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(".")) ++names;
  EXPECT_EQ(names, 1);

  EXPECT_EQ(besideFile("balanzo.ini", toolsFileName), "balanzo-tools.ini");
  EXPECT_EQ(besideFile("/car/a/balanzo.ini", toolsFileName), "/car/a/balanzo-tools.ini");
  EXPECT_EQ(besideFile("/balanzo.ini", toolsFileName), "/balanzo-tools.ini");
}

// A user's own file of that name, or one that cannot be read, keeps its
// bytes: loading says so and that it is never written.
TEST(ToolsFile, AForeignOrUnreadableFileIsToldAndNotWritable) {
  TempDirectory directory;
  FileOps& ops = testing::hostOps();
  struct Case {
    const char* content;
    ToolsFileLoad::State state;
  };
  const Case cases[] = {
      {"my notes\r\nfront=40\r\n", ToolsFileLoad::State::foreign},
      {"BALANZO setup tools extra\r\n", ToolsFileLoad::State::foreign},
      {"front=40\r\nBALANZO setup tools\r\n", ToolsFileLoad::State::foreign},
      {"\xef\xbb\xbf", ToolsFileLoad::State::foreign},
      {"BALANZO setup tools", ToolsFileLoad::State::read},
      {"BALANZO setup tools\nfront=40\n", ToolsFileLoad::State::read},
      {"", ToolsFileLoad::State::none},
  };
  for (const Case& c : cases) {
    TempDirectory::write(toolsFileName, c.content);
    const ToolsFileLoad load = loadToolsFile(ops, toolsFileName);
    EXPECT_EQ(load.state, c.state) << c.content;
    EXPECT_EQ(load.writable(), c.state != ToolsFileLoad::State::foreign) << c.content;
    if (c.state == ToolsFileLoad::State::foreign) {
      EXPECT_EQ(load.problem, "balanzo-tools.ini does not start with \"BALANZO setup tools\"");
      EXPECT_EQ(load.read.settings(), ToolsSettings{});
    }
  }
  TempDirectory::write(toolsFileName, std::string(70 * 1024, 'x'));  // beyond what a tools file holds
  const ToolsFileLoad big = loadToolsFile(ops, toolsFileName);
  EXPECT_EQ(big.state, ToolsFileLoad::State::unreadable);
  EXPECT_FALSE(big.writable());
  EXPECT_EQ(big.problem, "balanzo-tools.ini cannot be read (Path/File access error)");
}

TEST(ToolsFile, AFileThatCannotBeReplacedFailsWithTheSettingsFilesMessage) {
  TempDirectory directory;
  std::filesystem::create_directory(toolsFileName);
  EXPECT_EQ(loadToolsFile(testing::hostOps(), toolsFileName).read.settings(), ToolsSettings{});  // not an ordinary file
  const Status saved = saveToolsFile(testing::hostOps(), toolsFileName, carsOf(example()));
  EXPECT_FALSE(saved.ok());
  EXPECT_EQ(saved.message(), "Path/File access error");
  EXPECT_TRUE(std::filesystem::is_directory(toolsFileName));
}

}  // namespace
}  // namespace balanzo
