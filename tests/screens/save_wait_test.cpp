// A save that waits for another program saving the same file says so after
// a second, on the row where its screen asks its questions, and goes on
// waiting; the screen is whole again once the save is done.
#include <gtest/gtest.h>

#include <cerrno>
#include <ctime>
#include <string>

#include "console/console.h"
#include "screens/main_loop.h"
#include "screens/save_wait_notice.h"
#include "settings/settings_file.h"
#include "support/faulty_file_ops.h"
#include "support/host_file_ops.h"
#include "support/scripted_terminal.h"
#include "support/temp_directory.h"

namespace balanzo {
namespace {

using testing::FaultyFileOps;
using testing::FileOp;
using testing::ScriptedTerminal;
using testing::TempDirectory;

constexpr char kExampleFile[] = "-1,125,130.5,120,124.5,500,49.9,50.1,51.1,48.9\r\n0,25,26.1,24,24.9,0,49\r\n";
// The example with its weights cleared (W).
constexpr char kClearedFile[] = "-1,0,0,0,0,500,49.9,50.1,51.1,48.9\r\n0,0,0,0,0,0,49\r\n";

// The host's operations, with another program's save holding every file's
// turn until the screen tells of the wait on `row`.
class BusyOps : public FaultyFileOps {
 public:
  BusyOps(const ScriptedTerminal& terminal, int row) : FaultyFileOps(testing::hostOps()), terminal_(terminal), row_(row) {}
  int openForUpdate(const std::string& path, FileHandle& file) override {
    if (told_.empty()) {
      const std::string shown = terminal_.row(row_);
      if (shown.find("Waiting") == std::string::npos) return EWOULDBLOCK;
      told_ = shown;
    }
    return FaultyFileOps::openForUpdate(path, file);
  }
  std::string told_;  // the row when the wait was told

 private:
  const ScriptedTerminal& terminal_;
  int row_;
};

std::tm fixedTime() { return {}; }

class SaveWaitTest : public ::testing::Test {
 protected:
  TempDirectory directory;
  ScriptedTerminal terminal;
  Console console{terminal};
  WeightSheet sheet;

  void press(const std::string& keys) {
    for (const char c : keys) terminal.pause(5).keys(std::string(1, c));
  }
};

TEST_F(SaveWaitTest, TheMainScreenTellsOfTheWaitOnItsInputRow) {
  TempDirectory::write("balanzo.ini", kExampleFile);
  BusyOps ops(terminal, 11);
  ops.add({FileOp::createExclusive, 1, EACCES, true});  // rewritten in place, in turn
  press("W");
  press("S");
  press("\x1b");
  EXPECT_EQ(runProgram(console, sheet, SettingsFile(ops, "balanzo.ini")), 0);
  EXPECT_EQ(ops.told_, waitText("balanzo.ini"));
  EXPECT_EQ(TempDirectory::read("balanzo.ini"), kClearedFile);
  EXPECT_EQ(terminal.row(11), "");
  EXPECT_EQ(terminal.row(13), "  PRESS KEY TO SELECT");
}

TEST_F(SaveWaitTest, TheToolsTellOfTheLogsWaitOnTheirMessageRow) {
  TempDirectory::write("balanzo.ini", kExampleFile);
  BusyOps ops(terminal, 17);
  press("6L");
  terminal.pause(5).keys("Heat 1\r").pause(5).keys("\r").pause(5).keys("\r").pause(5).keys("\r");
  const ProgramFeatures features{.setupTools = true, .clock = fixedTime};
  EXPECT_EQ(runProgram(console, sheet, SettingsFile(ops, "balanzo.ini"), features), 0);
  EXPECT_EQ(ops.told_, waitText("balanzo-setups.csv"));
  EXPECT_EQ(terminal.row(17), "  The sheet is in balanzo-setups.csv as snapshot 1");
}

}  // namespace
}  // namespace balanzo
