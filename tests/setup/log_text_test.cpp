// The setups log's UTF-8 against the PC character set, with a few of the
// set's letters (ü 0x81, é 0x82): well-formed sequences are read as their
// codes, and bytes that are not UTF-8 as the old files' code page.
#include "setup/log_text.h"

#include <gtest/gtest.h>

namespace balanzo {
namespace {

char32_t glyph(std::uint8_t code) {
  if (code == 0x81) return U'\u00fc';
  if (code == 0x82) return U'\u00e9';
  if (code == 0xDB) return U'\u2588';
  return code;
}
std::optional<std::uint8_t> code(char32_t c) {
  if (c == U'\u00fc') return 0x81;
  if (c == U'\u00e9') return 0x82;
  if (c == U'\u2588') return 0xDB;
  if (c < 0x80) return static_cast<std::uint8_t>(c);
  return std::nullopt;
}
constexpr PcCharset kCharset{glyph, code};

TEST(LogText, PcTextGoesToUtf8AndBack) {
  EXPECT_EQ(utf8OfPc("N\x81rburgring caf\x82 \xdb", kCharset), "N\xc3\xbcrburgring caf\xc3\xa9 \xe2\x96\x88");
  EXPECT_EQ(pcOfFileText("N\xc3\xbcrburgring caf\xc3\xa9 \xe2\x96\x88", kCharset), "N\x81rburgring caf\x82 \xdb");
  EXPECT_EQ(utf8OfPc("plain", kCharset), "plain");
  // Without the mapping, byte for byte both ways.
  EXPECT_EQ(utf8OfPc("N\x81rburgring", {}), "N\x81rburgring");
  EXPECT_EQ(pcOfFileText("N\xc3\xbc", {}), "N\xc3\xbc");
}

TEST(LogText, BytesThatAreNotUtf8AreTheOldCodePage) {
  struct Case {
    const char* file;
    const char* pc;
  };
  const Case cases[] = {
      {"N\x81rburgring", "N\x81rburgring"},            // an old file's ü
      {"\xc3", "\xc3"},                                 // cut short
      {"\xc3\x41", "\xc3\x41"},                         // not followed by a continuation
      {"\xc0\x80", "\xc0\x80"},                         // overlong
      {"\xed\xa0\x80", "\xed\xa0\x80"},                 // a surrogate
      {"\xe2\x82\xac", "?"},                            // the euro sign: no PC code
      {"\xf0\x9f\x8f\x81", "?"},                        // a flag of four bytes
      {"a\x82" "b\xc3\xa9", "a\x82" "b\x82"},           // both kinds in one text
  };
  for (const Case& c : cases) EXPECT_EQ(pcOfFileText(c.file, kCharset), c.pc) << c.file;
}

}  // namespace
}  // namespace balanzo
