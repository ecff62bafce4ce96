#include "setup/decimal_text.h"

#include <algorithm>
#include <cmath>

#include "numbers/digit_expansion.h"
#include "numbers/number_text.h"

namespace balanzo {

namespace {

constexpr int kDecimalDigits = 15;
constexpr int kMostDecimals = 6;

// The digits of |value| * 10^decimals rounded to a whole number.
std::string scaledDigits(double value, int decimals) {
  if (value == 0) return "0";
  DigitExpansion e = expandDigits(std::fabs(value));
  roundToSignificant(e, kDecimalDigits);
  const int places = e.count + e.exponent + decimals;  // significant digits down to the last decimal
  if (places < 0) return "0";
  if (places == 0) return e.digits[0] >= '5' ? "1" : "0";
  roundToSignificant(e, places);
  std::string digits(e.view());
  // Rounded down to the last decimal, the last digit stands no lower.
  digits.append(static_cast<std::size_t>(e.exponent + decimals), '0');
  return digits;
}

// Every figure is first the decimal the JSON shows (hundredths); fewer
// decimals round that decimal, so 589.05 there is 589.1 here.
constexpr int kFirstDecimals = 2;

// `digits` (a whole number) rounded half up to `drop` fewer digits.
std::string withoutLastDigits(const std::string& digits, int drop) {
  std::string rounded(1, '0');  // room for a carry
  rounded.append(digits);
  for (; drop > 0 && rounded.size() > 1; --drop) {
    const bool up = rounded.back() >= '5';
    rounded.pop_back();
    for (std::size_t i = rounded.size(); up && i > 0; --i) {
      if (rounded[i - 1] != '9') {
        ++rounded[i - 1];
        break;
      }
      rounded[i - 1] = '0';
    }
  }
  const std::size_t first = std::min(rounded.find_first_not_of('0'), rounded.size() - 1);
  return rounded.substr(first);
}

}  // namespace

std::optional<std::string> fixedText(double value, int decimals) {
  if (!std::isfinite(value) || std::fabs(value) >= kLargestFixed || decimals < 0 || decimals > kMostDecimals) {
    return std::nullopt;
  }
  std::string digits = decimals >= kFirstDecimals
                           ? scaledDigits(value, decimals)
                           : withoutLastDigits(scaledDigits(value, kFirstDecimals), kFirstDecimals - decimals);
  const auto width = static_cast<std::size_t>(decimals) + 1;
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  const bool zero = digits.find_first_not_of('0') == std::string::npos;
  const std::size_t whole = digits.size() + 1 - width;  // digits before the point, at least 1
  std::string text = value < 0 && !zero ? "-" : "";
  text.append(std::string_view(digits).substr(0, whole));
  if (decimals > 0) text.append(".").append(std::string_view(digits).substr(whole));
  return text;
}

std::optional<std::string> shortFixedText(double value, int decimals) {
  auto text = fixedText(value, decimals);
  if (!text || decimals == 0) return text;
  text->erase(text->find_last_not_of('0') + 1);
  if (text->back() == '.') text->pop_back();
  return text;
}

std::string fixedField(double value, int width, int decimals, bool sign) {
  std::optional<std::string> text = fixedText(value, decimals);
  if (text && sign && text->front() != '-' && text->find_first_not_of("0.") != std::string::npos) {
    text->insert(text->begin(), '+');
  }
  const auto size = static_cast<std::size_t>(std::max(width, 0));
  if (!text || text->size() > size) return std::string(size, '*');
  return std::string(size - text->size(), ' ') + *text;
}

std::optional<double> wholeNumber(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return std::nullopt;
  text = text.substr(first, text.find_last_not_of(" \t") + 1 - first);
  const ParsedNumber number = textToNumber(text, NumberKind::float32);
  if (number.error != NumberError::none || number.next != text.size()) return std::nullopt;
  return number.value;
}

}  // namespace balanzo
