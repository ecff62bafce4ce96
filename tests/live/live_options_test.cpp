// The live options: each option's forms and values, the ones refused, and
// the checks across them.
#include "live/live_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace balanzo {
namespace {

// The options of `arguments`, or the first message.
std::variant<LiveOptions, std::string> parse(std::vector<const char*> arguments) {
  LiveOptions options;
  // When a value is an argument of its own, takeLiveOption() moves i onto it and ++i then steps
  // past. For "--baud 4800" i goes from 0 to 1 inside the call and to 2 here; with "--baud=4800"
  // it stays at 0.
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (auto problem = takeLiveOption(arguments, i, options)) return *problem;
  }
  // Checks across options have to wait until all are taken, since they may come in any order:
  // --replay may stand before or after --live.
  if (auto problem = liveOptionsProblem(options)) return *problem;
  return options;
}

std::string problemOf(std::vector<const char*> arguments) {
  auto result = parse(std::move(arguments));
  if (auto* problem = std::get_if<std::string>(&result)) return *problem;
  // Matches no real message, so arguments that should have been refused show up as a plain
  // mismatch in the table test.
  return "(taken)";
}

LiveOptions optionsOf(std::vector<const char*> arguments) {
  auto result = parse(std::move(arguments));
  // ADD_FAILURE() marks the test as failed but does not stop it, so the next line still has to
  // return something: default options.
  if (auto* problem = std::get_if<std::string>(&result)) ADD_FAILURE() << *problem;
  return std::get_if<LiveOptions>(&result) ? std::get<LiveOptions>(result) : LiveOptions{};
}

TEST(LiveOptions, SourcesRepeatableWithCorners) {
  const LiveOptions options =
      optionsOf({"--live", "/dev/ttyUSB0", "--live=rf=/dev/ttyUSB1", "--live", "tcp:pads.example.org:4001",
                 "--live", "FL=COM3", "--live", "./data=1.log"});
  // A corner is split off only if the text before "=" names one, in any case and by its aliases:
  // "rf=" gives RF and "FL=" gives LF. "./data" is no corner, so "./data=1.log" stays whole as a
  // source name.
  EXPECT_EQ(options.sources, (std::vector<LiveSourceOption>{{"/dev/ttyUSB0", std::nullopt},
                                                            {"/dev/ttyUSB1", Corner::RF},
                                                            {"tcp:pads.example.org:4001", std::nullopt},
                                                            {"COM3", Corner::LF},
                                                            {"./data=1.log", std::nullopt}}));
  EXPECT_EQ(options.baud, 9600);
  EXPECT_FALSE(options.format);
  EXPECT_FALSE(options.unit);
  EXPECT_EQ(options.order, kCorners);
  EXPECT_TRUE(options.live());
}

TEST(LiveOptions, EveryValueOption) {
  const LiveOptions options = optionsOf({"--live", "/dev/ttyACM0", "--baud", "115200", "--format=json", "--order",
                                         "RR,LR,RF,LF", "--unit", "KG", "--record", "session.rec"});
  EXPECT_EQ(options.baud, 115200);
  EXPECT_EQ(options.format, PadFormat::Json);
  // The order is kept as typed: the first number of a four-number line goes to RR, the last to LF.
  EXPECT_EQ(options.order, (std::array<Corner, 4>{Corner::RR, Corner::LR, Corner::RF, Corner::LF}));
  EXPECT_EQ(options.unit, WeightUnit::Kg);
  EXPECT_EQ(options.recordFile, "session.rec");
  EXPECT_EQ(optionsOf({"--replay", "session.rec"}).replayFile, "session.rec");
  // A replay counts as live with no --live source at all.
  EXPECT_TRUE(optionsOf({"--replay", "session.rec"}).live());
}

TEST(LiveOptions, RefusedInWords) {
  struct Case {
    std::vector<const char*> arguments;
    std::string problem;
  };
  // The rows up to the unit fail on a single option's value. "--live" has no value, while
  // "--live=" has an empty one, so their messages differ; "96OO" ends in letters, not zeros. The
  // rows with --replay, and --baud alone, hold options that are fine by themselves and fail only
  // together or for want of a source.
  const Case cases[] = {
      {{"--live"}, "--live needs a value"},
      {{"--live="}, "--live '' names no source"},
      {{"--live", "LF="}, "--live 'LF=' names no source"},
      {{"--live", "x", "--baud", "9601"}, "--baud '9601' is not a rate (1200 to 230400, such as 9600 or 115200)"},
      {{"--live", "x", "--baud", "96OO"}, "--baud '96OO' is not a rate (1200 to 230400, such as 9600 or 115200)"},
      {{"--live", "x", "--format", "xml"}, "--format 'xml': one of own, colon, json, numbers, indicator"},
      {{"--live", "x", "--order", "LF,RF,LR"}, "--order 'LF,RF,LR': the four corners, such as LF,RF,LR,RR"},
      {{"--live", "x", "--unit", "stone"}, "--unit 'stone': kg or lb"},
      {{"--live", "x", "--baud", "9600", "--baud", "4800"}, "--baud is given twice"},
      {{"--live", "x", "--replay", "r"}, "--replay plays in place of the sources"},
      {{"--replay", "r", "--record", "s"}, "--record and --replay do not go together"},
      {{"--baud", "4800"}, "--baud needs --live or --replay"},
      {{"--lively"}, "unrecognised argument '--lively'"},
  };
  for (const Case& c : cases) EXPECT_EQ(problemOf(c.arguments), c.problem) << c.arguments.front();
  // Only the name before "=" decides, so a caller can sort out the live options before any value
  // is checked.
  EXPECT_TRUE(isLiveOption("--order=LF,RF,LR,RR"));
  EXPECT_TRUE(isLiveOption("--replay"));
  EXPECT_FALSE(isLiveOption("--tools"));
}

TEST(LiveOptions, FormatOptionsOfASource) {
  const LiveOptions options = optionsOf({"--live", "x", "--format", "indicator", "--unit", "lb", "--order", "LR,RR,LF,RF"});
  // The corner belongs to the one source and is passed in; format, unit and order are shared by
  // all sources and come from the options.
  const FormatOptions format = formatOptionsFor(options, Corner::RR);
  EXPECT_EQ(format.format, PadFormat::Indicator);
  EXPECT_EQ(format.defaultUnit, WeightUnit::Lb);
  EXPECT_EQ(format.padCorner, Corner::RR);
  EXPECT_EQ(format.order, options.order);
}

}  // namespace
}  // namespace balanzo
