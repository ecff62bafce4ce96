/*
 * Settles command lines that are answered without running the program. One function turns the
 * arguments into texts and an exit status without printing; the other writes those texts to the
 * given streams and settles the final status. Known options give 0, a refused argument 2, and a
 * failed write to the output stream gives 1 in place of either.
 */
#include "command_line.h"

#include <cerrno>
#include <cstring>
#include <string_view>

#include "core/version.h"

namespace balanzo {

namespace {

constexpr std::string_view kUsage = "Usage: balanzo [--help | --version]\n";

constexpr std::string_view kHelp =
    "Corner weights for the track: type the four corner weights, or a total and\n"
    "the wanted front, right and cross-weight shares, on one 80x25 screen.\n"
    "The settings are kept in balanzo.ini in the current directory.\n"
    "\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "Run it without arguments in a terminal of at least 80 columns and 24 rows;\n"
    "see balanzo(1) for the keys.\n";

constexpr int kBadArguments = 2;
constexpr int kAnswerNotWritten = 1;

CommandLineAnswer refuse(std::string_view argument) {
  std::string err = "balanzo: unrecognised argument '";
  err.append(argument);
  err.append("'\n");
  err.append(kUsage);
  return {kBadArguments, {}, err};
}

}  // namespace

std::optional<CommandLineAnswer> answerCommandLine(std::span<const char* const> arguments) {
  if (arguments.empty()) return std::nullopt;
  const std::string_view option = arguments[0];
  // Two or more arguments are refused even if the first is valid; the message names the first
  // unacceptable one, so "--help x" and "x --help" both blame x.
  if (arguments.size() > 1) return refuse(option == "--help" || option == "--version" ? arguments[1] : option);
  if (option == "--help") return CommandLineAnswer{0, std::string(kUsage).append(kHelp), {}};
  if (option == "--version") return CommandLineAnswer{0, "balanzo " + std::string(kVersion) + "\n", {}};
  return refuse(option);
}

int printCommandLineAnswer(const CommandLineAnswer& answer, std::FILE* out, std::FILE* err) {
  errno = 0;
  // fputs may only fill the buffer, so a full disk can first show at fflush.
  const bool written = std::fputs(answer.out.c_str(), out) >= 0 && std::fflush(out) == 0 && !std::ferror(out);
  // Saved now, because the next fputs may change errno.
  const int writeError = errno;
  std::fputs(answer.err.c_str(), err);
  if (written) return answer.status;
  std::fprintf(err, "balanzo: cannot write to standard output: %s\n",
               writeError != 0 ? std::strerror(writeError) : "write failed");
  return kAnswerNotWritten;
}

}  // namespace balanzo
