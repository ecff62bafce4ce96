#include "console/digit_expansion.h"

#include <charconv>
#include <cstring>

namespace balanzo {

namespace {

constexpr int kExpansionDigits = 16;
// Enough places to hold every double exactly in scientific form.
constexpr int kExactPrecision = 770;
// A correctly rounded 25-digit form decides the half-up rounding of the 16th
// digit unless the nine digits after it read exactly 500000000.
constexpr int kQuickPrecision = 24;

// Writes v in scientific form with `precision` places after the point and
// returns the exponent; the significant digits go to `digits` (precision + 1).
int scientific(double v, int precision, char* digits) {
  char buffer[kExactPrecision + 16];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::scientific, precision);
  const char* p = buffer;
  digits[0] = *p++;
  if (precision > 0) {
    ++p;  // the point
    std::memcpy(digits + 1, p, static_cast<std::size_t>(precision));
    p += precision;
  }
  ++p;  // 'e'
  int exponent = 0;
  std::from_chars(*p == '+' ? p + 1 : p, result.ptr, exponent);
  return exponent;
}

// Adds one to the last of `count` digits, carrying; returns true when the
// carry ran past the first digit (the digits are then "1000...").
bool increment(char* digits, int count) {
  for (int i = count - 1; i >= 0; --i) {
    if (digits[i] != '9') {
      ++digits[i];
      return false;
    }
    digits[i] = '0';
  }
  digits[0] = '1';
  return true;
}

void dropTrailingZeros(DigitExpansion& e) {
  while (e.count > 1 && e.digits[e.count - 1] == '0') {
    --e.count;
    ++e.exponent;
  }
}

}  // namespace

DigitExpansion expandDigits(double magnitude) {
  char digits[kExactPrecision + 1];
  int power = scientific(magnitude, kQuickPrecision, digits);
  const char* tail = digits + kExpansionDigits;
  if (std::memcmp(tail, "500000000", 9) == 0) power = scientific(magnitude, kExactPrecision, digits);
  const bool up = tail[0] >= '5';
  DigitExpansion e;
  std::memcpy(e.digits, digits, kExpansionDigits);
  e.count = kExpansionDigits;
  if (up && increment(e.digits, e.count)) ++power;
  e.exponent = power - (kExpansionDigits - 1);
  dropTrailingZeros(e);
  return e;
}

void roundToSignificant(DigitExpansion& e, int places) {
  if (e.count <= places) return;
  const bool up = e.digits[places] >= '5';
  e.exponent += e.count - places;
  e.count = places;
  if (up && increment(e.digits, e.count)) ++e.exponent;
  dropTrailingZeros(e);
}

}  // namespace balanzo
