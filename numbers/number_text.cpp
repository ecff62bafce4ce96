#include "numbers/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "numbers/digit_expansion.h"
#include "numbers/float_charconv.h"

namespace balanzo {

namespace {

// ---------------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------------

constexpr int kWrittenDigits = 7;

char* writePlain(char* out, const DigitExpansion& d) {
  const int n = d.count;
  const int before = n + d.exponent;  // digit places before the point
  if (before <= 0) {
    *out++ = '.';
    for (int i = 0; i < -before; ++i) *out++ = '0';
    for (int i = 0; i < n; ++i) *out++ = d.digits[i];
  } else if (before < n) {
    for (int i = 0; i < before; ++i) *out++ = d.digits[i];
    *out++ = '.';
    for (int i = before; i < n; ++i) *out++ = d.digits[i];
  } else {
    for (int i = 0; i < n; ++i) *out++ = d.digits[i];
    for (int i = n; i < before; ++i) *out++ = '0';
  }
  return out;
}

char* writeExponentForm(char* out, const DigitExpansion& d) {
  const int power = d.exponent + d.count - 1;
  *out++ = d.digits[0];
  if (d.count > 1) {
    *out++ = '.';
    for (int i = 1; i < d.count; ++i) *out++ = d.digits[i];
  }
  *out++ = 'E';
  *out++ = power < 0 ? '-' : '+';
  const int magnitude = power < 0 ? -power : power;
  if (magnitude >= 100) *out++ = static_cast<char>('0' + magnitude / 100);
  *out++ = static_cast<char>('0' + magnitude / 10 % 10);
  *out++ = static_cast<char>('0' + magnitude % 10);
  return out;
}

// ---------------------------------------------------------------------------
// Reading
// ---------------------------------------------------------------------------

// Characters after the radix prefix that can belong to a number.
constexpr std::size_t kWindow = 255;
static_assert(kNumberTextReach == 2 + kWindow, "the radix prefix has at most two characters");
// Significant mantissa digits that take part in the value.
constexpr int kMantissaDigits = 19;
// Exponent digits beyond this magnitude cannot change the outcome (the
// mantissa's own scale stays within the window), so the exponent saturates.
constexpr int kExponentCap = 100'000;
// Powers of ten of the leading digit beyond which the value certainly lies
// outside the double range (or rounds to zero).
constexpr int kMaxLeadingPower = 308;
constexpr int kMinLeadingPower = -400;

bool isBlank(unsigned char c) { return c == ' ' || c == '\t' || c == '\n'; }
bool isDecimalBlank(unsigned char c) { return isBlank(c) || c == '\r'; }
bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }
unsigned char upper(unsigned char c) { return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 32) : c; }

// The readable part of the text, from pos up to (not including) end.
struct Cursor {
  const unsigned char* text;
  std::size_t pos;
  std::size_t end;

  bool more() const { return pos < end; }
  unsigned char peek() const { return text[pos]; }
  void skip(bool (*blank)(unsigned char)) {
    while (pos < end && blank(text[pos])) ++pos;
  }
};

// A decimal number as written: value = mantissa * 10^power, where mantissa
// holds the first significant digits (at most 19), also kept as text.
struct DecimalNumber {
  bool negative = false;
  char digits[kMantissaDigits];
  int kept = 0;              // digits held in mantissa / digits
  int significant = 0;       // all significant digits, also those beyond 19
  std::uint64_t mantissa = 0;
  int power = 0;
  bool sawPoint = false;
  bool sawExponent = false;
  int fractionDigits = 0;    // digits written after the point

  bool isZero() const { return kept == 0; }
  int leadingPower() const { return power + kept - 1; }
};

struct BasedNumber {
  std::uint32_t u = 0;
  bool overflow = false;
};

void addMantissaDigit(DecimalNumber& n, unsigned char c) {
  if (n.sawPoint) ++n.fractionDigits;
  if (n.significant == 0 && c == '0') {
    if (n.sawPoint) --n.power;
    return;
  }
  ++n.significant;
  if (n.kept < kMantissaDigits) {
    n.digits[n.kept++] = static_cast<char>(c);
    n.mantissa = n.mantissa * 10 + (c - '0');
    if (n.sawPoint) --n.power;
  } else if (!n.sawPoint) {
    ++n.power;  // a dropped digit counts as a zero before the point
  }
}

// Reads the exponent after its letter: optional sign, then digits.
int readExponent(Cursor& in) {
  in.skip(isDecimalBlank);
  bool negative = false;
  if (in.more() && (in.peek() == '+' || in.peek() == '-')) {
    negative = in.peek() == '-';
    ++in.pos;
  }
  int exponent = 0;
  while (in.more()) {
    const unsigned char c = in.peek();
    if (isDigit(c)) {
      if (exponent < kExponentCap) exponent = exponent * 10 + (c - '0');
    } else if (!isDecimalBlank(c)) {
      break;
    }
    ++in.pos;
  }
  return negative ? -exponent : exponent;
}

void readDecimal(Cursor& in, DecimalNumber& n) {
  in.skip(isDecimalBlank);
  if (in.more() && (in.peek() == '+' || in.peek() == '-')) {
    n.negative = in.peek() == '-';
    ++in.pos;
  }
  bool sawDigit = false;
  while (in.more()) {
    const unsigned char c = in.peek();
    if (isDigit(c)) {
      sawDigit = true;
      addMantissaDigit(n, c);
      ++in.pos;
    } else if (isDecimalBlank(c)) {
      ++in.pos;
    } else if (c == '.') {
      if (!n.sawPoint) {
        n.sawPoint = true;
        ++in.pos;
        continue;
      }
      // A second point ends the number; before any digit it is taken too.
      if (!sawDigit) ++in.pos;
      in.skip(isDecimalBlank);
      return;
    } else {
      break;
    }
  }
  if (in.more() && (upper(in.peek()) == 'E' || upper(in.peek()) == 'D')) {
    ++in.pos;
    n.sawExponent = true;
    const int exponent = readExponent(in);
    if (!n.isZero()) n.power += exponent;
  }
  in.skip(isDecimalBlank);
}

BasedNumber readBased(Cursor& in, unsigned radix) {
  BasedNumber n;
  bool negative = false;
  bool sign = false;
  if (in.more() && (in.peek() == '+' || in.peek() == '-')) {
    negative = in.peek() == '-';
    sign = true;
    ++in.pos;
  }
  const std::uint32_t limit = radix == 16 ? 0x0FFF'FFFFu : 0x1FFF'FFFFu;
  bool anyDigit = false;
  while (in.more()) {
    const unsigned char c = upper(in.peek());
    unsigned digit;
    if (isDigit(c)) {
      digit = c - '0';
    } else if (radix == 16 && c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else {
      break;
    }
    if (digit >= radix) break;
    anyDigit = true;
    ++in.pos;
    if (n.u > limit) {
      n.overflow = true;
    } else {
      n.u = n.u * radix + digit;
    }
  }
  if (sign && !anyDigit) n.overflow = true;
  if (negative && n.u != 0) n.overflow = true;
  return n;
}

// Correctly rounded mantissa * 10^power in T (double or float); sets
// overflow when the magnitude rounds beyond T's range. A result below the
// range is 0 or a denormal.
constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int kExactPowers = 22;
constexpr std::uint64_t kExactMantissa = std::uint64_t{1} << 53;
constexpr float kFloatPowersOfTen[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
constexpr int kExactFloatPowers = 10;
constexpr std::uint64_t kExactFloatMantissa = std::uint64_t{1} << 24;

// The double nearest mantissa * 10^power when one exact division or
// multiplication gives it (correctly rounded by IEEE arithmetic).
bool quickDouble(const DecimalNumber& n, double& magnitude) {
  if (n.mantissa > kExactMantissa || n.power < -kExactPowers || n.power > kExactPowers) return false;
  const auto m = static_cast<double>(n.mantissa);
  magnitude = n.power < 0 ? m / kPowersOfTen[-n.power] : m * kPowersOfTen[n.power];
  return true;
}

// The float nearest the decimal from its nearest double d, where d lies
// within the normal float range. Rounding d again can only go wrong when d
// itself is the midpoint between two floats; that case is left to the
// slower exact conversion.
bool quickFloat(const DecimalNumber& n, float& magnitude) {
  if (n.mantissa <= kExactFloatMantissa && n.power >= -kExactFloatPowers && n.power <= kExactFloatPowers) {
    // Float operands and one float operation: rounded once.
    const auto m = static_cast<float>(n.mantissa);
    magnitude = n.power < 0 ? m / kFloatPowersOfTen[-n.power] : m * kFloatPowersOfTen[n.power];
    return true;
  }
  double d;
  if (!quickDouble(n, d)) return false;
  const auto f = static_cast<float>(d);
  if (static_cast<double>(f) != d) {
    const auto bits = bitCast<std::uint32_t>(f);
    const auto other = bitCast<float>(d > f ? bits + 1 : bits - 1);
    if ((static_cast<double>(f) + static_cast<double>(other)) / 2 == d) return false;
  }
  magnitude = f;
  return true;
}

// The T (double or float) nearest mantissa * 10^power, rounded once from the
// decimal; sets overflow when it lies beyond T's range. A value below the
// range is 0 or a denormal.
template <typename T>
T decimalValue(const DecimalNumber& n, bool& overflow) {
  overflow = false;
  if (n.isZero()) return 0;
  const int lead = n.leadingPower();
  if (lead > kMaxLeadingPower) {
    overflow = true;
    return 0;
  }
  if (lead < kMinLeadingPower) return 0;
  T magnitude;
  bool quick;
  if constexpr (std::is_same_v<T, float>) {
    quick = quickFloat(n, magnitude);
  } else {
    quick = quickDouble(n, magnitude);
  }
  if (!quick) {
    char text[kMantissaDigits + 8];
    char* p = text;
    for (int i = 0; i < n.kept; ++i) *p++ = n.digits[i];
    *p++ = 'e';
    p = std::to_chars(p, text + sizeof text, n.power).ptr;
    const auto result = fromDecimalChars(text, p, magnitude);
    if (result.ec == std::errc::result_out_of_range) {
      if (lead > 0) overflow = true;
      return 0;
    }
  }
  if (std::isinf(magnitude)) {
    overflow = true;
    return 0;
  }
  return n.negative ? -magnitude : magnitude;
}

constexpr std::uint64_t kIntegerPowers[] = {1,
                                            10,
                                            100,
                                            1'000,
                                            10'000,
                                            100'000,
                                            1'000'000,
                                            10'000'000,
                                            100'000'000,
                                            1'000'000'000,
                                            10'000'000'000,
                                            100'000'000'000,
                                            1'000'000'000'000,
                                            10'000'000'000'000,
                                            100'000'000'000'000,
                                            1'000'000'000'000'000,
                                            10'000'000'000'000'000,
                                            100'000'000'000'000'000,
                                            1'000'000'000'000'000'000,
                                            10'000'000'000'000'000'000u};

// The decimal rounded to the nearest whole number, halves to the even one,
// exactly from its digits; false when it is certainly beyond the int16 range.
bool decimalToInt16(const DecimalNumber& n, double& value) {
  value = 0;
  if (n.isZero()) return true;
  if (n.leadingPower() > 4) return false;
  std::uint64_t whole = 0;
  if (n.power >= 0) {
    whole = n.mantissa * kIntegerPowers[n.power];
  } else if (n.power >= -kMantissaDigits) {
    const std::uint64_t unit = kIntegerPowers[-n.power];
    whole = n.mantissa / unit;
    const std::uint64_t rest = n.mantissa % unit;
    if (rest > unit - rest || (rest == unit - rest && whole % 2 == 1)) ++whole;
  }  // else the magnitude is below 0.1
  value = n.negative ? -static_cast<double>(whole) : static_cast<double>(whole);
  return true;
}

}  // namespace

std::string_view errorMessage(NumberError error) {
  switch (error) {
    case NumberError::overflow: return "Overflow";
    case NumberError::typeMismatch: return "Type mismatch";
    case NumberError::none: break;
  }
  return {};
}

std::string numberToText(float value) {
  if (value == 0) return "0";
  char text[24];
  char* out = text;
  if (std::signbit(value)) *out++ = '-';
  DigitExpansion d = expandDigits(std::fabs(static_cast<double>(value)));
  roundToSignificant(d, kWrittenDigits);
  const bool plain = d.exponent >= -kWrittenDigits && d.count + d.exponent <= kWrittenDigits;
  out = plain ? writePlain(out, d) : writeExponentForm(out, d);
  return std::string(text, out);
}

std::string numberToText(std::int16_t value) {
  char text[8];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

namespace {

// A number as read, before its conversion to the requested kind.
struct ReadNumber {
  unsigned radix = 10;
  DecimalNumber decimal;     // radix 10
  std::uint32_t based = 0;   // radix 16 or 8: the digits as unsigned
  // Written as a whole number (digits only, or hexadecimal or octal) within
  // the 32-bit signed range, and also within the 16-bit range; wholeValue
  // is its value then.
  bool whole32 = true;
  bool whole16 = true;
  std::int64_t wholeValue = 0;
  NumberError error = NumberError::none;
};

void readRadixPrefix(Cursor& in, ReadNumber& number) {
  if (!in.more() || in.peek() != '&') return;
  ++in.pos;
  number.radix = 8;
  if (in.more() && upper(in.peek()) == 'H') {
    number.radix = 16;
    ++in.pos;
  } else if (in.more() && upper(in.peek()) == 'O') {
    ++in.pos;
  }
}

void readDecimalNumber(Cursor& in, ReadNumber& number) {
  DecimalNumber& d = number.decimal;
  readDecimal(in, d);
  if (d.sawPoint || d.sawExponent || d.significant > 10) {
    number.whole32 = false;
  } else {
    number.wholeValue = static_cast<std::int64_t>(d.mantissa) * (d.negative ? -1 : 1);
    number.whole32 = number.wholeValue >= std::numeric_limits<std::int32_t>::min() &&
                     number.wholeValue <= std::numeric_limits<std::int32_t>::max();
  }
  number.whole16 = number.whole32 && number.wholeValue >= std::numeric_limits<std::int16_t>::min() &&
                   number.wholeValue <= std::numeric_limits<std::int16_t>::max();
  // Below 10^308 the value is certainly within the double range.
  if (!d.isZero() && d.leadingPower() >= kMaxLeadingPower) {
    bool overflow;
    decimalValue<double>(d, overflow);
    if (overflow) number.error = NumberError::overflow;
  }
}

void readBasedNumber(Cursor& in, ReadNumber& number) {
  const BasedNumber n = readBased(in, number.radix);
  if (n.overflow) number.error = NumberError::overflow;
  number.based = n.u;
  // Up to FFFF a 16-bit pattern, above it a 32-bit one.
  number.whole16 = n.u <= 0xFFFFu;
  number.wholeValue = number.whole16 ? static_cast<std::int16_t>(n.u) : static_cast<std::int32_t>(n.u);
}

bool fitsCurrency(const DecimalNumber& d) {
  if (d.sawExponent || d.fractionDigits > 4) return false;
  bool overflow;
  const double scaled = decimalValue<double>(d, overflow) * 10000;
  constexpr double limit = 9223372036854775808.0;  // 2^63
  return !overflow && scaled < limit && scaled >= -limit;
}

// Takes the type mark that directly follows the number, if any, and checks
// its condition.
void readTypeMark(Cursor& in, ReadNumber& number) {
  if (!in.more()) return;
  const unsigned char mark = in.peek();
  if (mark != '!' && mark != '#' && mark != '%' && mark != '&' && mark != '@') return;
  ++in.pos;
  if (number.error != NumberError::none) return;
  bool holds = true;
  if (mark == '%') {
    holds = number.whole16;
  } else if (mark == '&' && number.radix != 10) {
    holds = number.based <= 0x7FFF'FFFFu;
    number.wholeValue = number.based;  // the digits themselves, not a pattern
  } else if (mark == '&') {
    holds = number.whole32;
  } else if (mark == '@' && number.radix == 10) {
    holds = fitsCurrency(number.decimal);
  }
  if (!holds) number.error = NumberError::typeMismatch;
}

bool inInt16Range(double v) {
  return v >= std::numeric_limits<std::int16_t>::min() && v <= std::numeric_limits<std::int16_t>::max();
}

// The number in the requested kind, or the error that prevents it.
NumberError convert(const ReadNumber& number, NumberKind kind, double& value) {
  value = 0;
  if (number.error != NumberError::none) return number.error;
  if (kind == NumberKind::float32) {
    if (number.radix != 10) {
      value = static_cast<float>(number.wholeValue);
      return NumberError::none;
    }
    bool overflow;
    value = decimalValue<float>(number.decimal, overflow);
    return overflow ? NumberError::overflow : NumberError::none;
  }
  if (number.radix != 10 || number.whole16) {
    value = static_cast<double>(number.wholeValue);
  } else if (!decimalToInt16(number.decimal, value)) {
    return NumberError::overflow;
  }
  if (!inInt16Range(value)) {
    value = 0;
    return NumberError::overflow;
  }
  return NumberError::none;
}

}  // namespace

bool isLeadingBlank(char c) { return isBlank(static_cast<unsigned char>(c)); }

ParsedNumber textToNumber(std::string_view text, NumberKind kind) {
  Cursor in{reinterpret_cast<const unsigned char*>(text.data()), 0, text.size()};
  in.skip(isBlank);
  ReadNumber number;
  readRadixPrefix(in, number);
  // The reader sees at most 255 characters after the prefix, as though the
  // text ended there; next then stops there too.
  if (text.size() - in.pos > kWindow) in.end = in.pos + kWindow;
  if (number.radix == 10) {
    readDecimalNumber(in, number);
  } else {
    readBasedNumber(in, number);
  }
  readTypeMark(in, number);
  in.skip(isBlank);

  ParsedNumber result;
  result.next = in.pos;
  result.error = convert(number, kind, result.value);
  if (result.error != NumberError::none || result.value == 0) result.value = 0;  // never a negative zero
  return result;
}

}  // namespace balanzo
