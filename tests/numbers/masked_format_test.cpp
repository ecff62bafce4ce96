/*
 * Pins down how one float is laid into a field of "#" places and how a whole mask is filled from a
 * list of values. Tables of worked results run formatField and formatMasked through parameterized
 * suites, so a new case is one more row. A separate rounder working on decimal digits,
 * exactlyRounded, then checks formatField over a large generated set of floats. Unusable fields,
 * non-finite values and masks without a field must throw IllegalFunctionCall.
 */
#include "numbers/masked_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iomanip>
#include <limits>
#include <string>
#include <vector>

#include "numbers/float_charconv.h"

namespace balanzo {
namespace {

constexpr MaskField kWhole{3, false, 0};   // "###"
// The point takes a character of its own, so this field is 3 + 1 + 1 = 5 wide and 0 shows as two
// blanks and "0.0".
constexpr MaskField kTenths{3, true, 1};   // "###.#"

struct FieldCase {
  float value;
  MaskField field;
  const char* expected;
};

// GoogleTest finds this printer by argument-dependent lookup, so it must stay in the namespace of
// FieldCase. Nine significant digits tell any two floats apart: 0.45f prints as 0.449999988, which
// shows why it rounds down.
void PrintTo(const FieldCase& c, std::ostream* os) {
  *os << std::setprecision(9) << c.value << " in {" << c.field.integerPlaces << (c.field.hasPoint ? ", point, " : ", ")
      << c.field.decimalPlaces << "} -> \"" << c.expected << '"';
}

class FormatFieldTest : public testing::TestWithParam<FieldCase> {};

TEST_P(FormatFieldTest, LaysValueIntoField) {
  const FieldCase& c = GetParam();
  EXPECT_EQ(formatField(c.value, c.field), c.expected);
}

constexpr float kMax = std::numeric_limits<float>::max();

// Negative zero loses its sign, unlike a small negative value that merely rounds to zero.
INSTANTIATE_TEST_SUITE_P(
    Zero, FormatFieldTest,
    testing::Values(FieldCase{0.0f, kWhole, "  0"}, FieldCase{-0.0f, kWhole, "  0"},
                    FieldCase{0.0f, kTenths, "  0.0"}, FieldCase{-0.0f, kTenths, "  0.0"}));

// Ties go away from zero; everything else rounds by the stored value's digits.
INSTANTIATE_TEST_SUITE_P(
    Rounding, FormatFieldTest,
    testing::Values(FieldCase{312.5f, kWhole, "313"}, FieldCase{312.5f, kTenths, "312.5"},
                    FieldCase{2.5f, kWhole, "  3"}, FieldCase{-2.5f, kWhole, " -3"},
                    FieldCase{0.5f, kWhole, "  1"}, FieldCase{0.25f, kWhole, "  0"},
                    FieldCase{0.25f, kTenths, "  0.3"}, FieldCase{-0.25f, kTenths, " -0.3"},
                    FieldCase{0.05f, kTenths, "  0.1"}, FieldCase{0.04f, kTenths, "  0.0"},
                    FieldCase{0.96f, kTenths, "  1.0"}, FieldCase{9.96f, kTenths, " 10.0"},
                    FieldCase{0.45f, kTenths, "  0.4"}, FieldCase{1.45f, kTenths, "  1.5"},
                    FieldCase{45.35f, kTenths, " 45.3"}, FieldCase{4.95f, kTenths, "  4.9"},
                    FieldCase{2.675f, kTenths, "  2.7"}, FieldCase{22.5f, kTenths, " 22.5"},
                    FieldCase{0.5f, kTenths, "  0.5"}, FieldCase{-0.5f, kTenths, " -0.5"}));

// A negative value keeps its sign even when it rounds to zero.
INSTANTIATE_TEST_SUITE_P(
    SmallNegatives, FormatFieldTest,
    testing::Values(FieldCase{-0.3f, kWhole, " -0"}, FieldCase{-0.4f, kWhole, " -0"},
                    FieldCase{-0.04f, kTenths, " -0.0"}, FieldCase{-0.06f, kTenths, " -0.1"},
                    FieldCase{-1e-30f, kTenths, " -0.0"}));

// Whether a value fits is judged after rounding: 999.4 becomes 999 and fills three places, while
// 999.5 becomes 1000 and is written in full behind a "%". A minus sign uses up one integer place,
// so -99 fits and -100 does not.
INSTANTIATE_TEST_SUITE_P(
    FitsOrOverflows, FormatFieldTest,
    testing::Values(FieldCase{999.4f, kWhole, "999"}, FieldCase{999.5f, kWhole, "%1000"},
                    FieldCase{99.96f, kTenths, "100.0"}, FieldCase{999.96f, kTenths, "%1000.0"},
                    FieldCase{-99.4f, kWhole, "-99"}, FieldCase{-99.5f, kWhole, "%-100"},
                    FieldCase{-45.3f, kTenths, "-45.3"}, FieldCase{-312.5f, kWhole, "%-313"},
                    FieldCase{-312.5f, kTenths, "%-312.5"}, FieldCase{1200.0f, kWhole, "%1200"},
                    FieldCase{-100.0f, kWhole, "%-100"}, FieldCase{-999999.0f, kWhole, "%-999999"},
                    FieldCase{9999999.0f, kWhole, "%9999999"}, FieldCase{9999999.0f, kTenths, "%9999999.0"},
                    FieldCase{-999999.0f, kTenths, "%-999999.0"}));

// An overflowing number changes to exponent form once sign and integer digits need more than seven
// characters: 9999999 stays plain, -1000000 does not. One integer place goes to the sign or a
// blank and the rest to mantissa digits, so 12345678 in "###" gives 12E+06. Rounding can carry
// into the exponent: 99.5E+06 without decimals would be 100E+06 and becomes 10E+07.
INSTANTIATE_TEST_SUITE_P(
    Exponential, FormatFieldTest,
    testing::Values(FieldCase{-1000000.0f, kWhole, "%-10E+05"}, FieldCase{10000000.0f, kWhole, "% 10E+06"},
                    FieldCase{10000000.0f, kTenths, "% 10.0E+06"}, FieldCase{12345678.0f, kWhole, "% 12E+06"},
                    FieldCase{12345678.0f, kTenths, "% 12.3E+06"}, FieldCase{-1234567.0f, kWhole, "%-12E+05"},
                    FieldCase{-1234567.5f, kWhole, "%-12E+05"}, FieldCase{99500000.0f, kWhole, "% 10E+07"},
                    FieldCase{99500000.0f, kTenths, "% 99.5E+06"}, FieldCase{kMax, kWhole, "% 34E+37"},
                    FieldCase{-kMax, kWhole, "%-34E+37"}, FieldCase{kMax, kTenths, "% 34.0E+37"},
                    // Fields with fewer than two integer places keep one mantissa digit.
                    FieldCase{1e7f, MaskField{1, false, 0}, "%1E+07"},
                    FieldCase{-12345678.0f, MaskField{0, true, 2}, "%-1.23E+07"}));

// With no integer place, a value below one is written without a leading 0 and still fits.
INSTANTIATE_TEST_SUITE_P(
    OtherShapes, FormatFieldTest,
    testing::Values(FieldCase{0.25f, MaskField{0, true, 2}, ".25"},      // ".##"
                    FieldCase{0.999f, MaskField{0, true, 2}, "%1.00"},   // no room for the 1
                    FieldCase{-0.25f, MaskField{0, true, 2}, "%-.25"},   // no room for the sign
                    FieldCase{7.6f, MaskField{1, true, 0}, "8."},        // "#."
                    FieldCase{0.2f, MaskField{1, false, 0}, "0"},        // "#"
                    FieldCase{5.0f, MaskField{2, false, 0}, " 5"},       // "##"
                    FieldCase{1.0f, MaskField{1, true, 4}, "1.0000"},
                    // 24 places: the digits past the 16th significant one are zeros.
                    FieldCase{1e20f, MaskField{24, false, 0}, "   100000002004087700000"},
                    FieldCase{0.1f, MaskField{1, true, 22}, "0.1000000014901161000000"}));

// A field is at most 24 characters wide with its point counted: 20 + 1 + 4 = 25 is refused, 0 + 1
// + 23 = 24 is accepted. The largest int as a place count makes a plain sum of the parts overflow,
// so the width check has to hold up against that too.
TEST(FormatField, RejectsFieldsNoMaskCanHold) {
  for (const MaskField& field : {MaskField{25, false, 0}, MaskField{20, true, 4}, MaskField{0, false, 0},
                                 MaskField{3, false, 1}, MaskField{-1, true, 2}, MaskField{3, true, -1},
                                 MaskField{std::numeric_limits<int>::max(), true, 1}}) {
    EXPECT_THROW(formatField(1.0f, field), IllegalFunctionCall) << field.integerPlaces << ' ' << field.decimalPlaces;
  }
  EXPECT_NO_THROW(formatField(1.0f, MaskField{24, false, 0}));
  EXPECT_NO_THROW(formatField(1.0f, MaskField{0, true, 23}));
}

TEST(FormatField, RejectsNonFiniteValues) {
  EXPECT_THROW(formatField(std::numeric_limits<float>::infinity(), kWhole), IllegalFunctionCall);
  EXPECT_THROW(formatField(-std::numeric_limits<float>::infinity(), kTenths), IllegalFunctionCall);
  EXPECT_THROW(formatField(std::numeric_limits<float>::quiet_NaN(), kTenths), IllegalFunctionCall);
}

// Rounds the exact decimal form of `value` half away from zero to
// `decimals` places and writes it as the field shows it, spaces left out.
std::string exactlyRounded(float value, int decimals) {
  // The exact digits (61 significant digits hold every value tested here
  // exactly; value is not 0), placed with 60 places after the point.
  char buffer[128];
  // The sign is left out here and put back from `value` at the end. The written characters have no
  // terminating null, so the returned end pointer bounds the string.
  const auto end = toScientificChars(buffer, buffer + sizeof buffer, std::fabs(static_cast<double>(value)), 60).ptr;
  const std::string scientific(buffer, end);
  const std::size_t e = scientific.find('e');
  // Drops the point after the first digit: 3.125e+02 leaves the digits 3125 and the power 2.
  const std::string significant = scientific.substr(0, 1) + scientific.substr(2, e - 2);
  const int power = std::stoi(scientific.substr(e + 1));
  std::string text;
  if (power < 0) {
    // A power of -2 needs one zero between the point and the first digit, as in 0.04.
    text = "0." + std::string(static_cast<std::size_t>(-power - 1), '0') + significant;
  } else {
    const auto integerDigits = static_cast<std::size_t>(power) + 1;
    text = significant.substr(0, integerDigits) + "." + significant.substr(integerDigits);
  }
  // Brings every text to 60 decimals, by padding or by cutting. Cutting loses only zeros, because
  // the finest step among the generated values is 2^-43, which ends at the 43rd decimal.
  text.resize(text.find('.') + 61, '0');
  const std::size_t point = text.find('.');
  // The first dropped digit decides alone: a 5 there means at least half, whatever follows, and
  // halves go away from zero.
  const bool up = text[point + 1 + static_cast<std::size_t>(decimals)] >= '5';
  // Integer and kept decimal digits are joined so that a carry can cross the point. For 9.96 to
  // one place, "99" turns into "00", gains a leading 1 and is split again as 10.0.
  std::string digits = text.substr(0, point) + text.substr(point + 1, static_cast<std::size_t>(decimals));
  if (up) {
    std::size_t i = digits.size();
    while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
    if (i == 0) digits.insert(digits.begin(), '1');
    else ++digits[i - 1];
  }
  // The split counts from the right, since a carry may have added a digit on the left.
  std::string integer = digits.substr(0, digits.size() - static_cast<std::size_t>(decimals));
  // For all zeros the search gives npos; the minimum turns that into erasing the whole string, and
  // a single "0" is put in its place below.
  integer.erase(0, std::min(integer.find_first_not_of('0'), integer.size()));
  std::string result = (value < 0.0f ? "-" : "") + (integer.empty() ? std::string("0") : integer);
  if (decimals > 0) result += "." + digits.substr(digits.size() - static_cast<std::size_t>(decimals));
  return result;
}

// Every float that fits is rounded as its exact stored value would be.
TEST(FormatField, AgreesWithExactRoundingOfStoredValue) {
  std::uint32_t state = 12345;
  std::vector<float> values;
  for (int i = 0; i < 200000; ++i) {
    // The fixed seed and unsigned wraparound give the same values on every run.
    state = state * 1664525u + 1013904223u;
    // Exponents 2^-20 to 2^19, any mantissa, either sign.
    const std::uint32_t exponent = 127u - 20u + (state >> 8) % 40u;
    // The sign is the top bit of the state, and the shift by 9 leaves 23 bits for the mantissa.
    const std::uint32_t bits = (state & 0x80000000u) | (exponent << 23) | ((state * 2654435761u) >> 9);
    float v;
    std::memcpy(&v, &bits, sizeof v);
    values.push_back(v);
  }
  // Eighths are exact in binary, so 0.5, 0.25 and 0.125 are true ties at zero, one and two places.
  for (int k = -4000; k <= 4000; ++k) values.push_back(static_cast<float>(k) / 8.0f);  // exact ties
  // Multiples of 0.05 mostly lie just beside a tie, where the stored value decides the direction.
  for (int k = -2000; k <= 2000; ++k) values.push_back(static_cast<float>(k) * 0.05f);

  int failures = 0;
  for (const float v : values) {
    for (const int decimals : {0, 1, 2}) {
      // Every magnitude here is below 2^20 = 1048576, so at most seven digits and a minus sign fit
      // the eight places and no "%" appears.
      std::string shown = formatField(v, MaskField{8, decimals > 0, decimals});
      shown.erase(0, shown.find_first_not_of(' '));
      // The count goes up on each mismatch but only the first ten are printed; the total is
      // checked after the loop.
      if (shown != exactlyRounded(v, decimals) && ++failures <= 10) {
        ADD_FAILURE() << v << " with " << decimals << " decimals: " << shown << " vs " << exactlyRounded(v, decimals);
      }
    }
  }
  EXPECT_EQ(failures, 0);
}

struct MaskCase {
  const char* mask;
  std::vector<float> values;
  const char* expected;
};

class FormatMaskedTest : public testing::TestWithParam<MaskCase> {};

TEST_P(FormatMaskedTest, FillsMask) {
  const MaskCase& c = GetParam();
  EXPECT_EQ(formatMasked(c.mask, c.values), c.expected);
}

// Holds six fields. The "%" after a field is plain text of the mask, unlike the "%" that overflow
// puts in front of a number.
constexpr const char* kCornerRow = " ###.#% - ### lbs             ###.#% - ### lbs               ### lbs -###.#%";
constexpr const char* kTotalRow = "   LEFT SIDE               TOTAL WEIGHT = ### lbs              RIGHT SIDE";
constexpr const char* kSideRow = " ###.#% - ### lbs      CROSS WEIGHT =###.#% - ### lbs        ### lbs -###.#%";

// Fields that fit keep the columns aligned; one that overflows pushes the rest of its row right,
// as %1200 does by two characters.
INSTANTIATE_TEST_SUITE_P(
    TableRows, FormatMaskedTest,
    testing::Values(
        MaskCase{kCornerRow, {22.5f, 270, 48, 576, 306, 25.5f},
                 "  22.5% - 270 lbs              48.0% - 576 lbs               306 lbs - 25.5%"},
        MaskCase{kTotalRow, {1200}, "   LEFT SIDE               TOTAL WEIGHT = %1200 lbs              RIGHT SIDE"},
        MaskCase{kSideRow, {48, 576, 51, 612, 624, 52},
                 "  48.0% - 576 lbs      CROSS WEIGHT = 51.0% - 612 lbs        624 lbs - 52.0%"},
        MaskCase{kCornerRow, {25.5f, 306, 52, 624, 318, 26.5f},
                 "  25.5% - 306 lbs              52.0% - 624 lbs               318 lbs - 26.5%"},
        MaskCase{kCornerRow, {-6.2f, -0.4f, 100, 99.5f, -12.5f, 0},
                 "  -6.2% -  -0 lbs             100.0% - 100 lbs               -13 lbs -  0.0%"},
        MaskCase{kSideRow, {0, 0, 0, 0, 0, 0},
                 "   0.0% -   0 lbs      CROSS WEIGHT =  0.0% -   0 lbs          0 lbs -  0.0%"},
        MaskCase{kCornerRow, {23.1f, 82, 48.5f, 172, 90, -7.5f},
                 "  23.1% -  82 lbs              48.5% - 172 lbs                90 lbs - -7.5%"},
        // Every field overflowing: the line grows past 80 columns and is not cut.
        MaskCase{kCornerRow, {12345678, 12345678, 12345678, 12345678, 12345678, 12345678},
                 " % 12.3E+06% - % 12E+06 lbs             % 12.3E+06% - % 12E+06 lbs"
                 "               % 12E+06 lbs -% 12.3E+06%"}));

INSTANTIATE_TEST_SUITE_P(
    Fields, FormatMaskedTest,
    testing::Values(MaskCase{"a.#b", {0.25f}, "a.3b"},          // a point followed by "#" starts a field
                    MaskCase{"##.x", {7}, " 7.x"},              // the point belongs to the field
                    MaskCase{"x. #", {5}, "x. 5"},              // a lone point is text
                    MaskCase{"#.#.#", {1.25f, 0.5f}, "1.3.5"},  // the second point starts a new field
                    MaskCase{"-##%", {-5}, "--5%"},
                    // Characters of field options the program never uses are plain text.
                    MaskCase{"+##,##!&_\\$$**^", {12, 34}, "+12,34!&_\\$$**^"},
                    MaskCase{"##-", {3}, " 3-"}));

// Output ends at the first field that has no value left, after the text before it is written. When
// the values run out exactly at the end of the mask, no new pass begins, so {1, 2} ends in "B" and
// not in "BA ".
INSTANTIATE_TEST_SUITE_P(
    ValueCount, FormatMaskedTest,
    testing::Values(MaskCase{"A ### B", {1, 2}, "A   1 BA   2 B"},       // the mask starts again
                    MaskCase{"A ### B ### C", {1, 2, 3}, "A   1 B   2 CA   3 B "},
                    MaskCase{"A ### B ### C", {1}, "A   1 B "},        // stops before the unfilled field
                    MaskCase{"A ### B", {}, "A "},
                    MaskCase{"### B", {}, ""}));

// Repeating a mask without a field would never use up a value. A point counts as a field only next
// to a "#", so the last mask has none.
TEST(FormatMasked, RejectsMaskWithoutField) {
  const std::vector<float> one{1};
  for (const char* mask : {"", "no field here", "- % = . .x"}) {
    EXPECT_THROW(formatMasked(mask, one), IllegalFunctionCall) << '"' << mask << '"';
  }
  EXPECT_STREQ(IllegalFunctionCall().what(), "Illegal function call");
}

TEST(FormatMasked, RejectsFieldWiderThan24) {
  const std::string widest(24, '#');
  EXPECT_EQ(formatMasked(widest, std::vector<float>{1}), std::string(23, ' ') + "1");
  EXPECT_EQ(formatMasked(std::string(19, '#') + ".####", std::vector<float>{1}).size(), 24u);

  // With no values, output would stop before the first field, so a throw here shows that the whole
  // mask is checked before it is filled.
  const std::vector<float> none;
  for (const std::string& mask : {std::string(25, '#'), std::string(20, '#') + ".####", "." + std::string(24, '#'),
                                  // A valid field first does not save a bad one later, filled or not.
                                  "### " + std::string(30, '#')}) {
    EXPECT_THROW(formatMasked(mask, none), IllegalFunctionCall) << mask;
    EXPECT_THROW(formatMasked(mask, std::vector<float>{1, 2}), IllegalFunctionCall) << mask;
  }
}

}  // namespace
}  // namespace balanzo
