// An option's name and value as --name VALUE or --name=VALUE, and an option
// whose value is missing.
#include "live/option_argument.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace balanzo {
namespace {

TEST(OptionArgument, NameAndValue) {
  struct Case {
    std::vector<const char*> arguments;
    std::string name;
    std::optional<std::string_view> value;
    std::size_t next;  // where i stands after the value
  };
  const Case cases[] = {
      {{"--unit", "kg"}, "--unit", "kg", 1},
      {{"--unit=kg", "lb"}, "--unit", "kg", 0},
      {{"--unit="}, "--unit", "", 0},
      {{"--unit", ""}, "--unit", "", 1},
      {{"--live=LF=/dev/ttyUSB0"}, "--live", "LF=/dev/ttyUSB0", 0},
      {{"--live", "LF=/dev/ttyUSB0"}, "--live", "LF=/dev/ttyUSB0", 1},
      {{"--timeout", "--file"}, "--timeout", "--file", 1},  // the next argument, whatever it is
      {{"--timeout"}, "--timeout", std::nullopt, 0},
  };
  for (const Case& c : cases) {
    std::size_t i = 0;
    EXPECT_EQ(optionName(c.arguments[0]), c.name) << c.arguments[0];
    EXPECT_EQ(optionValue(c.arguments, i), c.value) << c.arguments[0];
    EXPECT_EQ(i, c.next) << c.arguments[0];
  }
  // The value of an option in the middle of the line.
  const std::vector<const char*> line = {"/dev/ttyUSB0", "--baud", "4800", "--format=json"};
  std::size_t i = 1;
  EXPECT_EQ(optionValue(line, i), "4800");
  EXPECT_EQ(i, 2u);
  i = 3;
  EXPECT_EQ(optionValue(line, i), "json");
  EXPECT_EQ(i, 3u);
}

}  // namespace
}  // namespace balanzo
