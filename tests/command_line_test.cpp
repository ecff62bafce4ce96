// The command line is answered before the terminal is taken: no argument
// runs the program, --help and --version answer on stdout, anything else is
// refused on stderr with status 2.
#include "command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/version.h"

namespace balanzo {
namespace {

std::optional<CommandLineAnswer> answer(std::vector<const char*> arguments) {
  return answerCommandLine(arguments);
}

TEST(CommandLine, NoArgumentRunsTheProgram) { EXPECT_FALSE(answer({}).has_value()); }

TEST(CommandLine, VersionAndHelpAnswerOnStdout) {
  const auto version = answer({"--version"});
  ASSERT_TRUE(version.has_value());
  EXPECT_EQ(version->status, 0);
  EXPECT_EQ(version->out, "balanzo 1.0\n");
  EXPECT_EQ(version->err, "");

  const auto help = answer({"--help"});
  ASSERT_TRUE(help.has_value());
  EXPECT_EQ(help->status, 0);
  EXPECT_EQ(help->out.rfind("Usage: balanzo [--help | --version]\n", 0), 0u) << help->out;
  EXPECT_NE(help->out.find("--version"), std::string::npos);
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
      {{"x", "--help"}, "x"},
  };
  for (const Refusal& r : refusals) {
    const auto refused = answer(r.arguments);
    ASSERT_TRUE(refused.has_value()) << r.named;
    EXPECT_EQ(refused->status, 2) << r.named;
    EXPECT_EQ(refused->out, "") << r.named;
    EXPECT_EQ(refused->err, "balanzo: unrecognised argument '" + std::string(r.named) +
                                "'\nUsage: balanzo [--help | --version]\n");
  }
}

}  // namespace
}  // namespace balanzo
