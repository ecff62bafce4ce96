/*
 * Checks expandDigits, which turns a double into at most sixteen significant decimal digits and
 * the power of ten of the last one, and roundToSignificant, which shortens such an expansion in
 * place. Hand-worked values come first, then a large sample is compared with a reference built
 * from the exact decimal digits. The rounding cases start from expansions built by hand, so they
 * do not depend on expandDigits.
 */
#include "numbers/digit_expansion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "support/exact_decimal.h"

namespace balanzo {
namespace {

struct Expected {
  std::string digits;
  int exponent;  // of the last digit
};

// The first 16 significant digits of the exact value, the 16th rounded half
// up, without trailing zeros.
Expected reference(double v) {
  testing::ExactDigits x = testing::exactDigits(v);
  // Rounding may carry into a new leading digit, so its result moves the power of the first digit.
  // It must run before the next line, which needs the final digit count: 1500 has power 3 and
  // digits "15", giving exponent 3 - 2 + 1 = 2.
  x.power += testing::roundHalfUp(x.digits, 16);
  return {x.digits, x.power - static_cast<int>(x.digits.size()) + 1};
}

void expectExpansion(double v, const std::string& digits, int exponent) {
  const DigitExpansion e = expandDigits(v);
  EXPECT_EQ(e.view(), digits) << "bits " << bitCast<std::uint64_t>(v);
  EXPECT_EQ(e.exponent, exponent) << "bits " << bitCast<std::uint64_t>(v);
}

TEST(ExpandDigits, KeepsSixteenDigitsRoundingTheSixteenthHalfUp) {
  expectExpansion(1500, "15", 2);
  expectExpansion(0.5, "5", -1);
  // The float nearest 47.3 is 47.299999237060546875: the 17th digit, 6, lifts the 16th from 4 to
  // 5.
  expectExpansion(static_cast<float>(47.3), "4729999923706055", -14);
  // 2^-24 = 5.9604644775390625E-08 exactly: the 17th digit is a lone 5.
  expectExpansion(std::ldexp(1.0, -24), "5960464477539063", -23);
  // 2^-25 = 2.98023223876953125E-08: the 17th digit is 2.
  expectExpansion(std::ldexp(1.0, -25), "2980232238769531", -23);
  // 2^56 = 72057594037927936.
  expectExpansion(std::ldexp(1.0, 56), "7205759403792794", 1);
  // 1 - 2^-53 = 0.99999999999999988898 and 1 - 2^-52 = 0.99999999999999977796.
  expectExpansion(1 - std::ldexp(1.0, -53), "9999999999999999", -16);
  expectExpansion(1 - std::ldexp(1.0, -52), "9999999999999998", -16);
  expectExpansion(std::numeric_limits<double>::max(), "1797693134862316", 293);
  expectExpansion(std::numeric_limits<double>::denorm_min(), "4940656458412465", -339);
  expectExpansion(std::numeric_limits<float>::denorm_min(), "1401298464324817", -60);
  expectExpansion(std::numeric_limits<float>::max(), "3402823466385289", 23);
}

TEST(ExpandDigits, MatchesTheExactDecimalFormOverEveryRange) {
  // The fixed seed gives the same sample on each run, so a failure can be repeated.
  std::mt19937_64 random(99);
  std::vector<double> values;
  for (int i = 0; i < 40'000; ++i) {
    values.push_back(std::fabs(bitCast<double>(random())));
    values.push_back(std::fabs(static_cast<double>(bitCast<float>(static_cast<std::uint32_t>(random())))));
    // Magnitudes the program meets: weights and percentages.
    values.push_back(static_cast<float>(std::ldexp(static_cast<double>(random() >> 11), -53) * 10000));
  }
  for (int p = -1074; p <= 1023; ++p) {
    const double v = std::ldexp(1.0, p);
    values.push_back(v);
    // The neighbour below a power of two has a full mantissa; below 2^-1074 it is 0, which the
    // loop skips.
    values.push_back(std::nextafter(v, 0.0));
  }
  int failures = 0;
  for (const double v : values) {
    // Random bit patterns include infinities and NaNs, which have no digits to compare.
    if (!std::isfinite(v) || v == 0) continue;
    const Expected want = reference(v);
    const DigitExpansion got = expandDigits(v);
    if (got.view() != want.digits || got.exponent != want.exponent) {
      ADD_FAILURE() << "bits " << bitCast<std::uint64_t>(v) << ": " << got.view() << "E" << got.exponent
                    << " instead of " << want.digits << "E" << want.exponent;
      // Stops after the eleventh mismatch to keep the output readable.
      if (++failures > 10) break;
    }
  }
}

DigitExpansion expansionOf(const std::string& digits, int exponent) {
  DigitExpansion e;
  for (std::size_t i = 0; i < digits.size(); ++i) e.digits[i] = digits[i];
  e.count = static_cast<int>(digits.size());
  e.exponent = exponent;
  return e;
}

TEST(RoundToSignificant, RoundsHalfUpAndDropsTrailingZeros) {
  struct Case {
    const char* digits;
    int exponent;
    int places;
    const char* roundedDigits;
    int roundedExponent;
  };
  // Each dropped digit, trailing zeros included, raises the exponent by one. 99999995E-8 loses its
  // 5 and carries to 10000000E-7, which becomes 1E0. In 120000049 only the 4 after the seventh
  // digit decides, so the 9 does not push it up to 5.
  const Case cases[] = {
      {"12345675", -1, 7, "1234568", 0},
      {"12345674999", -4, 7, "1234567", 0},
      {"99999995", -8, 7, "1", 0},
      {"12000019", 0, 7, "1200002", 1},
      {"120000049", 0, 7, "12", 7},
      {"25", -1, 1, "3", 0},
      {"1234", 5, 7, "1234", 5},
  };
  for (const auto& c : cases) {
    DigitExpansion e = expansionOf(c.digits, c.exponent);
    roundToSignificant(e, c.places);
    EXPECT_EQ(e.view(), c.roundedDigits) << c.digits;
    EXPECT_EQ(e.exponent, c.roundedExponent) << c.digits;
  }
}

}  // namespace
}  // namespace balanzo
