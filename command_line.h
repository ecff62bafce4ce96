// The program's command-line options. With no argument the program runs, and
// with --tools it runs with the setup tools on menu key 6; --help and
// --version only answer and end, and `plan` prints the setup plan for the
// sheet in balanzo.ini, all without touching the terminal.
#pragma once

#include <cstdio>
#include <optional>
#include <span>
#include <string>

#include "settings/file_ops.h"

namespace balanzo {

// What to print and the exit status, for a command line that is answered
// instead of running the program.
struct CommandLineAnswer {
  int status = 0;
  std::string out;  // for stdout
  std::string err;  // for stderr
};

// How the program is to run when the command line is not answered.
struct RunOptions {
  bool tools = false;  // --tools: the setup tools on menu key 6
};

// `arguments` are the arguments after the program name. Nothing when the
// program is to run (no argument, or --tools alone). `files` reach
// balanzo.ini for `plan`.
std::optional<CommandLineAnswer> answerCommandLine(std::span<const char* const> arguments, FileOps& files);

// The options of a command line that answerCommandLine left to run.
RunOptions runOptions(std::span<const char* const> arguments);

// Prints the answer on `out` and `err` and gives the exit status: the
// answer's own, or 1 with a one-line message on `err` when `out` did not
// take the whole answer (a full disk, a closed descriptor).
int printCommandLineAnswer(const CommandLineAnswer& answer, std::FILE* out, std::FILE* err);

}  // namespace balanzo
