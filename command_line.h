// The program's command-line options. With no argument the program runs;
// --help and --version only answer and end, without touching the terminal.
#pragma once

#include <cstdio>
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

// Prints the answer on `out` and `err` and gives the exit status: the
// answer's own, or 1 with a one-line message on `err` when `out` did not
// take the whole answer (a full disk, a closed descriptor).
int printCommandLineAnswer(const CommandLineAnswer& answer, std::FILE* out, std::FILE* err);

}  // namespace balanzo
