// The decimal digits in which numbers are written: a value's first 16
// significant digits, the 16th rounded half up from the exact value.
#pragma once

#include <string_view>

namespace balanzo {

// |v| == digits (read as a whole number) * 10^exponent, with no leading or
// trailing zero in digits.
struct DigitExpansion {
  char digits[17];
  int count = 0;
  int exponent = 0;

  std::string_view view() const { return {digits, static_cast<std::size_t>(count)}; }
};

// magnitude must be finite and greater than zero.
DigitExpansion expandDigits(double magnitude);

// Rounds the expansion to at most `places` significant digits, half up
// (away from zero), dropping trailing zeros again. places >= 1.
void roundToSignificant(DigitExpansion& expansion, int places);

}  // namespace balanzo
