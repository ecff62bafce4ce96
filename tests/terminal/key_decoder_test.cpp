#include "terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace balanzo {
namespace {

struct Feed {
  std::string bytes;
  std::int64_t atMs = 0;
};

struct Case {
  const char* name;
  std::vector<Feed> feeds;
  std::vector<Key> keys;
};

// Feeds every chunk at its time, then lets a second pass without input.
std::vector<Key> decode(const std::vector<Feed>& feeds, InputEncoding encoding = InputEncoding::Utf8) {
  KeyDecoder decoder(encoding);
  std::vector<Key> keys;
  std::int64_t last = 0;
  for (const Feed& feed : feeds) {
    decoder.feed(feed.bytes, feed.atMs, keys);
    last = feed.atMs;
  }
  decoder.expire(last + 1000, keys);
  EXPECT_FALSE(decoder.holding());
  return keys;
}

std::string keysText(const std::vector<Key>& keys) {
  std::string text;
  for (const Key& key : keys) {
    text += key.extended ? "[0 " : "[";
    text += std::to_string(key.code) + "]";
  }
  return text;
}

constexpr Key kUp = scanKey(scan::Up), kDown = scanKey(scan::Down), kLeft = scanKey(scan::Left),
              kRight = scanKey(scan::Right), kHome = scanKey(scan::Home), kEnd = scanKey(scan::End);
constexpr Key kF1 = scanKey(scan::F1), kF2 = scanKey(60), kF3 = scanKey(61), kF4 = scanKey(62),
              kF5 = scanKey(63), kF6 = scanKey(64), kF10 = scanKey(scan::F10);
constexpr Key kEscapeKey = charKey(27);
const Key kUnknown = kUnknownKey;

std::string repeat(char c, std::size_t n) { return std::string(n, c); }

const std::vector<Case>& cases() {
  static const std::vector<Case> table = {
      // Characters and control codes, one key each.
      {"letters", {{"aZ5 ~"}}, {charKey('a'), charKey('Z'), charKey('5'), charKey(' '), charKey('~')}},
      {"enter is 13, line feed 10", {{"\r\n"}}, {charKey(13), charKey(10)}},
      {"delete and ctrl-h are backspace", {{"\x7f\x08"}}, {charKey(8), charKey(8)}},
      {"ctrl keys arrive as codes",
       {{"\x03\x13\x11\x16\x1a\x09"}},
       {charKey(3), charKey(19), charKey(17), charKey(22), charKey(26), charKey(9)}},
      {"ctrl-space has no character", {{std::string("\0", 1)}}, {kUnknown}},
      {"lone escape after the pause", {{"\x1b"}}, {kEscapeKey}},
      {"two escapes", {{"\x1b\x1b"}}, {kEscapeKey, kEscapeKey}},
      {"escape before a sequence", {{"\x1b\x1b[A"}}, {kEscapeKey, kUp}},

      // Cursor keys: normal and application mode.
      {"csi arrows", {{"\x1b[A\x1b[B\x1b[C\x1b[D"}}, {kUp, kDown, kRight, kLeft}},
      {"ss3 arrows", {{"\x1bOA\x1bOB\x1bOC\x1bOD"}}, {kUp, kDown, kRight, kLeft}},
      {"home and end, every family",
       {{"\x1b[H\x1b[F\x1bOH\x1bOF\x1b[1~\x1b[4~\x1b[7~\x1b[8~"}},
       {kHome, kEnd, kHome, kEnd, kHome, kEnd, kHome, kEnd}},
      {"editing keys",
       {{"\x1b[2~\x1b[3~\x1b[5~\x1b[6~"}},
       {scanKey(scan::Insert), scanKey(scan::Delete), scanKey(scan::PageUp), scanKey(scan::PageDown)}},

      // Function keys.
      {"xterm F1-F4", {{"\x1bOP\x1bOQ\x1bOR\x1bOS"}}, {kF1, kF2, kF3, kF4}},
      {"vt220 and rxvt F1-F12",
       {{"\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~\x1b[17~\x1b[21~\x1b[23~\x1b[24~"}},
       {kF1, kF2, kF3, kF4, kF5, kF6, kF10, scanKey(scan::F11), scanKey(scan::F12)}},
      {"linux console F1-F5", {{"\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E"}}, {kF1, kF2, kF3, kF4, kF5}},
      {"linux console, unknown letter", {{"\x1b[[Zx"}}, {kUnknown, charKey('x')}},

      // Ctrl forms folded by the modifier table.
      {"xterm ctrl-arrows", {{"\x1b[1;5D\x1b[1;5C"}}, {scanKey(scan::CtrlLeft), scanKey(scan::CtrlRight)}},
      {"old xterm ctrl-arrows", {{"\x1b[5D\x1bO5C"}}, {scanKey(scan::CtrlLeft), scanKey(scan::CtrlRight)}},
      {"rxvt ctrl-arrows", {{"\x1bOd\x1bOc"}}, {scanKey(scan::CtrlLeft), scanKey(scan::CtrlRight)}},
      {"xterm ctrl-home, -end, -pgdn",
       {{"\x1b[1;5H\x1b[1;5F\x1b[6;5~"}},
       {scanKey(scan::CtrlHome), scanKey(scan::CtrlEnd), scanKey(scan::CtrlPageDown)}},
      {"rxvt ctrl-home, -end, -pgdn",
       {{"\x1b[7^\x1b[8^\x1b[6^"}},
       {scanKey(scan::CtrlHome), scanKey(scan::CtrlEnd), scanKey(scan::CtrlPageDown)}},
      {"other modifiers have no scan code",
       {{"\x1b[1;2A\x1b[1;3D\x1b[1;5A\x1b[2;5~\x1b[1;5P\x1b[a\x1b[2$\x1b[Z\x1b[3^"}},
       {kUnknown, kUnknown, kUnknown, kUnknown, kUnknown, kUnknown, kUnknown, kUnknown, kUnknown}},

      // Keypad in application mode.
      {"keypad", {{"\x1bOp\x1bOy\x1bOn\x1bOM"}}, {charKey('0'), charKey('9'), charKey('.'), charKey(13)}},

      // Unknown sequences are swallowed whole, as one key.
      {"unknown csi", {{"\x1b[?1;2ca"}}, {kUnknown, charKey('a')}},
      {"bracketed paste marker", {{"\x1b[200~b"}}, {kUnknown, charKey('b')}},
      {"intermediate bytes", {{"\x1b[1 qc"}}, {kUnknown, charKey('c')}},
      {"sub-parameters", {{"\x1b[27:5:13~d"}}, {kUnknown, charKey('d')}},
      {"unknown ss3", {{"\x1bOzq"}}, {kUnknown, charKey('q')}},
      {"alt with a key", {{"\x1bx\x1b\x7f"}}, {kUnknown, kUnknown}},
      {"csi cut by a control", {{"\x1b[1\r"}}, {kUnknown, charKey(13)}},
      {"csi cut by escape", {{"\x1b[1\x1b[A"}}, {kUnknown, kUp}},
      {"escape then a utf-8 character", {{"\x1b\xc3\xa9"}}, {kEscapeKey, charKey(130)}},

      // Garbage is bounded.
      {"endless parameters", {{"\x1b[" + repeat('1', 100) + "Ab"}}, {kUnknown, charKey('b')}},
      {"endless sequence ends with the pause", {{"\x1b[" + repeat(';', 200)}, {"7", 100}}, {kUnknown, charKey('7')}},

      // Sequences split across reads.
      {"split csi", {{"\x1b", 0}, {"[", 10}, {"A", 20}}, {kUp}},
      {"split modifier form", {{"\x1b[1;", 0}, {"5D", 5}}, {scanKey(scan::CtrlLeft)}},
      {"split linux F-key", {{"\x1b[", 0}, {"[C", 30}}, {kF3}},
      {"split utf-8", {{"\xc3", 0}, {"\xa9", 5}}, {charKey(130)}},

      // The Escape pause: 49 ms still continues a sequence, 50 ms does not.
      {"continuation at 49 ms", {{"\x1b", 0}, {"[A", 49}}, {kUp}},
      {"continuation at 50 ms", {{"\x1b", 0}, {"[A", 50}}, {kEscapeKey, charKey('['), charKey('A')}},
      {"each byte restarts the pause", {{"\x1b", 0}, {"[", 40}, {"B", 80}}, {kDown}},
      {"alt-bracket after the pause", {{"\x1b[", 0}, {"x", 60}}, {kUnknown, charKey('x')}},

      // UTF-8 to the PC character set.
      {"accented letters",
       {{"\xc3\xa9\xc3\xbc\xc3\x87"}},
       {charKey(130), charKey(129), charKey(128)}},
      {"box drawing and shades", {{"\xe2\x94\x82\xe2\x96\x91"}}, {charKey(179), charKey(176)}},
      {"house and no-break space", {{"\xe2\x8c\x82\xc2\xa0"}}, {charKey(127), charKey(255)}},
      {"section sign is not ctrl-u", {{"\xc2\xa7"}}, {kUnknown}},
      {"outside the set", {{"\xe2\x82\xac\xf0\x9f\x98\x80"}}, {kUnknown, kUnknown}},

      // Broken UTF-8: one unknown key per broken piece, nothing else lost.
      {"stray continuation", {{"\xa9z"}}, {kUnknown, charKey('z')}},
      {"lead without continuation", {{"\xc3z"}}, {kUnknown, charKey('z')}},
      {"lead at the end of input", {{"\xe2\x94"}}, {kUnknown}},
      {"invalid leads", {{"\xc0\xff"}}, {kUnknown, kUnknown}},
      {"overlong form", {{"\xe0\x80z"}}, {kUnknown, kUnknown, charKey('z')}},
      {"surrogate", {{"\xed\xa0\x80"}}, {kUnknown, kUnknown, kUnknown}},
      {"lead cut by escape", {{"\xc3\x1b[A"}}, {kUnknown, kUp}},
  };
  return table;
}

TEST(KeyDecoderTest, DecodesTheTable) {
  for (const Case& c : cases()) {
    EXPECT_EQ(keysText(decode(c.feeds)), keysText(c.keys)) << c.name;
  }
}

TEST(KeyDecoderTest, Latin1InputMapsToThePcSet) {
  EXPECT_EQ(keysText(decode({{"\xe9\xfc\xa7"}}, InputEncoding::Latin1)),
            keysText({charKey(130), charKey(129), kUnknownKey}));
}

TEST(KeyDecoderTest, LoneEscapeWaitsForItsPause) {
  KeyDecoder decoder;
  std::vector<Key> keys;
  decoder.feed("\x1b", 100, keys);
  EXPECT_TRUE(keys.empty());
  EXPECT_EQ(decoder.msUntilExpiry(100), 50);
  EXPECT_EQ(decoder.msUntilExpiry(130), 20);
  decoder.expire(149, keys);
  EXPECT_TRUE(keys.empty());
  EXPECT_EQ(decoder.msUntilExpiry(149), 1);
  decoder.expire(150, keys);
  EXPECT_EQ(keys, std::vector<Key>{kEscapeKey});
  EXPECT_FALSE(decoder.holding());
  EXPECT_EQ(decoder.msUntilExpiry(150), -1);
}

TEST(KeyDecoderTest, EndOfInputResolvesWhatIsHeld) {
  KeyDecoder decoder;
  std::vector<Key> keys;
  decoder.feed("a\x1b", 0, keys);
  decoder.finish(keys);
  EXPECT_EQ(keys, (std::vector<Key>{charKey('a'), kEscapeKey}));
  decoder.feed("\x1bO", 1, keys);
  decoder.finish(keys);
  EXPECT_EQ(keys.back(), kUnknownKey);
  EXPECT_FALSE(decoder.holding());
}

TEST(KeyDecoderTest, EmptyReadDoesNotExtendThePause) {
  KeyDecoder decoder;
  std::vector<Key> keys;
  decoder.feed("\x1b", 0, keys);
  decoder.feed("", 40, keys);
  decoder.expire(50, keys);
  EXPECT_EQ(keys, std::vector<Key>{kEscapeKey});
}

}  // namespace
}  // namespace balanzo
