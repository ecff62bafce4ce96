// The program's command-line options. With no argument the program runs;
// --help and --version only answer and end, without touching the terminal.
#pragma once

#include <optional>
#include <span>
#include <string>

namespace balanzo {

// What to print and the exit status, for a command line that is answered
// instead of running the program.
struct CommandLineAnswer {
  int status = 0;
  std::string out;  // for stdout
  std::string err;  // for stderr
};

// `arguments` are the arguments after the program name. Nothing when there
// are none: the program is to run.
std::optional<CommandLineAnswer> answerCommandLine(std::span<const char* const> arguments);

}  // namespace balanzo
