// The setup tools' own file: its text, read back, and kept on disk beside
// balanzo.ini.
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
    "weight per turn=\r\ntolerance=.5\r\nend\r\n";

ToolsSettings example() {
  ToolsSettings s;
  s.targets = {1200, 48.5f, 52, 50.5f};
  s.car = {102.5f, 64, 12.5f};
  s.tolerance = 0.25;
  return s;
}

TEST(ToolsFile, TextOfTheDefaultsAndAnExampleReadBack) {
  EXPECT_EQ(toolsText({}), kDefaultText);
  EXPECT_EQ(readToolsText(kDefaultText), ToolsSettings{});
  const std::string text = toolsText(example());
  EXPECT_EQ(text,
            "BALANZO setup tools\r\nminimum total=1200\r\nfront=48.5\r\nright=52\r\ncross=50.5\r\n"
            "wheelbase=102.5\r\ntrack=64\r\nweight per turn=12.5\r\ntolerance=.25\r\nend\r\n");
  EXPECT_EQ(readToolsText(text), example());
}

// A save in place leaves, until its cut, the new text followed by the tail
// of a longer old one (settings/in_place_save.h): the reader stops at
// "end" and never meets it.
TEST(ToolsFile, ANewTextOverALongerOldTailReadsAsTheNewValues) {
  const std::string longer = toolsText(example());
  const std::string shorter = toolsText({});
  ASSERT_LT(shorter.size(), longer.size());
  EXPECT_EQ(readToolsText(shorter + longer.substr(shorter.size())), ToolsSettings{});
}

TEST(ToolsFile, ReadingPassesOverWhatItDoesNotKnowAndStopsAtTheEnd) {
  const ToolsSettings read = readToolsText(
      "front=47\nright=fifty\nwheelbase\ncolour=red\ntrack=60,5\nminimum total=900\r\n"
      "end\r\ncross=10\r\nfront=1\r\n");
  ToolsSettings expected;
  expected.targets.front = 47;            // a line feed alone ends a line too
  expected.targets.minimumTotal = 900;    // the rest: defaults, and nothing after "end"
  EXPECT_EQ(read, expected);
  // An empty optional value is none; an empty required one keeps its default.
  const ToolsSettings blank = readToolsText("minimum total=1000\nminimum total=\nfront=\n");
  EXPECT_EQ(blank, ToolsSettings{});
}

TEST(ToolsFile, KeptOnDiskBesideTheSettingsFile) {
  TempDirectory directory;
  FileOps& ops = testing::hostOps();
  EXPECT_EQ(loadToolsFile(ops, toolsFileName), ToolsSettings{});  // none yet
  saveToolsFile(ops, toolsFileName, example());
  EXPECT_EQ(TempDirectory::read(toolsFileName), toolsText(example()));
  EXPECT_EQ(loadToolsFile(ops, toolsFileName), example());
  saveToolsFile(ops, toolsFileName, {});
  EXPECT_EQ(TempDirectory::read(toolsFileName), kDefaultText);
  // Only the file itself: no temporary file stays beside it.
  int names = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(".")) ++names;
  EXPECT_EQ(names, 1);

  EXPECT_EQ(besideFile("balanzo.ini", toolsFileName), "balanzo-tools.ini");
  EXPECT_EQ(besideFile("/car/a/balanzo.ini", toolsFileName), "/car/a/balanzo-tools.ini");
  EXPECT_EQ(besideFile("/balanzo.ini", toolsFileName), "/balanzo-tools.ini");
}

TEST(ToolsFile, AFileThatCannotBeReplacedFailsWithTheSettingsFilesMessage) {
  TempDirectory directory;
  std::filesystem::create_directory(toolsFileName);
  EXPECT_EQ(loadToolsFile(testing::hostOps(), toolsFileName), ToolsSettings{});  // not an ordinary file
  try {
    saveToolsFile(testing::hostOps(), toolsFileName, example());
    ADD_FAILURE() << "saved over a directory";
  } catch (const FatalError& failure) {
    EXPECT_STREQ(failure.what(), "Path/File access error");
  }
  EXPECT_TRUE(std::filesystem::is_directory(toolsFileName));
}

}  // namespace
}  // namespace balanzo
