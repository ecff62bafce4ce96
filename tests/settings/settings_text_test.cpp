/*
 * Checks the settings text in both directions: settingsText writes a WeightSheet as ten values on
 * one line and seven on the next, and readSettingsText fills a sheet from such text. Fields are
 * known by position alone, so the tests vary separators, line ends, missing or extra values and
 * odd number texts, then look at which member received what. Successful reads mostly go through
 * loaded(), which also expects the read to succeed. Failing reads go through failureOf(), which
 * turns the outcome into text that can be compared with a message.
 */
#include "settings/settings_text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/program_errors.h"
#include "numbers/number_text.h"
#include "support/settings_fixtures.h"

namespace balanzo {
namespace {

using namespace std::string_literals;
using namespace balanzo::testing;  // the shared settings fixtures

// In file order, the eleventh being the spare field. Text joined from these is compared with
// exampleSheet(), so a change here needs the same change in that fixture.
const std::vector<std::string> exampleValues{"-1",   "125",  "130.5", "120", "124.5", "500",
                                             "49.9", "50.1", "51.1",  "48.9", "0",    "25",
                                             "26.1", "24",   "24.9",  "0",   "49"};

// The example's 17 values with `separator` between each two.
std::string joined(const std::string& separator) {
  std::string text;
  for (const std::string& value : exampleValues) {
    // An empty text marks the first value, which works because "-1" is not empty; an empty first
    // value would lose its separator.
    if (!text.empty()) text += separator;
    text += value;
  }
  return text;
}

WeightSheet loaded(std::string_view data) {
  WeightSheet sheet;
  // EXPECT rather than ASSERT, since GoogleTest's ASSERT macros need a function returning void.
  // After a failed read the test goes on with whatever was stored up to then.
  EXPECT_TRUE(readSettingsText(data, sheet).ok());
  return sheet;
}

TEST(SettingsText, ExampleLoadsAndSavesBackByteForByte) {
  ASSERT_EQ(exampleFile.size(), 72u);
  const WeightSheet sheet = loaded(exampleFile);
  EXPECT_EQ(sheet, exampleSheet());
  EXPECT_EQ(settingsText(sheet), exampleFile);
}

// A save in place leaves, until its cut, the new text followed by the tail
// of a longer old one (settings/in_place_save.h): the reader stops after
// the 17th field and never meets it.
TEST(SettingsText, ANewTextOverALongerOldTailReadsAsTheNewSheet) {
  const std::string shorter = settingsText(metricSheet());
  // Guarantees that a tail is left over; with a longer new text, substr would throw instead.
  ASSERT_LT(shorter.size(), exampleFile.size());
  WeightSheet sheet;
  ASSERT_TRUE(readSettingsText(shorter + exampleFile.substr(shorter.size()), sheet).ok());
  EXPECT_EQ(sheet, metricSheet());
}

// Ten digits, nine commas and CR LF make 21 bytes, seven digits with six commas and CR LF make 15:
// 36 in all. The minus sign of -1 is the 37th.
TEST(SettingsText, FreshSheetsGiveThe36And37ByteFiles) {
  WeightSheet metric;
  metric.units = 1;
  EXPECT_EQ(settingsText(metric), "1,0,0,0,0,0,0,0,0,0\r\n0,0,0,0,0,0,0\r\n");
  WeightSheet english;
  english.units = -1;
  const std::string text = settingsText(english);
  EXPECT_EQ(text, "-1,0,0,0,0,0,0,0,0,0\r\n0,0,0,0,0,0,0\r\n");
  EXPECT_EQ(text.size(), 37u);
}

// Seven significant digits are kept, so 1234567.5 becomes 1234568, while the eight-digit 12345678
// goes to the exponent form. A zero before the decimal point is dropped, and negative zero is
// written as plain 0.
TEST(SettingsText, ValuesAreWrittenInTheirNumberTextForms) {
  WeightSheet sheet;
  sheet.units = 1;
  sheet.rightFront = 1234567.5f;
  sheet.rightRear = -0.5f;
  sheet.leftRear = 0.05f;
  sheet.leftFront = 12345678;
  sheet.totalTyped = 1;
  sheet.crossPercent = -0.0f;
  EXPECT_EQ(settingsText(sheet),
            "1,1234568,-.5,.05,1.234568E+07,0,0,0,0,0\r\n0,0,0,0,0,1,0\r\n");
}

// Saving is lossy: 14.285714f and 14.28571f are different floats, and the sheet read back holds
// the second.
TEST(SettingsText, SavedValuesComeBackRoundedToSevenDigits) {
  WeightSheet sheet;
  sheet.units = 1;
  sheet.rightFront = 1234567.5f;
  sheet.frontPercent = 14.285714f;
  sheet.totalTyped = 1;
  const WeightSheet back = loaded(settingsText(sheet));
  EXPECT_EQ(back.rightFront, 1234568.0f);
  EXPECT_EQ(back.frontPercent, 14.28571f);
  EXPECT_EQ(back.totalTyped, 1.0f);
}

// Layouts other than the written one that still give the example's values.
class SettingsLayout : public ::testing::TestWithParam<std::string> {};

TEST_P(SettingsLayout, LoadsTheSameValuesInTheSameOrder) {
  EXPECT_EQ(loaded(GetParam()), exampleSheet());
}

// The junk after the 17th value would be an overflow or a type mismatch if it were converted, so
// these variants also show that reading ends there. Ctrl-Z directly after the last digit closes
// that field as a separator would.
INSTANTIATE_TEST_SUITE_P(
    Variants, SettingsLayout,
    ::testing::Values(joined(" ") + "\r\n",                       // blanks for commas
                      joined("   "),                              // runs of blanks, no line end
                      joined("\r\n") + "\r\n",                    // one value per line
                      joined("\r"),                               // lone CR line ends
                      joined(" ,  "),                             // blanks around commas
                      joined(",") + "\r\n",                       // all on one line
                      "  " + joined(" \r\n  "),                   // indented lines
                      exampleFile + "\x1a" + "garbage,1E400\r\n", // Ctrl-Z and junk after it
                      joined(",") + ",1E400,12.5%,abc\r\n",       // fields after the 17th
                      joined(",") + "\x1a",                       // Ctrl-Z right at the end
                      "-1,125,130.5,120,124.5,500,49.9,50.1,51.1,48.9\r\n"
                      "0,25,26.1,24,24.9,0,49"));                 // no final line end

// A line end only separates fields and does not realign them: the eleventh value goes to spare
// wherever it stands, and the second line carries on with the twelfth.
TEST(SettingsText, EleventhValueOfFirstLineBecomesSpare) {
  const WeightSheet sheet = loaded("1,2,3,4,5,6,7,8,9,10,11\r\n12,13,14,15,16,17,18\r\n");
  EXPECT_EQ(sheet.leftPercent, 10.0f);
  EXPECT_EQ(sheet.spare, 11.0f);
  EXPECT_EQ(sheet.rightFrontPercent, 12.0f);
  EXPECT_EQ(sheet.crossPercent, 17.0f);  // 18 is never read
}

// Both texts hold 16 numbers, and the empty field supplies the eleventh of 17. Without it, 12
// would land in spare and the read would run out of input.
TEST(SettingsText, EmptyLineAndTrailingCommaAreFieldsOfZero) {
  const WeightSheet emptyLine = loaded("1,2,3,4,5,6,7,8,9,10\r\n\r\n12,13,14,15,16,17\r\n");
  EXPECT_EQ(emptyLine.spare, 0.0f);
  EXPECT_EQ(emptyLine.rightFrontPercent, 12.0f);
  EXPECT_EQ(emptyLine.crossPercent, 17.0f);

  const WeightSheet trailingComma = loaded("1,2,3,4,5,6,7,8,9,10,\r\n12,13,14,15,16,17\r\n");
  EXPECT_EQ(trailingComma.spare, 0.0f);
  EXPECT_EQ(trailingComma.crossPercent, 17.0f);
}

TEST(SettingsText, SixteenValuesAndOneEmptyLineLoad) {
  WeightSheet sheet;
  // Preset to a value other than 0, so that the 0 below proves the empty line was stored as the
  // 17th field.
  sheet.crossPercent = 99;
  ASSERT_TRUE(readSettingsText("1,2,3,4,5,6,7,8,9,10\r\n11,12,13,14,15,16\r\n\r\n", sheet).ok());
  EXPECT_EQ(sheet.units, 1);
  EXPECT_EQ(sheet.totalTyped, 16.0f);
  EXPECT_EQ(sheet.crossPercent, 0.0f);
}

// The input ends after 15 values, so the last two members keep their presets. A failed read
// therefore leaves a sheet of mixed old and new values, which a caller must not take for
// unchanged.
TEST(SettingsText, EachValueIsStoredAsSoonAsItIsRead) {
  WeightSheet sheet;
  sheet.totalTyped = 98;
  sheet.crossPercent = 99;
  EXPECT_FALSE(readSettingsText("1,2,3,4,5,6,7,8,9,10\r\n11,12,13,14,15\r\n", sheet).ok());
  EXPECT_EQ(sheet.units, 1);
  EXPECT_EQ(sheet.leftFrontPercent, 15.0f);
  EXPECT_EQ(sheet.totalTyped, 98.0f);
  EXPECT_EQ(sheet.crossPercent, 99.0f);
}

// One field's text in the position of `units` or of `rightFront`.
struct FieldCase {
  std::string text;
  bool isUnits;
  // Compared directly for units, but narrowed to float for a weight, as the member is a float.
  double expected;
};

// GoogleTest finds this by argument-dependent lookup. PrintToString quotes the text and escapes
// its control characters, so a tab or line feed shows in the report.
void PrintTo(const FieldCase& c, std::ostream* os) {
  *os << (c.isUnits ? "units " : "weight ") << ::testing::PrintToString(c.text);
}

class SettingsField : public ::testing::TestWithParam<FieldCase> {};

TEST_P(SettingsField, ConvertsLikeTheNumberReader) {
  const FieldCase& c = GetParam();
  // Either way the tested text is one of ten fields on the first line, and the comma after it
  // makes even an empty text a field.
  const std::string data = c.isUnits ? c.text + ",0,0,0,0,0,0,0,0,0\r\n0,0,0,0,0,0,0\r\n"
                                     : "1," + c.text + ",0,0,0,0,0,0,0,0\r\n0,0,0,0,0,0,0\r\n";
  const WeightSheet sheet = loaded(data);
  if (c.isUnits) {
    EXPECT_EQ(sheet.units, c.expected) << c.text;
  } else {
    EXPECT_EQ(sheet.rightFront, static_cast<float>(c.expected)) << c.text;
  }
}

// Tabs and line feeds inside a number are skipped, and text after the number is ignored. Units
// round halves to even: 1.5 gives 2 and 0.5 gives 0. They are not limited to 1 and -1 either, as 2
// and -32768 load.
INSTANTIATE_TEST_SUITE_P(
    Values, SettingsField,
    ::testing::Values(FieldCase{"1\t2", false, 12}, FieldCase{"12abc", false, 12},
                      FieldCase{"abc", false, 0}, FieldCase{"", false, 0},
                      FieldCase{"\"5\"", false, 0}, FieldCase{"12\n5", false, 125},
                      FieldCase{"1.5d3", false, 1500}, FieldCase{"&H1F", false, 31},
                      FieldCase{"-1", true, -1}, FieldCase{"1.5", true, 2},
                      FieldCase{"0.5", true, 0}, FieldCase{"2", true, 2},
                      FieldCase{"-32768", true, -32768}, FieldCase{"abc", true, 0}));

// Fields longer than the part of them that the number form looks at: read
// in bounded memory, each gives exactly what the whole text gives.
TEST(SettingsText, LongFieldsGiveWhatTheirWholeTextGives) {
  const auto tabs = [](std::size_t n) { return std::string(n, '\t'); };
  const auto zeros = [](std::size_t n) { return std::string(n, '0'); };
  const std::vector<std::string> texts{
      tabs(1000) + "12",
      std::string(5000, '\n') + "7",
      "\n\t\n" + tabs(300) + "-3.25",
      "1.5" + tabs(251) + "%",  // the type mark is the 255th character
      "1.5" + tabs(252) + "%",  // and here the 256th: outside the window
      std::string(1000, '\n') + "1.5" + tabs(252) + "%",
      "&H" + zeros(253) + "1F",  // the window begins after the prefix
      "&H" + zeros(254) + "1F",
      "&" + zeros(254) + "17",
      "1" + zeros(300),  // overflow
      "&H" + std::string(300, 'F'),
      "5" + std::string(1 << 20, 'x'),
      "." + zeros(254) + "1",
  };
  for (const bool isUnits : {true, false}) {
    for (const std::string& text : texts) {
      const std::string data = isUnits ? text + ",0,0,0,0,0,0,0,0,0\r\n0,0,0,0,0,0,0\r\n"
                                       : "1," + text + ",0,0,0,0,0,0,0,0\r\n0,0,0,0,0,0,0\r\n";
      // The expected result comes from converting the whole text at once, with the kind the field
      // has, so reader and converter must agree on errors as well as values.
      const ParsedNumber whole =
          textToNumber(text, isUnits ? NumberKind::int16 : NumberKind::float32);
      WeightSheet sheet;
      const std::string failure = failureOf([&] { return readSettingsText(data, sheet); });
      // Only the first 12 characters and the length, as one of the texts is over a million
      // characters long.
      const std::string name = text.substr(0, 12) + "... (" + std::to_string(text.size()) + ")";
      if (whole.error != NumberError::none) {
        EXPECT_EQ(failure, errorMessage(whole.error)) << name;
      } else if (isUnits) {
        EXPECT_EQ(failure, noFailure) << name;
        EXPECT_EQ(sheet.units, whole.value) << name;
      } else {
        EXPECT_EQ(failure, noFailure) << name;
        EXPECT_EQ(sheet.rightFront, static_cast<float>(whole.value)) << name;
      }
    }
  }
}

struct FailureCase {
  const char* name;
  std::string data;
  const char* message;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class SettingsFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(SettingsFailure, StopsWithTheMessage) {
  EXPECT_EQ(failureOf([&] {
              // The sheet is local to the call because only the message is compared; what was
              // stored before the failure is dropped.
              WeightSheet sheet;
              return readSettingsText(GetParam().data, sheet);
            }),
            GetParam().message);
}

// A lone line feed does not end a field: in LfOnlyLines "48.9" and "0" run together into one,
// leaving 16 fields. OnlyLineEnds yields a single empty field before the input ends. 40000 is
// above the int16 limit of 32767, and 1E39 above the float32 limit of about 3.4E38. The 17th field
// is still converted, so its overflow counts, unlike one in an 18th.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsFailure,
    ::testing::Values(
        FailureCase{"EmptyFile", "", "Input past end of file"},
        FailureCase{"OnlyLineEnds", "\r\n", "Input past end of file"},
        FailureCase{"SixteenValues", "1,2,3,4,5,6,7,8,9,10\r\n11,12,13,14,15,16\r\n",
                    "Input past end of file"},
        FailureCase{"LfOnlyLines",
                    "-1,125,130.5,120,124.5,500,49.9,50.1,51.1,48.9\n0,25,26.1,24,24.9,0,49\n",
                    "Input past end of file"},
        FailureCase{"CtrlZBeforeSeventeenth",
                    "-1,125,130.5,120,124.5,500,49.9,50.1,51.1,48.9\r\n0,25,26.1,24,24.9,0\x1a,49\r\n",
                    "Input past end of file"},
        FailureCase{"UnitsOverflow", "40000,0,0,0,0,0,0,0,0,0\r\n0,0,0,0,0,0,0\r\n", "Overflow"},
        FailureCase{"WeightOverflow", "1,1E39,0,0,0,0,0,0,0,0\r\n0,0,0,0,0,0,0\r\n", "Overflow"},
        FailureCase{"LastFieldOverflow", "1,0,0,0,0,0,0,0,0,0\r\n0,0,0,0,0,0,1E400\r\n",
                    "Overflow"},
        FailureCase{"TypeMark", "1,0,0,0,0,0,12.5%,0,0,0\r\n0,0,0,0,0,0,0\r\n", "Type mismatch"}),
    caseName<FailureCase>);

}  // namespace
}  // namespace balanzo
