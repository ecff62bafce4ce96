// The live options of the command line, shared by the program (`--live`)
// and `balanzo read`:
//   --live SOURCE     repeatable; SOURCE or CORNER=SOURCE (one pad)
//   --baud N          a serial device's rate (default 9600)
//   --format NAME     only this line format (live/pad_formats.h)
//   --order C,C,C,C   the corners of four numbers
//   --unit kg|lb      the unit of lines that name none
//   --record FILE     every line received, with its time
//   --replay FILE     a recording played in place of the sources
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "live/pad_formats.h"

namespace balanzo {

struct LiveSourceOption {
  std::string source;           // as given after CORNER=
  std::optional<Corner> corner;  // CORNER=SOURCE

  bool operator==(const LiveSourceOption&) const = default;
};

struct LiveOptions {
  std::vector<LiveSourceOption> sources;
  int baud = 9600;
  std::optional<PadFormat> format;
  std::array<Corner, 4> order = kCorners;
  std::optional<WeightUnit> unit;
  std::string recordFile;
  std::string replayFile;
  // The options given that may be given once (all but --live).
  std::vector<std::string> given;

  // A source or a recording to play: live mode is on.
  bool live() const { return !sources.empty() || !replayFile.empty(); }
  bool operator==(const LiveOptions&) const = default;
};

// SOURCE or CORNER=SOURCE (a corner name and '=' before the rest; a path
// that merely holds '=' stays a path).
LiveSourceOption sourceOption(std::string_view text);

// Whether `name` (before any '=') is one of the options above.
bool isLiveOption(std::string_view name);

// Takes the option at arguments[i] (as --name VALUE or --name=VALUE) into
// `options`, moving i past its value. Returns the message when it is wrong
// ("--baud 'x' is not a rate", "--format 'x': one of own, colon, ...",
// "--live needs a value"), nothing when taken.
std::optional<std::string> takeLiveOption(std::span<const char* const> arguments, std::size_t& i,
                                          LiveOptions& options);

// Checks that hold across options: --replay with sources or with --record,
// an option of the live mode without a source. The message, or nothing.
std::optional<std::string> liveOptionsProblem(const LiveOptions& options);

// The parsing options for one source.
FormatOptions formatOptionsFor(const LiveOptions& options, std::optional<Corner> padCorner);

}  // namespace balanzo
