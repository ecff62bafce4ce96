/*
 * Pins down the mapping between the 256 PC character codes and Unicode, in both directions, and
 * how a code is written out as UTF-8 or as plain ASCII. The last test covers the choice between
 * those two, made from three locale variables. The tests call free functions and share no state.
 */
#include "terminal/pc_charset.h"

#include <gtest/gtest.h>

#include <set>

namespace balanzo {
namespace {

TEST(PcCharsetTest, KnownGlyphs) {
  EXPECT_EQ(pcGlyph(0), U' ');
  EXPECT_EQ(pcGlyph(1), U'\u263A');
  EXPECT_EQ(pcGlyph('A'), U'A');
  EXPECT_EQ(pcGlyph(127), U'\u2302');
  EXPECT_EQ(pcGlyph(130), U'\u00E9');
  EXPECT_EQ(pcGlyph(179), U'\u2502');
  EXPECT_EQ(pcGlyph(219), U'\u2588');
  EXPECT_EQ(pcGlyph(224), U'\u03B1');
  EXPECT_EQ(pcGlyph(255), U'\u00A0');
}

TEST(PcCharsetTest, EveryGlyphIsDistinctAndTypedBack) {
  std::set<char32_t> seen;
  // Starts at 1 because code 0 shows as a space just as code 32 does; with 0 included, the insert
  // at 32 would fail.
  for (int code = 1; code < 256; ++code) {
    const auto c = static_cast<std::uint8_t>(code);
    EXPECT_TRUE(seen.insert(pcGlyph(c)).second) << "code " << code;
    if (code >= 32) {
      EXPECT_EQ(pcCodeOfTyped(pcGlyph(c)), c) << "code " << code;
    } else {
      EXPECT_EQ(pcCodeOfTyped(pcGlyph(c)), std::nullopt) << "code " << code << " would be a control key";
    }
  }
  EXPECT_EQ(pcCodeOfTyped(U'\u20AC'), std::nullopt);
}

TEST(PcCharsetTest, EncodesForTheLocale) {
  for (int code = 0; code < 256; ++code) {
    const char sub = pcAsciiSubstitute(static_cast<std::uint8_t>(code));
    EXPECT_TRUE(sub >= 32 && sub < 127) << "code " << code;
  }
  std::string out;
  EXPECT_EQ(appendPcGlyph(out, 130, GlyphEncoding::Utf8), 2u);
  EXPECT_EQ(appendPcGlyph(out, 196, GlyphEncoding::Utf8), 3u);
  EXPECT_EQ(appendPcGlyph(out, 130, GlyphEncoding::Ascii), 1u);
  EXPECT_EQ(appendPcGlyph(out, 196, GlyphEncoding::Ascii), 1u);
  EXPECT_EQ(appendPcGlyph(out, 'x', GlyphEncoding::Utf8), 1u);
  // The literal is split before e because e is a hex digit, which \x80 would otherwise take in. It
  // reads: two bytes for 130, three for 196, then e, - and x.
  EXPECT_EQ(out, "\xc3\xa9\xe2\x94\x80" "e-x");
}

TEST(PcCharsetTest, Utf8LocaleFromTheEnvironment) {
  struct Case {
    const char* lcAll;
    const char* lcCtype;
    const char* lang;
    bool utf8;
  };
  // LC_CTYPE decides over LANG in both directions: C.UTF-8 over C gives true, POSIX over
  // en_US.UTF-8 gives false.
  const Case cases[] = {
      {nullptr, nullptr, "en_US.UTF-8", true},
      {nullptr, nullptr, "de_DE.utf8", true},
      {"", "", "fr_FR.Utf-8", true},
      {nullptr, "C.UTF-8", "C", true},
      {"C", nullptr, "en_US.UTF-8", false},  // LC_ALL wins
      {nullptr, "POSIX", "en_US.UTF-8", false},
      {nullptr, nullptr, "de_DE.ISO-8859-1", false},
      {nullptr, nullptr, nullptr, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(localeIsUtf8(c.lcAll, c.lcCtype, c.lang), c.utf8)
        << (c.lcAll ? c.lcAll : "-") << " " << (c.lcCtype ? c.lcCtype : "-") << " " << (c.lang ? c.lang : "-");
  }
}

}  // namespace
}  // namespace balanzo
