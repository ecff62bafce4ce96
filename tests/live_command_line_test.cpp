// The live options taken out of the program's command line: what is left
// for the other answers, what is wrong with them, and the commands that
// keep their arguments whole.
#include "live_command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace balanzo {
namespace {

// Copies the arguments into strings so that they compare by their text; const char* elements would
// compare by address.
std::vector<std::string> texts(const std::vector<const char*>& arguments) {
  return {arguments.begin(), arguments.end()};
}

TEST(LiveCommandLine, LiveOptionsAreTakenAndTheRestKeptInOrder) {
  // Mixes a source with a corner and one without, a value after a space and one after =, and puts
  // --tools between them to show it is picked out.
  const char* arguments[] = {"--live", "LF=/dev/ttyUSB0", "--tools", "--baud=19200", "--live", "/dev/ttyUSB1"};
  const LiveCommandLine line = takeLiveCommandLine(arguments);
  EXPECT_FALSE(line.problem) << *line.problem;
  EXPECT_EQ(texts(line.rest), std::vector<std::string>{"--tools"});
  ASSERT_EQ(line.live.sources.size(), 2u);
  EXPECT_EQ(line.live.sources[0].source, "/dev/ttyUSB0");
  EXPECT_EQ(line.live.sources[0].corner, Corner::LF);
  EXPECT_EQ(line.live.sources[1].source, "/dev/ttyUSB1");
  EXPECT_EQ(line.live.baud, 19200);
  EXPECT_TRUE(line.live.live());
}

TEST(LiveCommandLine, WithoutLiveOptionsNothingChanges) {
  // --bogus is no known option, yet it is no problem here: it stays in the rest for whoever reads
  // that next.
  const char* arguments[] = {"--tools", "--bogus"};
  const LiveCommandLine line = takeLiveCommandLine(arguments);
  EXPECT_FALSE(line.problem);
  // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ(texts(line.rest), (std::vector<std::string>{"--tools", "--bogus"}));
  EXPECT_FALSE(line.live.live());
  EXPECT_TRUE(takeLiveCommandLine({}).rest.empty());
}

TEST(LiveCommandLine, WrongLiveOptionsAreTold) {
  // A null problem means the wording is left open: some problem must be reported, and only its
  // "balanzo: " start is checked. The --baud 9600 case has a good rate and is refused only because
  // no source or recording comes with it.
  struct Case {
    std::vector<const char*> arguments;
    const char* problem;
  };
  const Case cases[] = {
      {{"--live"}, "balanzo: --live needs a value\n"},
      {{"--baud", "9600"}, "balanzo: the live options need --live SOURCE or --replay FILE\n"},
      {{"--live", "/dev/x", "--baud", "fast"}, nullptr},
  };
  for (const Case& c : cases) {
    const LiveCommandLine line = takeLiveCommandLine(c.arguments);
    // Stops the test here when there is no problem, since the lines below dereference it.
    ASSERT_TRUE(line.problem) << c.arguments.front();
    if (c.problem != nullptr) {
      EXPECT_EQ(*line.problem, c.problem);
    }
    // rfind from position 0 can match only at the very start, so this is a test of the prefix.
    EXPECT_EQ(line.problem->rfind("balanzo: ", 0), 0u) << *line.problem;
  }
}

TEST(LiveCommandLine, CommandsKeepTheirArgumentsWhole) {
  for (const char* command : {"plan", "read"}) {
    // The same --live and --baud would be taken if they came without the command in front.
    const char* arguments[] = {command, "--live", "/dev/x", "--baud", "4800"};
    const LiveCommandLine line = takeLiveCommandLine(arguments);
    EXPECT_FALSE(line.problem);
    // All five are left, the command itself included.
    EXPECT_EQ(line.rest.size(), 5u) << command;
    EXPECT_FALSE(line.live.live()) << command;
  }
}

}  // namespace
}  // namespace balanzo
