/*
 * Checks the conversion of numbers to text and back. Tables of fixed cases cover each direction,
 * and expectRead compares the value, the error and the position where reading stopped. The
 * round-trip test then writes a large sample of floats, takes each text apart with parseWritten
 * and holds it against digits from an exact decimal expansion and a value from the standard
 * library. A last pass feeds random bytes to textToNumber and checks rules that must hold for any
 * input.
 */
#include "numbers/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "support/exact_decimal.h"

namespace balanzo {
namespace {

constexpr float kFloatMax = std::numeric_limits<float>::max();
constexpr float kFloatTrueMin = std::numeric_limits<float>::denorm_min();

// Makes a text readable in failure messages: bytes outside printable ASCII become "\x" and two hex
// digits, so a carriage return shows as \x0d.
std::string shown(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    // Plain char may be signed; without this cast a byte from 0x80 up could be negative and index
    // the digit string wrongly.
    const auto u = static_cast<unsigned char>(c);
    if (u < 32 || u > 126) {
      out += "\\x";
      out += "0123456789abcdef"[u >> 4];
      out += "0123456789abcdef"[u & 15];
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// --- numberToText ---------------------------------------------------------

struct WriteCase {
  float value;
  const char* text;
};

// Trailing zeros and a 0 before the point are dropped. The plain form is kept while the digits
// need no more than seven places on either side of the point: .0000012 uses seven decimals, but
// 0.00000015 would need eight and becomes 1.5E-07.
TEST(NumberToText, WritesFloatsWithAtMostSevenDigits) {
  const WriteCase cases[] = {
      {0.0f, "0"},
      {-0.0f, "0"},
      {1500.0f, "1500"},
      {-1.0f, "-1"},
      {0.5f, ".5"},
      {-0.5f, "-.5"},
      {0.05f, ".05"},
      {12.5f, "12.5"},
      {47.3f, "47.3"},
      {1.0f / 3.0f, ".3333333"},
      {2.0f / 3.0f, ".6666667"},
      {14.285714f, "14.28571"},
      {123.456789f, "123.4568"},
      {1000000.0f, "1000000"},
      {9999999.0f, "9999999"},
      {10000000.0f, "1E+07"},
      {-10000000.0f, "-1E+07"},
      {12345678.0f, "1.234568E+07"},
      {0.0000001f, ".0000001"},
      {0.0000012f, ".0000012"},
      {0.00000015f, "1.5E-07"},
      {0.00000001f, "1E-08"},
      {0.01234567f, "1.234567E-02"},
      {0.12345678f, ".1234568"},
      {kFloatMax, "3.402823E+38"},
      {kFloatTrueMin, "1.401298E-45"},
      // Halves of the seventh digit go away from zero.
      {1234567.5f, "1234568"},
      {-1234567.5f, "-1234568"},
      {1.0000001f, "1"},
      // Rounding that carries into a new leading digit.
      {0.009999999776482582f, ".01"},
      {9.999999974752427e-07f, ".000001"},
      {99999997952.0f, "1E+11"},
      // The form limits on both sides.
      {0.000000123f, "1.23E-07"},
      {1234567.0f, "1234567"},
      {123456.7f, "123456.7"},
      {0.1234567f, ".1234567"},
      {1e-10f, "1E-10"},
      {-3.5e-40f, "-3.499995E-40"},  // a denormal, held as -3.49999e-40
      {1.17549435e-38f, "1.175494E-38"},
  };
  for (const auto& c : cases) {
    // The bit pattern identifies the input even where default printing would not: 1.0000001f
    // prints as 1.
    EXPECT_EQ(numberToText(c.value), c.text) << "value " << bitCast<std::uint32_t>(c.value);
  }
}

// The explicit type selects the 16-bit overload. -32768 is the edge case, since its magnitude does
// not fit in 16 signed bits.
TEST(NumberToText, WritesInt16InPlainDecimal) {
  EXPECT_EQ(numberToText(std::int16_t{0}), "0");
  EXPECT_EQ(numberToText(std::int16_t{-1}), "-1");
  EXPECT_EQ(numberToText(std::int16_t{1}), "1");
  EXPECT_EQ(numberToText(std::int16_t{32767}), "32767");
  EXPECT_EQ(numberToText(std::int16_t{-32768}), "-32768");
}

// --- textToNumber ---------------------------------------------------------

constexpr std::size_t kEnd = std::string::npos;  // next is the end of the text

// `next` is the index of the first character not taken as part of the number, and blanks after a
// decimal number count as taken. Rows without an error leave the last member out.
struct ReadCase {
  std::string text;
  double value;
  std::size_t next;  // kEnd for the end of the text
  NumberError error = NumberError::none;
};

void expectRead(const ReadCase& c, NumberKind kind) {
  const ParsedNumber r = textToNumber(c.text, kind);
  const std::size_t next = c.next == kEnd ? c.text.size() : c.next;
  const char* kindName = kind == NumberKind::float32 ? "float32" : "int16";
  EXPECT_EQ(r.error, c.error) << shown(c.text) << " as " << kindName;
  EXPECT_EQ(r.value, c.value) << shown(c.text) << " as " << kindName;
  // -0.0 compares equal to 0, so the check above would let it pass; the sign bit has to be tested
  // separately.
  if (r.value == 0) {
    EXPECT_FALSE(std::signbit(r.value)) << shown(c.text) << " gave a negative zero as " << kindName;
  }
  EXPECT_EQ(r.next, next) << shown(c.text) << " as " << kindName;
}

// Rounds to float and widens again, giving the value a float32 read must return: f(0.1) is about
// 0.100000001, not the double 0.1.
double f(double v) { return static_cast<float>(v); }

// The ties near 2^24 show the rounding rule. 16777217 lies midway between 16777216 and 16777218
// and goes to the even one. A final 1 as the 19th digit lifts it above the tie and gives 16777218;
// one zero more makes that 1 the 20th digit, which is ignored, and the tie is back.
TEST(TextToNumber, ReadsDecimalNumbers) {
  const ReadCase cases[] = {
      {"", 0, kEnd},
      {"   ", 0, kEnd},
      {"  12.5  ", 12.5, kEnd},
      {"-.5", -0.5, kEnd},
      {"1 234", 1234, kEnd},
      {"1.5 E 3", 1500, kEnd},
      {"1500", 1500, kEnd},
      {"1.5d3", 1500, kEnd},
      {"1.5D+3", 1500, kEnd},
      {"- 1.5 e 3", -1500, kEnd},
      {"5E", 5, kEnd},
      {"5E+", 5, kEnd},
      {"5e2", 500, kEnd},
      {".", 0, kEnd},
      {"-", 0, kEnd},
      {"+", 0, kEnd},
      {"E", 0, kEnd},
      {"E5", 0, kEnd},
      {"-0", 0, kEnd},
      {"0.1", f(0.1), kEnd},
      {"123.456789", f(123.456789), kEnd},
      {"12abc", 12, 2},
      {"12,5", 12, 2},
      {"1.2.3", f(1.2), 3},
      {"5-3", 5, 1},
      {"5x", 5, 1},
      {"1 5", 15, kEnd},
      {"- 5", -5, kEnd},
      {"5.", 5, kEnd},
      // A second point before any digit is taken and the number is 0.
      {"..", 0, kEnd},
      {"..5", 0, 2},
      {"-..5", 0, 3},
      // Inside a decimal number a carriage return is a blank too; before
      // the number only space, tab and line feed are.
      {"1\r2", 12, kEnd},
      {"12\n5", 125, kEnd},
      {"\t\n 7 \r", 7, kEnd},
      {"1\t2 . 5", 12.5, kEnd},
      {"7 \r x", 7, 4},
      {"+-5", 0, 1},
      {"5E+-1", 5, 3},
      {"1E-50", 0, kEnd},
      {"-1E-50", 0, kEnd},
      {"0E99999", 0, kEnd},
      {"-0E999999999999999", 0, kEnd},
      {"1E-999999999999", 0, kEnd},
      {"1.401298E-45", kFloatTrueMin, kEnd},
      {"3.4028235E38", kFloatMax, kEnd},
      // Nearest float32, ties to even.
      {"16777217", 16777216, kEnd},
      {"16777219", 16777220, kEnd},
      {"-16777217", -16777216, kEnd},
      {"16777217.00000000001", 16777218, kEnd},
      // Only 19 significant digits count; later ones are zeros that still
      // move the point, and leading zeros do not count.
      {"16777217.000000000001", 16777216, kEnd},
      {"000000000000000000000016777217.000000000001", 16777216, kEnd},
      {"1677721700000000000000001E-17", 16777216, kEnd},
      {"1677721700000000000000001.1E-17", 16777216, kEnd},
      {"." + std::string(40, '0') + "16777217000000000001E48", 16777216, kEnd},
      // Rounded once, from the decimal: its nearest double is the tie
      // between two floats, which would round away from the nearer one.
      {"7.038531E-26", bitCast<float>(0x15ae43fdu), kEnd},
      {"1.90711909532547", bitCast<float>(0x3ff41c7bu), kEnd},
      {"-190711909532547E-14", -bitCast<float>(0x3ff41c7bu), kEnd},
      {"0." + std::string(63, '0') + "1E64", 1, kEnd},
      {"-0." + std::string(63, '0') + "1E+6 4", -1, kEnd},
  };
  for (const auto& c : cases) expectRead(c, NumberKind::float32);
}

// The limit applies after rounding to float: 3.4028235E38 still reads as the largest float,
// 3.4028236E38 does not. The value is then 0, but `next` still points past the number, as the row
// ending in "x" shows.
TEST(TextToNumber, ReportsOverflowBeyondTheRange) {
  const ReadCase cases[] = {
      {"1E39", 0, kEnd, NumberError::overflow},
      {"1E400", 0, kEnd, NumberError::overflow},
      {"-1E400", 0, kEnd, NumberError::overflow},
      {"3.4028236E38", 0, kEnd, NumberError::overflow},
      {"1.7976931348623157E308", 0, kEnd, NumberError::overflow},
      {"1E999999999999", 0, kEnd, NumberError::overflow},
      {"1E999999999999 x", 0, 15, NumberError::overflow},
      {"&H-1", 0, kEnd, NumberError::overflow},
  };
  for (const auto& c : cases) expectRead(c, NumberKind::float32);
}

// Up to 16 bits the digits are taken as a signed 16-bit number, so &HFFFF is -1; above that as a
// signed 32-bit one, so &H10000 is 65536 and &HFFFFFFFF is -1. More than 32 bits overflow, though
// leading zeros do not count. Without a letter after "&" the digits are octal, which is why &18
// stops at the 8.
TEST(TextToNumber, ReadsHexadecimalAndOctal) {
  const ReadCase cases[] = {
      {"&H1F", 31, kEnd},
      {"&h1f", 31, kEnd},
      {"&O17", 15, kEnd},
      {"&o17", 15, kEnd},
      {"&17", 15, kEnd},
      {"&18", 1, 2},
      {"&HFFFF", -1, kEnd},
      {"&H8000", -32768, kEnd},
      {"&H7FFF", 32767, kEnd},
      {"&H10000", 65536, kEnd},
      {"&HFFFFFFFF", -1, kEnd},
      {"&H80000000", -2147483648.0, kEnd},
      {"&H000000000000001", 1, kEnd},
      {"&O37777777777", -1, kEnd},
      {"&H+1F", 31, kEnd},
      {"&H-0", 0, kEnd},
      {"&H", 0, kEnd},
      {"&", 0, kEnd},
      {"&H 1F", 0, 3},
      {"&H1F\r", 31, 4},
      {"&H1FG", 31, 4},
      {"  &H1F  ", 31, kEnd},
      {"&H-", 0, kEnd, NumberError::overflow},
      {"&O+", 0, kEnd, NumberError::overflow},
      {"&H-1F", 0, kEnd, NumberError::overflow},
      {"&H100000000", 0, kEnd, NumberError::overflow},
      {"&O40000000000", 0, kEnd, NumberError::overflow},
  };
  for (const auto& c : cases) expectRead(c, NumberKind::float32);
}

// A mark can change the value: &HFFFF alone is -1, but "&" asks for 32 bits and gives 65535. A
// single mark is taken, so "12%%" stops at the second. A blank may stand before the mark of a
// decimal number, but after hex digits it leaves the mark unread.
TEST(TextToNumber, AcceptsTypeMarksWhoseConditionHolds) {
  const ReadCase cases[] = {
      {"12!", 12, kEnd},
      {"12#", 12, kEnd},
      {"12%", 12, kEnd},
      {"70!", 70, kEnd},
      {"12 !", 12, kEnd},
      {"12!x", 12, 3},
      {"12%%", 12, 3},
      {"12! ", 12, kEnd},
      {"%", 0, kEnd},
      {"-32768%", -32768, kEnd},
      {"40000&", 40000, kEnd},
      {"-2147483648&", -2147483648.0, kEnd},
      {"12.5!", 12.5, kEnd},
      {"1.2345@", f(1.2345), kEnd},
      {"922337203685477@", f(922337203685477.0), kEnd},
      {"&HFFFF%", -1, kEnd},
      {"&HFFFF&", 65535, kEnd},
      {"&H7FFFFFFF&", f(2147483647.0), kEnd},
      {"&H1F !", 31, 5},
  };
  for (const auto& c : cases) expectRead(c, NumberKind::float32);
}

// "%" and "&" look at how the number is written as well as its range: 12.0 and 1E1 are whole but
// refused for their point or exponent. "@" allows four decimals, so 1.23456 has one too many.
TEST(TextToNumber, RefusesTypeMarksWhoseConditionFails) {
  const std::string texts[] = {"12.5%", "12.0%", "1E1%",   "40000%",     "-32769%",  "12.5&",
                               "1E2&",  "2147483648&", "1.23456@", "1E2@", "922337203685478@", "&H10000%",
                               "&H80000000&", "1E39%"};
  for (const auto& text : texts) {
    // A refused number still counts as read, mark included, with the value 0.
    expectRead({text, 0, kEnd, NumberError::typeMismatch}, NumberKind::float32);
  }
  // A number beyond the double range fails before its mark is looked at.
  expectRead({"1E400%", 0, kEnd, NumberError::overflow}, NumberKind::float32);
}

// Rounding works from the decimal digits, not from a double: 2.50000000000000001 would become
// exactly 2.5 as a double and go to 2, yet must give 3. The range is checked after rounding, so
// -32768.5 goes to the even -32768 and fits, while 32767.5 becomes 32768 and overflows. A failed
// mark is reported ahead of the 16-bit range, as 40000% shows.
TEST(TextToNumber, ReadsInt16RoundingHalvesToEven) {
  const ReadCase cases[] = {
      {"-1", -1, kEnd},
      {"1", 1, kEnd},
      {"1.5", 2, kEnd},
      {"0.5", 0, kEnd},
      {"-0.5", 0, kEnd},
      {"2.5", 2, kEnd},
      {"3.5", 4, kEnd},
      {"-2.5", -2, kEnd},
      {"2.5000001", 3, kEnd},
      {"2.50000000000000001", 3, kEnd},
      {"2.5000000000000000001", 2, kEnd},
      {"-3.49999999999999999", -3, kEnd},
      {"1E3", 1000, kEnd},
      {"32767", 32767, kEnd},
      {"-32768", -32768, kEnd},
      {"32767.4", 32767, kEnd},
      {"-32768.5", -32768, kEnd},
      {"abc", 0, 0},
      {"", 0, kEnd},
      {"&HFFFF", -1, kEnd},
      {"&H8000", -32768, kEnd},
      {"&H7FFF&", 32767, kEnd},
      {"32768", 0, kEnd, NumberError::overflow},
      {"-32769", 0, kEnd, NumberError::overflow},
      {"32767.5", 0, kEnd, NumberError::overflow},
      {"1E10", 0, kEnd, NumberError::overflow},
      {"1E400", 0, kEnd, NumberError::overflow},
      {"&H10000", 0, kEnd, NumberError::overflow},
      {"&HFFFF&", 0, kEnd, NumberError::overflow},
      {"40000%", 0, kEnd, NumberError::typeMismatch},
  };
  for (const auto& c : cases) expectRead(c, NumberKind::int16);
}

TEST(TextToNumber, ReadsAtMost255CharactersAfterThePrefix) {
  const std::string zeros(254, '0');
  // The 254 zeros and the 1 fill the window of 255, so the 2 stays unread. Leading blanks and "&H"
  // lie outside the window, which moves the stop to 257 in the next two rows.
  expectRead({zeros + "12", 1, 255}, NumberKind::float32);
  expectRead({"  " + zeros + "12", 1, 257}, NumberKind::float32);
  expectRead({"&H" + zeros + "1F", 1, 257}, NumberKind::float32);
  expectRead({zeros + "1", 1, kEnd}, NumberKind::float32);
  // Blanks inside the number use up the window too.
  expectRead({"1" + std::string(254, ' ') + "2", 1, 255}, NumberKind::float32);
  // A type mark as the 256th character is outside the number.
  expectRead({zeros + "1%", 1, 255}, NumberKind::float32);
  // A long exponent runs to the window's end and stays harmless.
  expectRead({"1E" + std::string(400, '9'), 0, 255, NumberError::overflow}, NumberKind::float32);
  // The window closes among the zeros, so the 1 is not reached and the value is 0.
  expectRead({"." + std::string(300, '0') + "1", 0, 255}, NumberKind::float32);
}

// --- Writing and reading back ----------------------------------------------

using testing::roundHalfUp;
using Exact = testing::ExactDigits;
using testing::exactDigits;

// The text a float should become, as digits and the power of the first.
Exact expectedWritten(float v) {
  // The sign is dropped here because the caller compares it separately.
  Exact x = exactDigits(std::fabs(static_cast<double>(v)));
  // Rounding in two steps is not the same as going straight to seven digits: a 4 in eighth place
  // followed by enough nines becomes a 5 in the first step and then rounds up in the second. What
  // each call returns is added to the power, to account for a carry.
  x.power += roundHalfUp(x.digits, 16);
  x.power += roundHalfUp(x.digits, 7);
  return x;
}

// Splits a written text into sign, significant digits and the power of the
// first digit; also checks the grammar of both forms.
bool parseWritten(const std::string& text, bool& negative, Exact& out, bool& exponentForm) {
  std::size_t i = 0;
  negative = !text.empty() && text[0] == '-';
  if (negative) ++i;
  std::string mantissa;
  // Counts the digits before the point; -1 means that no point has been seen yet.
  int pointAt = -1;
  bool sawPoint = false;
  for (; i < text.size() && text[i] != 'E'; ++i) {
    if (text[i] == '.') {
      if (sawPoint) return false;
      sawPoint = true;
      pointAt = static_cast<int>(mantissa.size());
    } else if (text[i] >= '0' && text[i] <= '9') {
      mantissa += text[i];
    } else {
      return false;
    }
  }
  // Without a point, the number ends where its digits end.
  if (pointAt < 0) pointAt = static_cast<int>(mantissa.size());
  exponentForm = i < text.size();
  int exponent = 0;
  if (exponentForm) {
    // The exponent part is exactly "E", a sign and two digits.
    if (text.size() - i != 4 || (text[i + 1] != '+' && text[i + 1] != '-')) return false;
    // The mantissa has one digit before the point, and a point just when more digits follow: 1E+07
    // and 1.5E-07 pass, 15E-08 does not.
    if (sawPoint != (mantissa.size() > 1) || pointAt != 1) return false;
    exponent = (text[i + 2] - '0') * 10 + (text[i + 3] - '0');
    if (text[i + 1] == '-') exponent = -exponent;
  }
  const auto first = mantissa.find_first_not_of('0');
  // A text of zeros alone has no first significant digit; the caller handles the value 0 before it
  // gets here.
  if (first == std::string::npos) return false;
  // Zeros may lead only right after a starting point: .05 passes, 0.5 and 05 do not.
  if (first > 0 && pointAt != 0) return false;  // a leading zero before the point
  const auto last = mantissa.find_last_not_of('0');
  if (pointAt < static_cast<int>(mantissa.size()) && last + 1 != mantissa.size()) return false;  // trailing zero after the point
  out.digits = mantissa.substr(first, last - first + 1);
  // For 1500 this is 0 + 4 - 0 - 1 = 3, for .05 it is 0 + 0 - 1 - 1 = -2, and for 1.5E-07 it is -7
  // + 1 - 0 - 1 = -7.
  out.power = exponent + pointAt - static_cast<int>(first) - 1;
  return true;
}

// The float nearest the written decimal, through the standard library.
float nearestFloat(const std::string& written) {
  // Puts a 0 in front of a leading point, so -.5 is parsed as -0.5. The text must not be empty,
  // which parseWritten has already ruled out for the caller.
  std::string plain;
  std::size_t i = 0;
  if (written[0] == '-') {
    plain += '-';
    i = 1;
  }
  if (written[i] == '.') plain += '0';
  plain += written.substr(i);
  float v = 0;
  const auto r = fromDecimalChars(plain.data(), plain.data() + plain.size(), v);
  EXPECT_EQ(r.ec, std::errc()) << plain;
  EXPECT_EQ(r.ptr, plain.data() + plain.size()) << plain;
  return v;
}

std::vector<float> roundTripSample() {
  std::vector<float> sample;
  // A fixed seed keeps the sample the same from run to run with the same library.
  std::mt19937_64 random(20240611);
  auto add = [&](float v) {
    // Random bit patterns include infinities and NaN, which have no decimal text to compare.
    if (std::isfinite(v)) sample.push_back(v);
  };
  // For a positive value the neighbours lie one step below and one above, so both sides of a
  // rounding or form limit get tested.
  auto addAround = [&](float v) {
    add(v);
    add(std::nextafter(v, 0.0f));
    add(std::nextafter(v, kFloatMax));
  };
  // Every class of finite value: zeros, denormals, the normal limits.
  for (const float v : {0.0f, -0.0f, kFloatTrueMin, std::numeric_limits<float>::min(), kFloatMax, 1.0f}) {
    addAround(v);
    addAround(-v);
  }
  for (int p = -45; p <= 38; ++p) {
    float v = 0;
    const std::string text = "1e" + std::to_string(p);
    fromDecimalChars(text.data(), text.data() + text.size(), v);
    addAround(v);
  }
  // Covers every power of two a float can hold, from the smallest denormal up; the spacing between
  // floats changes at these values in the normal range.
  for (int p = -149; p <= 127; ++p) addAround(std::ldexp(1.0f, p));
  // Arbitrary bit patterns.
  for (int i = 0; i < 100'000; ++i) {
    add(bitCast<float>(static_cast<std::uint32_t>(random())));
  }
  // Denormals.
  for (int i = 0; i < 10'000; ++i) {
    // The mask clears the eight exponent bits and keeps sign and mantissa, which leaves a denormal
    // or a zero.
    add(bitCast<float>(static_cast<std::uint32_t>(random() & 0x807F'FFFFu)));
  }
  // Values whose eighth digit is a 5: the floats nearest d.dddddd5E±x.
  std::uniform_int_distribution<int> power(-44, 38);
  std::uniform_int_distribution<int> digits(1'000'000, 9'999'999);
  for (int i = 0; i < 30'000; ++i) {
    // Seven digits and a 5 form an eight-digit integer, so 7 is taken off the exponent: 1234567
    // with power 3 gives 12345675e-4, which is 1.2345675e3.
    const std::string text = std::to_string(digits(random)) + "5e" + std::to_string(power(random) - 7);
    float v = 0;
    fromDecimalChars(text.data(), text.data() + text.size(), v);
    addAround(random() & 1 ? v : -v);
  }
  return sample;
}

TEST(NumberTextRoundTrip, WrittenTextReadsBackAsTheNearestFloat) {
  const std::vector<float> sample = roundTripSample();
  // Guards against a sampler that loses values and lets the test pass on too few.
  ASSERT_GT(sample.size(), 190'000u);
  int failures = 0;
  for (const float v : sample) {
    const std::string text = numberToText(v);
    const auto bits = bitCast<std::uint32_t>(v);
    // Zero has no significant digits and parseWritten would reject it, so both signs of zero are
    // settled here.
    if (v == 0) {
      EXPECT_EQ(text, "0");
      continue;
    }
    bool negative = false;
    bool exponentForm = false;
    Exact written;
    if (!parseWritten(text, negative, written, exponentForm)) {
      ADD_FAILURE() << "malformed " << text << " for bits " << bits;
      if (++failures > 10) break;
      continue;
    }
    const Exact expected = expectedWritten(v);
    const int n = static_cast<int>(written.digits.size());
    // k is the power of the last digit. Plain form needs it to be at least -7, meaning seven
    // decimals, and at most seven integer digits. For 1.5E-07, n = 2 and k = -8, so the exponent
    // form is right; for .0000012, k = -7 and it stays plain.
    const int k = written.power - n + 1;
    const bool wantPlain = k >= -7 && n + k <= 7;
    const ParsedNumber back = textToNumber(text, NumberKind::float32);
    // The value read back is held against the float nearest the text, not against v, because seven
    // digits cannot name every float: 1.0000001f is written as "1" and reads back as 1.
    const bool ok = negative == std::signbit(v) && written.digits == expected.digits &&
                    written.power == expected.power && n <= 7 && exponentForm != wantPlain &&
                    back.error == NumberError::none && back.next == text.size() &&
                    back.value == static_cast<double>(nearestFloat(text));
    if (!ok) {
      ADD_FAILURE() << "bits " << bits << " wrote " << text << ", expected digits " << expected.digits << " power "
                    << expected.power << ", read back " << back.value;
      // Stops after the eleventh failure so that a broad fault does not flood the log.
      if (++failures > 10) break;
    }
  }
}

// --- Arbitrary bytes ------------------------------------------------------

TEST(TextToNumber, KeepsItsInvariantsOnArbitraryBytes) {
  std::mt19937_64 random(7);
  // Characters that mean something in a number, plus a few that end one, so that random texts
  // often get past the first character.
  const char alphabet[] = "0123456789+-.eEdDhHoO&%!#@ \t\r\nx,";
  std::string text;
  for (int i = 0; i < 50'000; ++i) {
    text.resize(random() % 24);
    for (char& c : text) {
      // About one byte in four is arbitrary, null and high bytes included; the - 1 keeps the
      // terminating null out of the other picks.
      c = random() % 4 == 0 ? static_cast<char>(random()) : alphabet[random() % (sizeof alphabet - 1)];
    }
    for (const NumberKind kind : {NumberKind::float32, NumberKind::int16}) {
      const ParsedNumber r = textToNumber(text, kind);
      ASSERT_LE(r.next, text.size()) << shown(text);
      ASSERT_TRUE(std::isfinite(r.value)) << shown(text);
      if (r.error != NumberError::none) {
        ASSERT_EQ(r.value, 0) << shown(text);
      }
      if (kind == NumberKind::float32) {
        // A float32 result must survive a trip through float unchanged, which shows that it was
        // really rounded to that type.
        ASSERT_EQ(static_cast<double>(static_cast<float>(r.value)), r.value) << shown(text);
      } else {
        ASSERT_EQ(std::trunc(r.value), r.value) << shown(text);
        ASSERT_GE(r.value, -32768) << shown(text);
        ASSERT_LE(r.value, 32767) << shown(text);
      }
    }
  }
}

// `none` has an empty message, not a word for success.
TEST(ErrorMessage, NamesEachError) {
  EXPECT_EQ(errorMessage(NumberError::overflow), "Overflow");
  EXPECT_EQ(errorMessage(NumberError::typeMismatch), "Type mismatch");
  EXPECT_EQ(errorMessage(NumberError::none), "");
}

}  // namespace
}  // namespace balanzo
