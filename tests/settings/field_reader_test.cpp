/*
 * Checks how FieldReader cuts bytes into fields. The table runs its texts through the reader
 * twice, once as a whole view and once through a refill callback that yields single bytes, and
 * expects the same fields both ways. The end of data shows up as a failed read, so the collecting
 * helper loops until a failure and then checks its text. The single tests after the table cover
 * what lasts between reads: the end, a source failure, how far ahead bytes are fetched, and field
 * length.
 */
#include "settings/field_reader.h"
#include "settings/settings_text.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

#include "support/settings_fixtures.h"

namespace balanzo {
namespace {

using namespace std::string_view_literals;
using namespace balanzo::testing;  // the shared settings fixtures

// A reader that is given the data one byte at a time.
FieldReader oneByteAtATime(std::string_view data) {
  // The lambda is mutable because it advances its own captured position. It holds only a view, so
  // the bytes behind data must outlive the reader.
  return FieldReader([data, next = std::size_t{0}](std::string_view& chunk) mutable {
    // An empty chunk returned with a success status means end of data. For "1,2" the calls yield
    // "1", ",", "2", then empty on each later call.
    chunk = next < data.size() ? data.substr(next++, 1) : std::string_view();
    return Status();
  });
}

// The next field, which the reader must give.
std::string fieldOf(FieldReader& reader) {
  std::string field;
  EXPECT_TRUE(reader.readField(field).ok());
  return field;
}

// Every field the data holds, in order, up to the failure at its end.
std::vector<std::string> readAllFields(FieldReader reader, std::string_view data) {
  std::vector<std::string> fields;
  for (;;) {
    std::string field;
    const std::string failure = failureOf([&] { return reader.readField(field); });
    if (failure != noFailure) {
      EXPECT_EQ(failure, "Input past end of file");
      return fields;
    }
    fields.push_back(field);
    // Stops a reader that never reports the end, which would otherwise loop forever. For the three
    // bytes of "1,2" the fifth field trips it.
    if (fields.size() > data.size() + 1) {
      ADD_FAILURE() << "reader does not reach the end of the data";
      return fields;
    }
  }
}

struct ReaderCase {
  const char* name;
  // Needs the sv suffix, which keeps the length, so a NUL inside the literal does not cut the text
  // short. Some literals are split because an escape would swallow the digits after it: "\x1a1"
  // would be one hex escape.
  std::string_view data;
  std::vector<std::string> fields;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of raw
// bytes.
void PrintTo(const ReaderCase& c, std::ostream* os) { *os << c.name; }

class FieldReaderTable : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(FieldReaderTable, CutsFields) {
  const std::string_view data = GetParam().data;
  EXPECT_EQ(readAllFields(FieldReader(data), data), GetParam().fields);
  // Puts the two bytes of a CR LF pair in different refills, so the reader must remember the CR
  // across them.
  EXPECT_EQ(readAllFields(oneByteAtATime(data), data), GetParam().fields) << "read a byte at a time";
}

// A space run ends a field and absorbs one following comma, CR or CR LF. In "1 ,,2" it takes the
// first comma, and the second then closes an empty field. LF alone separates nothing, so "1 \n2"
// gives "1" and "\n2".
INSTANTIATE_TEST_SUITE_P(
    Rules, FieldReaderTable,
    ::testing::Values(
        ReaderCase{"CommasAndCrLf", "1,2\r\n3,4\r\n"sv, {"1", "2", "3", "4"}},
        ReaderCase{"EmptyData", ""sv, {}},
        ReaderCase{"OnlySpaces", "   "sv, {}},
        ReaderCase{"LeadingSpacesSkipped", "  1,  2"sv, {"1", "2"}},
        ReaderCase{"SpaceSeparates", "1 2"sv, {"1", "2"}},
        ReaderCase{"SpacesThenCommaIsOneSeparator", "1   ,2"sv, {"1", "2"}},
        ReaderCase{"SpacesThenCrLfIsOneSeparator", "1  \r\n2"sv, {"1", "2"}},
        ReaderCase{"SpaceThenLoneCr", "1 \r2"sv, {"1", "2"}},
        ReaderCase{"SpaceThenOtherByteStartsField", "1 x,2"sv, {"1", "x", "2"}},
        ReaderCase{"SpaceThenTwoCommasLeavesEmptyField", "1 ,,2"sv, {"1", "", "2"}},
        ReaderCase{"SpaceThenLfStartsField", "1 \n2"sv, {"1", "\n2"}},
        ReaderCase{"LoneCrEndsField", "1\r2"sv, {"1", "2"}},
        ReaderCase{"CrCrIsEmptyField", "1\r\r2"sv, {"1", "", "2"}},
        ReaderCase{"LoneLfStaysInField", "12\n5,3"sv, {"12\n5", "3"}},
        ReaderCase{"CrAfterLoneLfDropped", "1\n\r2,3"sv, {"1\n2", "3"}},
        ReaderCase{"LfCrLfKeepsSecondLf", "1\n\r\n2"sv, {"1\n\n2"}},
        ReaderCase{"LeadingLfIsPartOfField", "\n1,2"sv, {"\n1", "2"}},
        ReaderCase{"NulDropped", "1\0"
                                 "2,\0,3"sv,
                   {"12", "", "3"}},
        ReaderCase{"TabAndQuotesKept", "1\t2,\"a\""sv, {"1\t2", "\"a\""}},
        ReaderCase{"EmptyLineIsOneEmptyField", "1\r\n\r\n2"sv, {"1", "", "2"}},
        ReaderCase{"TrailingCommaAddsEmptyField", "1,\r\n2"sv, {"1", "", "2"}},
        ReaderCase{"CommaAtEndOfDataAddsNothing", "1,"sv, {"1"}},
        ReaderCase{"EndOfDataEndsField", "1,2"sv, {"1", "2"}},
        ReaderCase{"CtrlZEndsData", "1,2\x1a,3,4"sv, {"1", "2"}},
        ReaderCase{"CtrlZAtStart", "\x1a"
                                   "1,2"sv,
                   {}},
        ReaderCase{"CtrlZAfterSpace", "1 \x1a 2"sv, {"1"}},
        ReaderCase{"CtrlZAfterCr", "1\r\x1a\n2"sv, {"1"}}),
    caseName<ReaderCase>);

TEST(FieldReader, EndOfDataFailsAgainOnEveryRead) {
  FieldReader reader("7\x1a"
                     "8,9"sv);
  EXPECT_EQ(fieldOf(reader), "7");
  // The bytes "8,9" still lie behind the end mark in the same view, so repeated reads show that
  // the end is remembered.
  for (int i = 0; i < 3; ++i) {
    std::string field;
    EXPECT_EQ(failureOf([&] { return reader.readField(field); }), "Input past end of file")
        << "read number " << i + 1 << " after the end of data";
  }
}

// A chunk that cannot be read ends the field it falls in with the read's own
// failure (never with the part read so far), and every read after it.
TEST(FieldReader, AFailedRefillFailsTheFieldItFallsIn) {
  int refills = 0;
  FieldReader reader([&refills](std::string_view& chunk) {
    // The comma completes "7", but "12" has no end in this chunk, so the second read must refill
    // and meets the failure.
    chunk = ++refills == 1 ? "7,12"sv : std::string_view();
    return refills == 1 ? Status() : Status::failure(EIO, "Path/File access error");
  });
  EXPECT_EQ(fieldOf(reader), "7");
  for (int i = 0; i < 3; ++i) {
    std::string field;
    EXPECT_EQ(failureOf([&] { return reader.readField(field); }), "Path/File access error")
        << "read number " << i + 1 << " after the failure";
  }
  EXPECT_EQ(refills, 2) << "a failed source is not asked again";
}

TEST(FieldReader, BytesAfterTheLastFieldAreNeverFetched) {
  const std::string file = metricFile + std::string(100000, '9');
  std::size_t fetched = 0;
  FieldReader reader([&](std::string_view& chunk) {
    const std::string_view rest = std::string_view(file).substr(std::min(fetched, file.size()));
    // Small chunks make reading ahead measurable: a reader that drained the source would fetch the
    // 100000 nines as well.
    chunk = rest.substr(0, 8);
    fetched += chunk.size();
    return Status();
  });
  WeightSheet sheet;
  ASSERT_TRUE(readSettings(reader, sheet).ok());
  EXPECT_EQ(sheet, metricSheet());
  EXPECT_LE(fetched, metricFile.size() + 8) << "at most one chunk beyond the 17th field";
}

TEST(FieldReader, LongFieldHasNoLimit) {
  const std::string data = std::string(100000, '7') + ",1";
  FieldReader reader(data);
  EXPECT_EQ(fieldOf(reader).size(), 100000u);
  // Shows that the comma after the long field was consumed and reading goes on normally.
  EXPECT_EQ(fieldOf(reader), "1");
}

}  // namespace
}  // namespace balanzo
