/*
 * Sorts the arguments in one pass into live options and the rest, stopping at the first bad
 * option, then checks the collected options as a set.
 */
#include "live_command_line.h"

#include <string_view>

namespace balanzo {

namespace {

bool isCommand(std::string_view argument) { return argument == "plan" || argument == "read"; }

}  // namespace

LiveCommandLine takeLiveCommandLine(std::span<const char* const> arguments) {
  LiveCommandLine line;
  // Only the first argument can name a command; a later "read" is passed on like any other.
  if (!arguments.empty() && isCommand(arguments[0])) {
    line.rest.assign(arguments.begin(), arguments.end());
    return line;
  }
  bool anyLiveOption = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (!isLiveOption(arguments[i])) {
      line.rest.push_back(arguments[i]);
      continue;
    }
    anyLiveOption = true;
    if (const auto problem = takeLiveOption(arguments, i, line.live)) {
      line.problem = "balanzo: " + *problem + "\n";
      return line;
    }
  }
  // Catches options such as a format given without any source to apply to.
  if (anyLiveOption && !line.live.live()) {
    line.problem = "balanzo: the live options need --live SOURCE or --replay FILE\n";
  } else if (const auto problem = liveOptionsProblem(line.live)) {
    line.problem = "balanzo: " + *problem + "\n";
  }
  return line;
}

}  // namespace balanzo
