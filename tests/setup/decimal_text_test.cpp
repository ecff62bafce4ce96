// The tools' one rounding rule for the screen and the JSON, and their one
// reading of a number typed or stored.
#include "setup/decimal_text.h"

#include <gtest/gtest.h>

#include <limits>

namespace balanzo {
namespace {

// One decimal rounds the hundredths the JSON gives: 589.049 is 589.05
// there, so 589.1 here.
TEST(DecimalText, FixedDecimalsRoundTheDecimalTheValueStandsFor) {
  struct Case {
    double value;
    int decimals;
    const char* text;
  };
  const Case cases[] = {
      {0, 1, "0.0"},          {-0.0, 2, "0.00"},        {-0.04, 1, "0.0"},     {-0.004, 2, "0.00"},
      {-0.05, 1, "-0.1"},     {589.05, 1, "589.1"},     {589.05f, 1, "589.1"}, {589.05f, 2, "589.05"},
      {589.044, 1, "589.0"},  {589.049, 1, "589.1"},  {1.005, 2, "1.01"},       {8.325, 2, "8.33"},    {46.375, 2, "46.38"},
      {46.38, 1, "46.4"},     {9.96, 1, "10.0"},        {-999.96, 1, "-1000.0"}, {0.0049, 2, "0.00"},
      {12, 0, "12"},          {2.5, 0, "3"},            {1160, 1, "1160.0"},   {0.45359237, 6, "0.453592"},
      {1e15, 1, nullptr}, {std::numeric_limits<double>::infinity(), 1, nullptr},
      {std::numeric_limits<double>::quiet_NaN(), 2, nullptr},
  };
  for (const Case& c : cases) {
    const auto text = fixedText(c.value, c.decimals);
    if (c.text == nullptr) {
      EXPECT_FALSE(text.has_value()) << c.value;
    } else {
      EXPECT_EQ(text.value_or("(none)"), c.text) << c.value << " at " << c.decimals;
    }
  }
  EXPECT_EQ(*shortFixedText(25.50, 2), "25.5");
  EXPECT_EQ(*shortFixedText(306.001, 2), "306");
  EXPECT_EQ(*shortFixedText(-0.001, 2), "0");
}

TEST(DecimalText, AWholeNumberIsTheWholeText) {
  struct Case {
    const char* text;
    std::optional<double> value;
  };
  const Case cases[] = {
      {"48", 48},     {" 48 ", 48},   {"\t.5", 0.5},   {"1E3", 1000},  {"", std::nullopt},
      {"  ", std::nullopt},           {"48x", std::nullopt},           {"4 8", 48},  // as typed at a prompt
      {"1E39", std::nullopt},         {"60,5", std::nullopt},          {"-2", -2},
  };
  for (const Case& c : cases) EXPECT_EQ(wholeNumber(c.text), c.value) << c.text;
}

}  // namespace
}  // namespace balanzo
