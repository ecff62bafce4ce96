#include "numbers/masked_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "numbers/digit_expansion.h"

namespace balanzo {

namespace {

constexpr std::size_t kMaxFieldWidth = 24;
// A number up to this many characters wider than its field is still written
// out in full behind the "%"; a wider one is written with an exponent.
constexpr int kMaxPlainOverflow = 4;

// A magnitude as decimal digits; `zero` holds for zero, and then `digits`
// means nothing.
struct Magnitude {
  DigitExpansion digits;
  bool zero = true;

  int integerDigits() const { return zero ? 0 : std::max(0, digits.count + digits.exponent); }

  // The digit at the place worth 10^place.
  char digitAt(int place) const {
    if (zero) return '0';
    const int index = digits.count - 1 + digits.exponent - place;
    return index >= 0 && index < digits.count ? digits.digits[index] : '0';
  }
};

// Rounds half up to `places` places after the point.
void roundToPlaces(Magnitude& m, int places) {
  if (m.zero) return;
  DigitExpansion& e = m.digits;
  const int kept = e.count + e.exponent + places;  // significant digits that stay
  if (kept >= e.count) return;
  if (kept > 0) {
    roundToSignificant(e, kept);
  } else if (kept == 0 && e.digits[0] >= '5') {
    e.digits[0] = '1';
    e.count = 1;
    e.exponent = -places;
  } else {
    m.zero = true;
  }
}

// Rounds the exact stored value to `places` places by integer arithmetic:
// a float32 times 10^places (up to 8) is exact in double, and below 2^53 its
// whole part and remainder are exact too. False when the value is too large
// for that; the digit expansion then does the rounding.
bool roundExactly(float value, int places, Magnitude& m) {
  static constexpr double kPowersOfTen[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
  if (places > 8) return false;
  const double scaled = std::fabs(static_cast<double>(value)) * kPowersOfTen[places];
  if (!(scaled < 0x1p53)) return false;
  double whole = std::trunc(scaled);
  if (scaled - whole >= 0.5) whole += 1;
  m.zero = whole == 0;
  if (m.zero) return true;
  char buffer[20];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, static_cast<std::uint64_t>(whole)).ptr;
  DigitExpansion& e = m.digits;
  e.count = static_cast<int>(end - buffer);
  std::copy(buffer, end, e.digits);
  e.exponent = -places;
  while (e.digits[e.count - 1] == '0') {
    --e.count;
    ++e.exponent;
  }
  return true;
}

void appendSpaces(std::string& out, int count) {
  if (count > 0) out.append(static_cast<std::size_t>(count), ' ');
}

// The integer digits (none when `integerDigits` is 0), then the point and
// the decimals when the field has a point.
void appendFixed(std::string& out, const Magnitude& m, int integerDigits, const MaskField& field) {
  for (int place = integerDigits - 1; place >= 0; --place) out += m.digitAt(place);
  if (!field.hasPoint) return;
  out += '.';
  for (int place = -1; place >= -field.decimalPlaces; --place) out += m.digitAt(place);
}

// A number far too wide for its field: "%", the sign or a space, a mantissa
// with one integer digit fewer than the field and all its decimals, then
// "E", the exponent's sign and at least two exponent digits. A field with
// fewer than two integer places still gets one mantissa digit.
void appendExponential(std::string& out, DigitExpansion e, bool negative, const MaskField& field) {
  const int mantissaPlaces = std::max(field.integerPlaces - 1, 1);
  roundToSignificant(e, mantissaPlaces + field.decimalPlaces);
  const int exponent = e.count + e.exponent - mantissaPlaces;
  const auto digit = [&e](int i) { return i < e.count ? e.digits[i] : '0'; };

  out += '%';
  appendSpaces(out, field.integerPlaces - mantissaPlaces - (negative ? 1 : 0));
  if (negative) out += '-';
  for (int i = 0; i < mantissaPlaces; ++i) out += digit(i);
  if (field.hasPoint) {
    out += '.';
    for (int i = 0; i < field.decimalPlaces; ++i) out += digit(mantissaPlaces + i);
  }
  out += 'E';
  out += exponent < 0 ? '-' : '+';
  const int shown = std::abs(exponent);
  if (shown < 10) out += '0';
  char buffer[12];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, shown);
  out.append(buffer, result.ptr);
}

bool isValid(const MaskField& field) {
  constexpr int kMax = static_cast<int>(kMaxFieldWidth);
  const bool placesInRange = field.integerPlaces >= 0 && field.integerPlaces <= kMax && field.decimalPlaces >= 0 &&
                             field.decimalPlaces <= kMax && (field.hasPoint || field.decimalPlaces == 0);
  return placesInRange && field.width() >= 1 && field.width() <= kMax;
}

void appendField(std::string& out, float value, const MaskField& field) {
  // Only a finite number has digits to show; anything else is as much a
  // wrong argument as a wrong field.
  if (!isValid(field) || !std::isfinite(value)) throw IllegalFunctionCall();

  const bool negative = value < 0.0f;  // false for -0 as well
  Magnitude magnitude;
  if (!roundExactly(value, field.decimalPlaces, magnitude)) {
    magnitude.digits = expandDigits(std::fabs(static_cast<double>(value)));
    magnitude.zero = false;
    roundToPlaces(magnitude, field.decimalPlaces);
  }

  const int integerDigits = magnitude.integerDigits();
  const int sign = negative ? 1 : 0;
  const int overflow = integerDigits + sign - field.integerPlaces;
  if (overflow > kMaxPlainOverflow) {
    appendExponential(out, expandDigits(std::fabs(static_cast<double>(value))), negative, field);
    return;
  }
  if (overflow > 0) {
    out += '%';
    if (negative) out += '-';
    appendFixed(out, magnitude, integerDigits, field);
    return;
  }
  const int spaces = -overflow;
  const bool leadingZero = integerDigits == 0 && spaces >= 1;
  appendSpaces(out, leadingZero ? spaces - 1 : spaces);
  if (negative) out += '-';
  if (leadingZero) out += '0';
  appendFixed(out, magnitude, integerDigits, field);
}

// Where a field lies in a mask; begin == npos when there is none.
struct FieldSpan {
  std::size_t begin = std::string_view::npos;
  std::size_t end = std::string_view::npos;
  MaskField field;
};

std::size_t countHashes(std::string_view mask, std::size_t from) {
  std::size_t i = from;
  while (i < mask.size() && mask[i] == '#') ++i;
  return i - from;
}

// The first field that begins at or after `from`: a run of "#", or a "."
// directly followed by "#"; after the run an optional "." and more "#".
FieldSpan findField(std::string_view mask, std::size_t from) {
  FieldSpan span;
  for (std::size_t i = from; i < mask.size(); ++i) {
    const bool pointStart = mask[i] == '.' && i + 1 < mask.size() && mask[i + 1] == '#';
    if (mask[i] != '#' && !pointStart) continue;
    span.begin = i;
    const std::size_t integerPlaces = countHashes(mask, i);
    std::size_t end = i + integerPlaces;
    std::size_t decimalPlaces = 0;
    const bool hasPoint = end < mask.size() && mask[end] == '.';
    if (hasPoint) {
      decimalPlaces = countHashes(mask, end + 1);
      end += 1 + decimalPlaces;
    }
    if (end - i > kMaxFieldWidth) throw IllegalFunctionCall();
    span.end = end;
    span.field = {static_cast<int>(integerPlaces), hasPoint, static_cast<int>(decimalPlaces)};
    return span;
  }
  return span;
}

// Throws unless the mask has a field and every field fits the width limit.
void checkMask(std::string_view mask) {
  FieldSpan span = findField(mask, 0);
  if (span.begin == std::string_view::npos) throw IllegalFunctionCall();
  while (span.begin != std::string_view::npos) span = findField(mask, span.end);
}

}  // namespace

std::string formatField(float value, const MaskField& field) {
  std::string out;
  appendField(out, value, field);
  return out;
}

std::string formatMasked(std::string_view mask, std::span<const float> values) {
  checkMask(mask);
  std::string out;
  out.reserve(mask.size() + 8);
  std::size_t next = 0;
  // Each pass lays values into the mask from its first character; a pass
  // ends at the field after the last value, or at the end of the mask.
  for (;;) {
    std::size_t pos = 0;
    for (FieldSpan span = findField(mask, pos); span.begin != std::string_view::npos;
         span = findField(mask, pos)) {
      out.append(mask.substr(pos, span.begin - pos));
      if (next == values.size()) return out;
      appendField(out, values[next++], span.field);
      pos = span.end;
    }
    out.append(mask.substr(pos));
    if (next == values.size()) return out;
  }
}

}  // namespace balanzo
