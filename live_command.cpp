/*
 * Answers the read command in two stages. The arguments are first parsed into one request, and a
 * bad one ends there with the usage text, before any file or source is opened. The answer then
 * takes its unit from the settings file if it can, opens the sources, and alternates between
 * pumping the feed and waiting until the corners settle, the deadline passes or a recording has
 * nothing left. Results and errors alike come back as a status with output and error text; nothing
 * is printed here.
 */
#include "live_command.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include "core/program_errors.h"
#include "live/feed_sources.h"
#include "live/live_feed.h"
#include "live/live_options.h"
#include "live/option_argument.h"
#include "numbers/float_charconv.h"
#include "settings/settings_file.h"
#include "setup/plan_json.h"
#include "sheet/balance.h"
#include "sheet/weight_sheet.h"

namespace balanzo {

namespace {

constexpr std::string_view kReadUsage =
    "Usage: balanzo read SOURCE... [--format F] [--baud N] [--unit U] [--timeout S] [--file PATH]\n"
    "       (SOURCE a serial device, a FIFO, a file, tcp:HOST:PORT, COMn, or CORNER=SOURCE;\n"
    "        --replay FILE in place of the sources; see balanzo(1))\n";
constexpr int kBadArguments = 2;
constexpr Milliseconds kDefaultTimeoutMs = 30000;

CommandLineAnswer refuseRead(std::string_view message) {
  std::string err = "balanzo read: ";
  err.append(message).append("\n").append(kReadUsage);
  return {kBadArguments, {}, err};
}

// What the arguments asked for. fileGiven is kept apart from the path because a missing default
// file is tolerated, while a missing file that was asked for is an error.
struct ReadRequest {
  LiveOptions live;
  Milliseconds timeoutMs = kDefaultTimeoutMs;
  std::string file;
  bool fileGiven = false;
};

// A positive number of seconds, decimals allowed.
std::optional<Milliseconds> timeoutOf(std::string_view text) {
  double seconds = 0;
  const auto result = fromDecimalChars(text.data(), text.data() + text.size(), seconds);
  // The number must use up the whole text, so "10s" is refused. Writing the test as !(seconds > 0)
  // also refuses a NaN, which every ordinary comparison would let through.
  if (text.empty() || result.ec != std::errc{} || result.ptr != text.data() + text.size() || !(seconds > 0) ||
      seconds > 86400) {
    return std::nullopt;
  }
  // Rounding up keeps a tiny timeout from becoming zero: 0.0004 seconds is 0.4 ms and gives 1 ms,
  // while 2.5 gives exactly 2500.
  return static_cast<Milliseconds>(std::ceil(seconds * 1000));
}

// Returns either the request or the text of the first problem met, without the command's prefix,
// which refuseRead adds.
std::variant<ReadRequest, std::string> readRequest(std::span<const char* const> arguments) {
  ReadRequest request;
  request.file = settingsFileName;
  bool timeoutGiven = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    // Only a leading "--" marks an option, so an argument with a single dash is taken as a source.
    if (argument.rfind("--", 0) != 0) {
      request.live.sources.push_back(sourceOption(argument));
      continue;
    }
    const std::string_view name = optionName(argument);
    if (name == "--timeout" || name == "--file") {
      const std::optional<std::string_view> value = optionValue(arguments, i);
      if (!value) return std::string(name) + " needs a value";
      // Binds to the flag of whichever option this is, so one test catches a repeat of either.
      bool& given = name == "--file" ? request.fileGiven : timeoutGiven;
      if (given) return std::string(name) + " is given twice";
      given = true;
      if (name == "--file") {
        if (value->empty()) return std::string("--file needs a path");
        request.file = *value;
      } else if (const auto timeout = timeoutOf(*value)) {
        request.timeoutMs = *timeout;
      } else {
        return "--timeout '" + std::string(*value) + "' is not a number of seconds";
      }
      continue;
    }
    // Must come before takeLiveOption, since sources are bare arguments in this command.
    if (name == "--live") return std::string("the sources are given without --live");
    if (auto problem = takeLiveOption(arguments, i, request.live)) return *problem;
  }
  // Checked once the loop is done, because these two tests concern the options as a set and not
  // one argument.
  if (auto problem = liveOptionsProblem(request.live)) return *problem;
  if (!request.live.live()) return std::string("name a source");
  return request;
}

std::string statusWord(const CornerView& view) {
  switch (view.status) {
    case CornerStatus::Waiting: return "nothing read";
    case CornerStatus::Moving: return "moving";
    case CornerStatus::Settling: return "settling";
    case CornerStatus::Stable: return "stable";
    case CornerStatus::Stale: return "stale";
    case CornerStatus::Fault:
      switch (view.fault) {
        case CornerFault::Overload: return "overload";
        case CornerFault::Negative: return "negative";
        default: return "not a number";
      }
  }
  return "";
}

// The quotes are part of the result, as it goes into the JSON unchanged; an unknown unit becomes a
// bare null.
std::string unitsText(std::optional<WeightUnit> unit) {
  if (!unit) return "null";
  return *unit == WeightUnit::Lb ? "\"lbs\"" : "\"kg\"";
}

// The settled set as one JSON line: the corners into a sheet, whose own
// calculations give the total and the shares.
std::string readingJson(const CornerSettling& settling, std::optional<WeightUnit> unit) {
  WeightSheet sheet;
  // Dereferences the settled weight unchecked, so each corner must have one. answerRead calls this
  // only after settled() holds.
  auto weight = [&](Corner corner) { return static_cast<float>(*settling.corner(corner).settled); };
  sheet.leftFront = weight(Corner::LF);
  sheet.rightFront = weight(Corner::RF);
  sheet.leftRear = weight(Corner::LR);
  sheet.rightRear = weight(Corner::RR);
  // Has to run after the four weights are stored and before the total and shares are read below.
  recomputeFromCorners(sheet);
  std::string out = "{\"units\":" + unitsText(unit);
  // Every entry starts with a comma, which is valid because "units" has already opened the object.
  auto add = [&out](std::string_view key, double value) {
    out.append(",\"").append(key).append("\":").append(hundredthsText(value));
  };
  add("LF", sheet.leftFront);
  add("RF", sheet.rightFront);
  add("LR", sheet.leftRear);
  add("RR", sheet.rightRear);
  add("total", sheet.totalWeight);
  add("front", sheet.frontPercent);
  add("right", sheet.rightPercent);
  add("cross", sheet.crossPercent);
  out.append(",\"spread\":{");
  for (Corner corner : kCorners) {
    // An opening brace at the end of the text means no corner has been written yet, so no comma is
    // due.
    if (out.back() != '{') out.push_back(',');
    out.append("\"").append(cornerName(corner)).append("\":").append(hundredthsText(settling.corner(corner).settledSpread));
  }
  return out + "}}\n";
}

// Names each corner that is not stable with its state in brackets, separated by commas, for the
// timeout message.
std::string notSettled(const CornerSettling& settling) {
  std::string list;
  for (Corner corner : kCorners) {
    const CornerView& view = settling.corner(corner);
    if (view.status == CornerStatus::Stable) continue;
    if (!list.empty()) list += ", ";
    list.append(cornerName(corner)).append(" (").append(statusWord(view)).append(")");
  }
  return list;
}

std::string messagesText(const std::vector<std::string>& messages) {
  std::string text;
  for (const std::string& message : messages) text += "balanzo read: " + message + "\n";
  return text;
}

}  // namespace

CommandLineAnswer answerRead(std::span<const char* const> arguments, FileOps& files, const Clock& clock,
                             SourceWait& wait) {
  auto parsed = readRequest(arguments);
  if (auto* problem = std::get_if<std::string>(&parsed)) return refuseRead(*problem);
  const ReadRequest& request = std::get<ReadRequest>(parsed);
  try {
    // The units of the settings file when there is one (--file must be
    // there), else the first a line names (or --unit gives).
    std::optional<WeightUnit> unit;
    const SettingsFile settings(files, request.file);
    if (settingsFileExists(settings)) {
      WeightSheet sheet;
      readSettingsFile(sheet, settings);
      // A sheet without a unit leaves this empty, so the feed can still find one.
      if (const auto sheetUnit = unitOfSheet(sheet)) unit = sheetUnit;
    } else if (request.fileGiven) {
      return {kFailureStatus, {}, request.file + ": Initialization file does not exist\n"};
    }
    // Declared before the feed, which receives its raw pointer, so that it is destroyed after the
    // feed.
    const auto recorder = openRecorder(request.live);
    // Taken before the sources are opened, so the time spent opening them counts against the
    // timeout.
    const Milliseconds start = clock.nowMs();
    LiveFeed feed(openFeedSources(request.live, files, clock), {unit, {}, 5000}, start, recorder.get());
    const Milliseconds deadline = start + request.timeoutMs;
    std::string err;
    while (true) {
      const Milliseconds now = clock.nowMs();
      feed.pump(now);
      err += messagesText(feed.takeMessages());
      // Tested before the deadline, so corners that settle in the last pass still succeed, and
      // even a late first pass gets one pump.
      if (feed.settling().settled()) return {0, readingJson(feed.settling(), feed.unit()), err};
      const auto next = feed.nextWakeMs();
      // A recording played out, and nothing will change any more.
      const bool over = feed.ended() && !next;
      if (now >= deadline || over) {
        err += "balanzo read: not settled " + std::string(over ? "when the recording ended" : "in time") + ": " +
               notSettled(feed.settling()) + "\n";
        return {kReadTimeoutStatus, {}, err};
      }
      // Never sleeps past the deadline: with a start of 1000 and a timeout of 30000, a next wake
      // at 31500 is cut to 31000, and the following pass can then report the timeout.
      wait.wait(feed.waitHandles(), next ? std::min(*next, deadline) : deadline, clock);
    }
  } catch (const FatalError& failure) {
    return {failure.status(), {}, std::string(failure.what()) + "\n"};
  }
}

}  // namespace balanzo
