// The live options on the program's command line (balanzo --live SOURCE
// ... [--tools]): taken out before the rest is answered, so that the
// answers to --help, --version, plan and a wrong argument stay as they are.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "live/live_options.h"

namespace balanzo {

struct LiveCommandLine {
  LiveOptions live;
  // The arguments that are not live options, in their order.
  std::vector<const char*> rest;
  // What is wrong with the live options ("balanzo: ..." and the line end),
  // to be told with status 2 as for any bad argument.
  std::optional<std::string> problem;
};

// Live options are taken only when the program is to run: a command (plan,
// read) keeps its arguments whole.
LiveCommandLine takeLiveCommandLine(std::span<const char* const> arguments);

}  // namespace balanzo
