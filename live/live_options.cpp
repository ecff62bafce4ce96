/*
 * Reads the live options of the command line into a LiveOptions through one table, in which each
 * entry pairs a name with a function that checks and stores the value. takeLiveOption handles one
 * option at a time and returns a message when it is wrong. liveOptionsProblem is for afterwards,
 * when all options are in, since it judges combinations. formatOptionsFor then passes on what the
 * line parser needs for one source.
 */
#include "live/live_options.h"

#include <algorithm>
#include <charconv>

#include "live/option_argument.h"

namespace balanzo {

namespace {

// The rates a serial line is set to (the common ones termios and the
// communications API both name).
constexpr int kBauds[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200, 230400};

// Built from the parser's own table of formats, so the message lists whatever formats that table
// holds.
std::string formatList() {
  std::string list;
  for (std::string_view name : formatNames()) {
    if (!list.empty()) list += ", ";
    list += name;
  }
  return list;
}

using Take = std::optional<std::string> (*)(std::string_view value, LiveOptions& options);

// The function returns the message for a wrong value, or nothing once the value is stored.
struct OptionEntry {
  std::string_view name;
  Take take;
};

constexpr OptionEntry kOptions[] = {
    {"--live",
     [](std::string_view value, LiveOptions& options) -> std::optional<std::string> {
       LiveSourceOption source = sourceOption(value);
       // Catches an empty value and also a corner with nothing after it, such as LF=.
       if (source.source.empty()) return "--live '" + std::string(value) + "' names no source";
       options.sources.push_back(std::move(source));
       return std::nullopt;
     }},
    {"--baud",
     [](std::string_view value, LiveOptions& options) -> std::optional<std::string> {
       int baud = 0;
       const auto result = std::from_chars(value.data(), value.data() + value.size(), baud);
       const bool known = std::find(std::begin(kBauds), std::end(kBauds), baud) != std::end(kBauds);
       // The end pointer must reach the end of the value, or \"9600x\" would pass as 9600. Text
       // that is no number leaves baud at 0, which is not in the list either.
       if (result.ec != std::errc{} || result.ptr != value.data() + value.size() || !known) {
         return "--baud '" + std::string(value) + "' is not a rate (1200 to 230400, such as 9600 or 115200)";
       }
       options.baud = baud;
       return std::nullopt;
     }},
    {"--format",
     [](std::string_view value, LiveOptions& options) -> std::optional<std::string> {
       options.format = formatFromName(value);
       if (!options.format) return "--format '" + std::string(value) + "': one of " + formatList();
       return std::nullopt;
     }},
    {"--order",
     [](std::string_view value, LiveOptions& options) -> std::optional<std::string> {
       const auto order = orderFromText(value);
       if (!order) return "--order '" + std::string(value) + "': the four corners, such as LF,RF,LR,RR";
       options.order = *order;
       return std::nullopt;
     }},
    {"--unit",
     [](std::string_view value, LiveOptions& options) -> std::optional<std::string> {
       options.unit = unitFromName(value);
       if (!options.unit) return "--unit '" + std::string(value) + "': kg or lb";
       return std::nullopt;
     }},
    {"--record",
     [](std::string_view value, LiveOptions& options) -> std::optional<std::string> {
       if (value.empty()) return "--record needs a file";
       options.recordFile = value;
       return std::nullopt;
     }},
    {"--replay",
     [](std::string_view value, LiveOptions& options) -> std::optional<std::string> {
       if (value.empty()) return "--replay needs a file";
       options.replayFile = value;
       return std::nullopt;
     }},
};

const OptionEntry* optionNamed(std::string_view name) {
  for (const OptionEntry& entry : kOptions) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

// Options that may be given once only.
bool once(std::string_view name) { return name != "--live"; }

}  // namespace

// Splits at the first '=' and only when a corner name stands before it: LF=a=b gives corner LF and
// source \"a=b\", while text with anything else before the '=' is kept whole as the source.
LiveSourceOption sourceOption(std::string_view text) {
  const std::size_t equals = text.find('=');
  if (equals != std::string_view::npos) {
    if (const auto corner = cornerFromName(text.substr(0, equals))) {
      return {std::string(text.substr(equals + 1)), corner};
    }
  }
  return {std::string(text), std::nullopt};
}

// The name is cut at '=' first, so --baud=9600 is recognised as well as --baud.
bool isLiveOption(std::string_view name) { return optionNamed(optionName(name)) != nullptr; }

std::optional<std::string> takeLiveOption(std::span<const char* const> arguments, std::size_t& i,
                                          LiveOptions& options) {
  const std::string_view argument = arguments[i];
  const std::string_view name = optionName(argument);
  const OptionEntry* entry = optionNamed(name);
  if (entry == nullptr) return "unrecognised argument '" + std::string(argument) + "'";
  // May move i onto the next argument; name was taken before that, so the messages still name the
  // option itself.
  const std::optional<std::string_view> value = optionValue(arguments, i);
  if (!value) return std::string(name) + " needs a value";
  if (once(name)) {
    // Given before: the option's value differs from the default, or it was
    // noted as given.
    const std::string key(name);
    if (std::find(options.given.begin(), options.given.end(), key) != options.given.end()) {
      return key + " is given twice";
    }
    // Noted before the value is checked, so a refused value counts as given too. The list also
    // keeps the order in which options came.
    options.given.push_back(key);
  }
  return entry->take(*value, options);
}

std::optional<std::string> liveOptionsProblem(const LiveOptions& options) {
  if (!options.replayFile.empty() && !options.sources.empty()) return "--replay plays in place of the sources";
  if (!options.replayFile.empty() && !options.recordFile.empty()) return "--record and --replay do not go together";
  // given never holds --live, so this catches options that have nothing to act on: --baud 9600
  // alone gives \"--baud needs --live or --replay\". The first one given is named.
  if (!options.live() && !options.given.empty()) return options.given.front() + " needs --live or --replay";
  return std::nullopt;
}

// The corner is passed in because it belongs to one source, while the rest is shared by all. The
// --unit value serves only as a default here, for readings whose line names no unit.
FormatOptions formatOptionsFor(const LiveOptions& options, std::optional<Corner> padCorner) {
  FormatOptions format;
  format.format = options.format;
  format.order = options.order;
  format.padCorner = padCorner;
  format.defaultUnit = options.unit;
  return format;
}

}  // namespace balanzo
