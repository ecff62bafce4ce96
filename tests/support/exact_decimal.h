// The exact decimal digits of a double, and their rounding half up: the
// reference that the digit expansion and the number texts are checked
// against.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "numbers/float_charconv.h"

namespace balanzo::testing {

struct ExactDigits {
  std::string digits;  // without the point, first digit not 0
  int power;           // of the first digit
};

// Every double has at most 767 significant digits, so 770 places after the
// point are exact. v must be finite and greater than zero.
inline ExactDigits exactDigits(double v) {
  std::vector<char> buffer(800);
  const auto r = toScientificChars(buffer.data(), buffer.data() + buffer.size(), v, 770);
  const std::string text(buffer.data(), r.ptr);
  const auto e = text.find('e');
  return {text.substr(0, 1) + text.substr(2, e - 2), std::stoi(text.substr(e + 1))};
}

// Rounds digits half up to `places`, dropping trailing zeros; returns the
// change to the power of the first digit (1 on a carry into a new digit).
inline int roundHalfUp(std::string& digits, std::size_t places) {
  int carry = 0;
  if (digits.size() > places) {
    const bool up = digits[places] >= '5';
    digits.resize(places);
    if (up) {
      std::size_t i = places;
      while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
      if (i == 0) {
        digits.insert(digits.begin(), '1');
        digits.pop_back();
        carry = 1;
      } else {
        ++digits[i - 1];
      }
    }
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  return carry;
}

}  // namespace balanzo::testing
