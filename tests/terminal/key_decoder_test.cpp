#include "terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace balanzo {
namespace {

// One read from the terminal. The time is a point on the test's clock and not a gap since the read
// before: chunks at 0, 40 and 80 are 40 ms apart, so each still arrives within the 50 ms pause.
struct Feed {
  std::string bytes;
  std::int64_t atMs = 0;
};

// What one case expects: a key, or a reply with its body.
struct Item {
  // Implicit on purpose, so that one braced list can mix bare keys with replies such as {kDcs,
  // "1$r2 q"}, which picks the constructor below.
  Item(Key key) : decoded{InputKind::Key, key, {}} {}  // NOLINT: a table of keys reads best bare
  Item(InputKind kind, std::string body) : decoded{kind, {}, std::move(body)} {}
  Decoded decoded;
};

// One row of the table. The name is printed when the row fails, and the items are in the order in
// which the decoder must give them, whichever read completes them.
struct Case {
  const char* name;
  std::vector<Feed> feeds;
  std::vector<Item> items;
};

// Feeds every chunk at its time, then lets a second pass without input.
std::vector<Decoded> decode(const std::vector<Feed>& feeds, InputEncoding encoding = InputEncoding::Utf8) {
  // Each call starts with a new decoder, so nothing held by one case can leak into the next.
  KeyDecoder decoder(encoding);
  std::vector<Decoded> out;
  std::int64_t last = 0;
  for (const Feed& feed : feeds) {
    // There is no expire() between the chunks, so a late chunk relies on feed() to settle overdue
    // bytes first. With Escape at 0 and "[A" at 50, the Escape must come out before the new bytes
    // are looked at, giving three keys instead of one Up.
    decoder.feed(feed.bytes, feed.atMs, out);
    last = feed.atMs;
  }
  // A second is far beyond the 50 ms pause, so an unfinished sequence or a lone Escape at the end
  // of the input is given out here. After that the decoder must hold nothing, which is checked for
  // each case.
  decoder.expire(last + 1000, out);
  EXPECT_FALSE(decoder.holding());
  return out;
}

const char* kindName(InputKind kind) {
  switch (kind) {
    case InputKind::Key: return "key";
    case InputKind::ControlString: return "dcs";
    case InputKind::OsCommand: return "osc";
    case InputKind::DeviceAttributes: return "da";
    case InputKind::CursorPosition: return "cpr";
    case InputKind::Mouse: return "mouse";
    case InputKind::Focus: return "focus";
    case InputKind::Report: return "report";
    case InputKind::PasteMarker: return "paste";
  }
  return "?";
}

// Gives both sides of a comparison one readable form. An extended key with code 60 becomes "[0
// 60]" and a plain character 60 becomes "[60]", so the two cannot be mistaken for each other; a
// reply shows its kind and body, as in "{dcs:1$r2 q}". No input at all gives an empty string.
std::string text(const std::vector<Decoded>& decoded) {
  std::string text;
  for (const Decoded& item : decoded) {
    if (item.isKey()) {
      text += item.key.extended ? "[0 " : "[";
      text += std::to_string(item.key.code) + "]";
    } else {
      text += std::string("{") + kindName(item.kind) + ":" + item.body + "}";
    }
  }
  return text;
}

// Goes through the overload for decoded items, so expected and actual text cannot drift apart in
// format.
std::string text(const std::vector<Item>& items) {
  std::vector<Decoded> decoded;
  for (const Item& item : items) decoded.push_back(item.decoded);
  return text(decoded);
}

// The same form for tests that have bare keys. The keys are wrapped with an empty body, as Item
// does it.
std::string keysText(const std::vector<Key>& keys) {
  std::vector<Decoded> decoded;
  for (const Key& key : keys) decoded.push_back(Decoded{InputKind::Key, key, {}});
  return text(decoded);
}

constexpr Key kUp = scanKey(scan::Up), kDown = scanKey(scan::Down), kLeft = scanKey(scan::Left),
              kRight = scanKey(scan::Right), kHome = scanKey(scan::Home), kEnd = scanKey(scan::End);
constexpr Key kF1 = scanKey(scan::F1), kF2 = scanKey(60), kF3 = scanKey(61), kF4 = scanKey(62),
              kF5 = scanKey(63), kF6 = scanKey(64), kF10 = scanKey(scan::F10);
constexpr Key kEscapeKey = charKey(27);
const Key kUnknown = kUnknownKey;
constexpr InputKind kDcs = InputKind::ControlString, kOsc = InputKind::OsCommand,
                    kDa = InputKind::DeviceAttributes, kCpr = InputKind::CursorPosition,
                    kMouse = InputKind::Mouse, kFocus = InputKind::Focus, kReport = InputKind::Report,
                    kPaste = InputKind::PasteMarker;
constexpr Key kEnter = charKey(13), kBackspace = charKey(8), kTab = charKey(9);

// The cast to an unsigned byte comes first because char may be signed, and a character above 127
// would otherwise turn negative.
std::vector<Item> typed(std::string_view text) {
  std::vector<Item> items;
  for (char c : text) items.emplace_back(charKey(static_cast<std::uint8_t>(c)));
  return items;
}

// Lets a row join typed runs with special keys: "7000", an Escape and "700" make 4 + 1 + 3 = 8
// items. The left side is taken by value, so appending to it leaves the caller's vector as it was.
std::vector<Item> operator+(std::vector<Item> a, const std::vector<Item>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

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

      // A character with its modifier: xterm's modifyOtherKeys (ESC [ 27 ; m ; c ~)
      // and the kitty keyboard protocol (ESC [ c ; m u), left on by another
      // program. Ctrl with a letter is its control code, Alt no binding.
      {"modifyOtherKeys ctrl-c, ctrl-shift-c, ctrl-t",
       {{"\x1b[27;5;99~\x1b[27;6;67~\x1b[27;5;116~"}},
       {charKey(3), charKey(3), charKey(20)}},
      {"modifyOtherKeys shifted, enter, tab, backspace",
       {{"\x1b[27;2;65~\x1b[27;2;33~\x1b[27;5;13~\x1b[27;5;9~\x1b[27;5;127~"}},
       {charKey('A'), charKey('!'), kEnter, kTab, kBackspace}},
      {"modifyOtherKeys alt, ctrl with a digit, shift-tab",
       {{"\x1b[27;3;120~\x1b[27;5;49~\x1b[27;2;9~"}},
       {kUnknown, kUnknown, kUnknown}},
      {"kitty ctrl-c and escape", {{"\x1b[99;5u\x1b[27u"}}, {charKey(3), kEscapeKey}},
      {"kitty keys as codes",
       {{"\x1b[97u\x1b[13u\x1b[127u\x1b[9u\x1b[233u\x1b[8364u"}},
       {charKey('a'), kEnter, kBackspace, kTab, charKey(130), kUnknown}},
      {"kitty shifted: a capital, the alternate given, or unknown",
       {{"\x1b[97;2u\x1b[49:33;2u\x1b[32;2u\x1b[233;2u\x1b[9;2u"}},
       {charKey('A'), charKey('!'), charKey(' '), kUnknown, kUnknown}},
      {"kitty locks say nothing, alt and super are no bindings",
       {{"\x1b[99;69u\x1b[99;133u\x1b[99;7u\x1b[99;9u"}},
       {charKey(3), charKey(3), kUnknown, kUnknown}},
      {"kitty events: press, repeat, and a release that is no key",
       {{"\x1b[99;5:1u\x1b[1;1:2A\x1b[99;5:3u\x1b[1;1:3A"}},
       {charKey(3), kUp, {kReport, "99;5:3"}, {kReport, "1;1:3"}}},
      {"ctrl with [ \\ ] ^ _ under modifyOtherKeys",
       {{"\x1b[27;5;91~\x1b[27;5;92~\x1b[27;5;93~\x1b[27;6;94~\x1b[27;6;95~\x1b[27;5;64~"}},
       {kEscapeKey, charKey(28), charKey(29), charKey(30), charKey(31), kUnknown}},
      {"ctrl with [ \\ ] ^ _ under the kitty protocol, shifted ones as the US layout has them",
       {{"\x1b[91;5u\x1b[92;5u\x1b[93;5u\x1b[54;6u\x1b[45;6u\x1b[54:94;6u"}},
       {kEscapeKey, charKey(28), charKey(29), charKey(30), charKey(31), charKey(30)}},
      {"kitty shift without the shifted key: the US layout's",
       {{"\x1b[55;2u\x1b[49;2u\x1b[47;2u\x1b[39;2u\x1b[96;2u\x1b[61;2u\x1b[59;2u"}},
       {charKey('&'), charKey('!'), charKey('?'), charKey('"'), charKey('~'), charKey('+'), charKey(':')}},
      {"kitty keypad", {{"\x1b[57399u\x1b[57408u\x1b[57414u\x1b[57417u"}}, {charKey('0'), charKey('9'), kEnter, kLeft}},
      {"kitty modifier keys alone",
       {{"\x1b[57441;2u\x1b[57442;5:3u\x1b[57358;65u"}},
       {kModifierAloneKey, {kReport, "57442;5:3"}, {kReport, "57358;65"}}},

      // st outside keypad mode: Insert and Delete; with a parameter P is F1.
      {"st insert and delete", {{"\x1b[4h\x1b[P\x1b[1P\x1b[4l"}},
       {scanKey(scan::Insert), scanKey(scan::Delete), kF1, kUnknown}},

      // Keypad in application mode.
      {"keypad", {{"\x1bOp\x1bOy\x1bOn\x1bOM"}}, {charKey('0'), charKey('9'), charKey('.'), charKey(13)}},

      // Unknown sequences are swallowed whole, as one key.
      {"unknown csi", {{"\x1b[1;2za"}}, {kUnknown, charKey('a')}},
      {"intermediate bytes", {{"\x1b[1 qc"}}, {kUnknown, charKey('c')}},
      {"sub-parameters", {{"\x1b[27:5:13~d"}}, {kUnknown, charKey('d')}},
      {"unknown ss3", {{"\x1bOzq"}}, {kUnknown, charKey('q')}},
      {"escape merged with keys", {{"\x1bx\x1b\x7f"}}, {kEscapeKey, charKey('x'), kEscapeKey, kBackspace}},
      {"csi cut by a control", {{"\x1b[1\r"}}, {kUnknown, charKey(13)}},
      {"csi cut by escape", {{"\x1b[1\x1b[A"}}, {kUnknown, kUp}},
      {"escape then a utf-8 character", {{"\x1b\xc3\xa9"}}, {kEscapeKey, charKey(130)}},

      // Garbage is bounded.
      {"endless parameters", {{"\x1b[" + repeat('1', 100) + "Ab"}}, {kUnknown, charKey('b')}},
      {"endless sequence ends with the pause", {{"\x1b[" + repeat(';', 200)}, {"7", 100}}, {kUnknown, charKey('7')}},
      {"a sequence past the limit is dropped whole", {{"\x1b[" + repeat('1', 300) + "Ab"}}, {charKey('b')}},
      {"and so is one past the limit cut by the pause",
       {{"\x1b[" + repeat(';', 300)}, {"7", 100}},
       {charKey('7')}},
      {"a sequence at the limit is still one",
       {{"\x1b[?" + repeat('1', 252) + "c"}},
       {{kDa, "?" + repeat('1', 252)}}},

      // Sequences split across reads.
      {"split csi", {{"\x1b", 0}, {"[", 10}, {"A", 20}}, {kUp}},
      {"split modifier form", {{"\x1b[1;", 0}, {"5D", 5}}, {scanKey(scan::CtrlLeft)}},
      {"split linux F-key", {{"\x1b[", 0}, {"[C", 30}}, {kF3}},
      {"split utf-8", {{"\xc3", 0}, {"\xa9", 5}}, {charKey(130)}},

      // The Escape pause: 49 ms still continues a sequence, 50 ms does not.
      {"continuation at 49 ms", {{"\x1b", 0}, {"[A", 49}}, {kUp}},
      {"continuation at 50 ms", {{"\x1b", 0}, {"[A", 50}}, {kEscapeKey, charKey('['), charKey('A')}},
      {"each byte restarts the pause", {{"\x1b", 0}, {"[", 40}, {"B", 80}}, {kDown}},
      {"introducer alone, then the pause", {{"\x1b[", 0}, {"x", 60}}, {kUnknown, charKey('x')}},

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

      // Escape typed right before other keys, handed over in one read.
      {"escape in a number", {{"7000\x1b" "700"}}, typed("7000") + std::vector<Item>{kEscapeKey} + typed("700")},
      {"escape and enter, backspace, tab",
       {{"\x1b\r\x1b\x7f\x1b\x08\x1b\t"}},
       {kEscapeKey, kEnter, kEscapeKey, kBackspace, kEscapeKey, kBackspace, kEscapeKey, kTab}},
      {"escape and ctrl-c", {{"\x1b\x03"}}, {kEscapeKey, charKey(3)}},
      {"introducers alone are never an escape",
       {{"\x1b[", 0}, {"\x1bO", 100}, {"\x1bP", 200}, {"\x1b]", 300}},
       {kUnknown, kUnknown, kUnknown, kUnknown}},

      // Answers to questions, the program's or another's: never keys.
      {"cursor style answer", {{"\x1bP1$r2 q\x1b\\"}}, {{kDcs, "1$r2 q"}}},
      {"request not known", {{"\x1bP0$r\x1b\\"}}, {{kDcs, "0$r"}}},
      {"colour answer ended by BEL", {{"\x1b]12;rgb:ffff/0000/0000\x07"}}, {{kOsc, "12;rgb:ffff/0000/0000"}}},
      {"colour answer ended by ST", {{"\x1b]11;rgb:0000/0000/0000\x1b\\"}}, {{kOsc, "11;rgb:0000/0000/0000"}}},
      {"utf-8 in a title", {{"\x1b]l\xc3\xa9\x1b\\"}}, {{kOsc, "l\xc3\xa9"}}},
      {"device attributes", {{"\x1b[?64;1;2;6;22c\x1b[>41;354;0c"}}, {{kDa, "?64;1;2;6;22"}, {kDa, ">41;354;0"}}},
      {"xterm's device attributes, 32 bytes of parameters",
       {{"\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c"}},
       {{kDa, "?64;1;2;6;9;15;16;17;18;21;22;28"}}},
      {"cursor position reports", {{"\x1b[12;40R\x1b[?1;2R"}}, {{kCpr, "12;40"}, {kCpr, "?1;2"}}},
      {"mode report, not an rxvt shift key", {{"\x1b[?2004;2$y"}}, {{kReport, "?2004;2$"}}},
      {"other private reports", {{"\x1b[?1u\x1b[=1;2c"}}, {{kReport, "?1"}, {kReport, "=1;2"}}},
      {"answers amid keys",
       {{"a\x1bP1$r2 q\x1b\\b\x1b[A\x1b[?62cc\r"}},
       {charKey('a'), {kDcs, "1$r2 q"}, charKey('b'), kUp, {kDa, "?62"}, charKey('c'), kEnter}},
      {"a late answer at the main menu", {{"\x1bP1$r1 q\x1b\\"}, {"\x1b[?62c", 2000}}, {{kDcs, "1$r1 q"}, {kDa, "?62"}}},

      // Bracketed paste left on by another program: the markers are no keys,
      // and Ctrl-C and Escape inside a paste are the clipboard's, dropped.
      {"bracketed paste",
       {{"\x1b[200~1\x03" "2\x1b[201~\r"}},
       {{kPaste, "200"}, charKey('1'), charKey('2'), {kPaste, "201"}, kEnter}},
      {"escapes in a paste, and keys after it",
       {{"\x1b[200~a\x1b\x1b" "b\x1b\x1b[201~\x1b\x03"}},
       {{kPaste, "200"}, charKey('a'), charKey('b'), {kPaste, "201"}, kEscapeKey, charKey(3)}},
      {"a sequence in a paste is still one",
       {{"\x1b[200~\x1b[A\x1b[201~"}},
       {{kPaste, "200"}, kUp, {kPaste, "201"}}},
      {"a paste whose end never came is over after a pause",
       {{"\x1b[200~\x03", 0}, {"\x03", 500}, {"\x03", 500 + kPasteGapMs}},
       {{kPaste, "200"}, charKey(3)}},

      // Mouse and focus reports left on by another program.
      {"x10 wheel", {{"\x1b[M`!!\x1b[M`!!"}}, {{kMouse, "`!!"}, {kMouse, "`!!"}}},
      {"x10 takes any byte", {{"\x1b[M \xff\x1b" "a"}}, {{kMouse, " \xff\x1b"}, charKey('a')}},
      {"sgr mouse", {{"\x1b[<64;10;5M\x1b[<0;10;5m"}}, {{kMouse, "<64;10;5"}, {kMouse, "<0;10;5"}}},
      {"urxvt mouse", {{"\x1b[96;10;5M"}}, {{kMouse, "96;10;5"}}},
      {"focus in and out", {{"\x1b[I\x1b[O"}}, {{kFocus, ""}, {kFocus, ""}}},
      {"x10 cut short by the pause", {{"\x1b[M ", 0}, {"a", 100}}, {charKey('a')}},
      // Mode 1005: past column or row 95 a position is a two-byte character.
      {"utf-8 mouse at column 115, press and release",
       {{"\x1b[M \xc2\x93&\x1b[M#\xc2\x93&"}},
       {{kMouse, " \xc2\x93&"}, {kMouse, "#\xc2\x93&"}}},
      {"utf-8 mouse, both past 95, a key after",
       {{"\x1b[M`\xc2\x93\xc2\x80" "7"}},
       {{kMouse, "`\xc2\x93\xc2\x80"}, charKey('7')}},
      {"x10 row 165, a key after", {{"\x1b[M !\xc5z"}}, {{kMouse, " !\xc5"}, charKey('z')}},
      {"x10 row 165 at the end of input", {{"\x1b[M !\xc5"}}, {{kMouse, " !\xc5"}}},

      // A string cut off is one unknown key (a reply split by a slow link
      // must not type an Escape); what cut it starts afresh.
      {"string cut by the pause", {{"\x1bP12", 0}, {"3", 30}, {"4", 100}}, {kUnknown, charKey('4')}},
      {"string cut by enter", {{"\x1bP1\r"}}, {kUnknown, kEnter}},
      {"string cut by a sequence", {{"\x1b]ab\x1b[A"}}, {kUnknown, kUp}},
      {"string cut by escapes", {{"\x1bPa\x1b\x1b"}}, {kUnknown, kEscapeKey, kEscapeKey}},
      {"string and escape cut by the pause", {{"\x1b]a\x1b"}}, {kUnknown, kEscapeKey}},
      {"long answer, kept in part", {{"\x1bP" + repeat('x', 300) + "\x1b\\q"}}, {{kDcs, repeat('x', 256)}, charKey('q')}},
  };
  return table;
}

// Compares whole sequences, so a missing, extra or reordered item fails as well as a wrong one.
TEST(KeyDecoderTest, DecodesTheTable) {
  for (const Case& c : cases()) {
    EXPECT_EQ(text(decode(c.feeds)), text(c.items)) << c.name;
  }
}

// Whatever the reads: each case that arrives in one read decodes the same
// when it is cut in two at any byte, and when it comes a byte at a time
// (each within the Escape pause of the one before).
TEST(KeyDecoderTest, DecodesTheSameAtEveryByteBoundary) {
  for (const Case& c : cases()) {
    // Rows with several reads are left out because their times are part of what they test, and
    // cutting them again would change the expected result.
    if (c.feeds.size() != 1) continue;
    const std::string& bytes = c.feeds.front().bytes;
    const std::string expected = text(c.items);
    // A three-byte sequence is cut after byte 1 and after byte 2. A row of one byte has no inner
    // cut and is fed only by the bytewise run below.
    for (std::size_t cut = 1; cut < bytes.size(); ++cut) {
      // The second half comes 30 ms after the first, inside the 50 ms pause, so the cut alone must
      // not change the outcome.
      EXPECT_EQ(text(decode({{bytes.substr(0, cut), 0}, {bytes.substr(cut), 30}})), expected)
          << c.name << ", cut after byte " << cut;
    }
    std::vector<Feed> bytewise;
    // The index serves as the time, which puts the bytes 1 ms apart. As each byte restarts the
    // pause, even a long row never runs into it.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytewise.push_back({bytes.substr(i, 1), std::int64_t(i)});
    EXPECT_EQ(text(decode(bytewise)), expected) << c.name << ", a byte at a time";
  }
}

// The program has no Alt bindings: Escape and any printable key in one read
// are those two keys; the four introducers wait for what follows and, when
// nothing does, are one unknown key (as a sequence cut off).
TEST(KeyDecoderTest, EscapeThenEveryPrintableCharacter) {
  // Runs from the space to the tilde. 0x7F is left out because it decodes as backspace and has
  // rows of its own in the table.
  for (int c = 0x20; c < 0x7F; ++c) {
    const std::string bytes = {'\x1b', static_cast<char>(c)};
    const bool introducer = c == '[' || c == 'O' || c == 'P' || c == ']';
    KeyDecoder decoder;
    std::vector<Decoded> out;
    decoder.feed(bytes, 0, out);
    // Checked before any time passes: an Escape followed by an ordinary character must be given
    // out at once, and only an introducer may keep the decoder waiting.
    EXPECT_EQ(out.empty(), introducer) << "ESC " << char(c);
    // The bytes came at 0, so this is the exact moment at which the pause ends, and the limit
    // itself already counts as expired.
    decoder.expire(kEscapeTimeoutMs, out);
    const Key key = charKey(static_cast<std::uint8_t>(c));
    EXPECT_EQ(text(out), introducer ? keysText({kUnknown}) : keysText({kEscapeKey, key})) << "ESC " << char(c);
    out.clear();
    // The same decoder goes on, which also shows that the first round left nothing behind. After
    // an introducer the "1" is part of the unfinished sequence, so by 200 the three bytes still
    // make one unknown key; otherwise it is a third key.
    decoder.feed(bytes + "1", 100, out);  // and a key after it in the same read
    decoder.expire(200, out);
    EXPECT_EQ(text(out), introducer ? keysText({kUnknown}) : keysText({kEscapeKey, key, charKey('1')}))
        << "ESC " << char(c) << " 1";
  }
}

// The overload that fills a vector of keys leaves out the replies but must still consume them
// whole. The mouse report takes exactly three bytes after its "M", so "`!!" vanishes and the "b"
// right behind it remains a key.
TEST(KeyDecoderTest, KeysAloneDropTheReplies) {
  KeyDecoder decoder;
  std::vector<Key> keys;
  decoder.feed("a\x1b[M`!!b\x1bP1$r2 q\x1b\\", 0, keys);
  EXPECT_EQ(keysText(keys), keysText({charKey('a'), charKey('b')}));
}

// Two questions with different answers: holding() is true for any unfinished bytes,
// holdingSequence() only once something after the Escape has opened a sequence. The chunks come 1
// ms apart, so the pause plays no part and the reply is complete with its terminator.
TEST(KeyDecoderTest, HoldingASequenceMeansAReplyMayBeOnItsWay) {
  KeyDecoder decoder;
  std::vector<Decoded> out;
  decoder.feed("\x1b", 0, out);
  EXPECT_TRUE(decoder.holding());
  EXPECT_FALSE(decoder.holdingSequence()) << "a lone Escape is a key";
  decoder.feed("P1$r", 1, out);
  EXPECT_TRUE(decoder.holdingSequence());
  decoder.feed("2 q\x1b\\", 2, out);
  EXPECT_FALSE(decoder.holding());
  EXPECT_EQ(text(out), "{dcs:1$r2 q}");
}

// Here each byte is a character of its own, so 0xE9 gives 130 without waiting for a continuation
// byte. In UTF-8 the same letter takes the two bytes 0xC3 0xA9.
TEST(KeyDecoderTest, Latin1InputMapsToThePcSet) {
  EXPECT_EQ(text(decode({{"\xe9\xfc\xa7"}}, InputEncoding::Latin1)),
            keysText({charKey(130), charKey(129), kUnknownKey}));
}

// The Escape comes at 100 and is due at 100 + 50 = 150. At 130 there are 20 ms left, at 149 one,
// and expire(149) must still give nothing. Once nothing is held, the remaining time is -1, which
// means there is no deadline, whereas 0 would mean due now.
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

// finish() settles held bytes without looking at the clock; the reads are only 1 ms apart. A lone
// Escape becomes the Escape key, and a sequence cut after its introducer or a parameter becomes
// one unknown key. An open string with an Escape behind it gives both, in that order. The decoder
// is used again after each finish(), so it must be back in its starting state.
TEST(KeyDecoderTest, EndOfInputResolvesWhatIsHeld) {
  KeyDecoder decoder;
  std::vector<Key> keys;
  decoder.feed("a\x1b", 0, keys);
  decoder.finish(keys);
  EXPECT_EQ(keys, (std::vector<Key>{charKey('a'), kEscapeKey}));
  keys.clear();
  decoder.feed("\x1bO", 1, keys);
  decoder.finish(keys);
  EXPECT_EQ(keys, std::vector<Key>{kUnknownKey});
  keys.clear();
  decoder.feed("\x1bO5", 2, keys);
  decoder.finish(keys);
  EXPECT_EQ(keys, std::vector<Key>{kUnknownKey});
  keys.clear();
  decoder.feed("\x1b]ab\x1b", 3, keys);
  decoder.finish(keys);
  EXPECT_EQ(keys, (std::vector<Key>{kUnknownKey, kEscapeKey}));
  EXPECT_FALSE(decoder.holding());
}

// A reply that comes a byte at a time, 100 ms apart (a slow or jittery
// link), is one reply while answers are awaited; a lone Escape waits the
// longer pause then, and the usual one once no answers are awaited.
TEST(KeyDecoderTest, WhileAnswersAreAwaitedAReplyMayComeAByteAtATime) {
  const std::string replies = "\x1bP1$r2 q\x1b\\\x1b]12;rgb:0000/0000/0000\x07\x1b[?64;1c";
  for (const bool awaited : {true, false}) {
    KeyDecoder decoder;
    decoder.awaitAnswers(awaited);
    std::vector<Decoded> out;
    for (std::size_t i = 0; i < replies.size(); ++i) decoder.feed(replies.substr(i, 1), std::int64_t(i) * 100, out);
    decoder.expire(std::int64_t(replies.size()) * 100 + 1000, out);
    const std::string answers = "{dcs:1$r2 q}{osc:12;rgb:0000/0000/0000}{da:?64;1}";
    if (awaited) {
      EXPECT_EQ(text(out), answers);
    } else {
      EXPECT_NE(text(out), answers);
      EXPECT_NE(text(out).find(keysText({kEscapeKey})), std::string::npos) << "the fault: an Escape";
    }
  }
  KeyDecoder decoder;
  decoder.awaitAnswers(true);
  std::vector<Key> keys;
  decoder.feed("\x1b", 0, keys);
  EXPECT_EQ(decoder.msUntilExpiry(0), kAnswerPauseMs);
  decoder.expire(kAnswerPauseMs - 1, keys);
  EXPECT_TRUE(keys.empty());
  decoder.expire(kAnswerPauseMs, keys);
  EXPECT_EQ(keys, std::vector<Key>{kEscapeKey});
  decoder.awaitAnswers(false);
  decoder.feed("\x1b", 1000, keys);
  decoder.expire(1000 + kEscapeTimeoutMs, keys);
  EXPECT_EQ(keys, (std::vector<Key>{kEscapeKey, kEscapeKey}));
}

// The wait for answers may end in the middle of a reply (the last answer
// came first, or the wait ran out as a slow reply began): the reply keeps
// the longer pause it began under, while bytes that begin afterwards have
// the usual one.
TEST(KeyDecoderTest, AReplyBegunWhileAnswersWereAwaitedKeepsTheLongerPause) {
  const std::string reply = "\x1bP1$r2 q\x1b\\";
  for (std::size_t endsAfter = 1; endsAfter < reply.size(); ++endsAfter) {
    KeyDecoder decoder;
    decoder.awaitAnswers(true);
    std::vector<Decoded> out;
    for (std::size_t i = 0; i < reply.size(); ++i) {
      if (i == endsAfter) decoder.awaitAnswers(false);
      decoder.feed(reply.substr(i, 1), std::int64_t(i) * 100, out);
    }
    decoder.feed("\x1b", 2000, out);
    decoder.expire(2000 + kEscapeTimeoutMs, out);
    EXPECT_EQ(text(out), "{dcs:1$r2 q}" + keysText({kEscapeKey})) << "the wait ended after byte " << endsAfter;
  }
}

// One reading of a modifier parameter for every form: xterm's bits, the
// kitty protocol's higher ones, the locks that modify nothing.
TEST(KeyDecoderTest, ModifierParameters) {
  struct ModifierCase {
    int parameter;
    Modifiers modifiers;
  };
  const ModifierCase cases[] = {
      {0, {}}, {1, {}}, {2, {.shift = true}}, {3, {.other = true}}, {5, {.ctrl = true}},
      {6, {.shift = true, .ctrl = true}}, {7, {.ctrl = true, .other = true}}, {9, {.other = true}},
      {65, {}}, {129, {}}, {197, {.ctrl = true}}, {33, {.other = true}},
  };
  for (const ModifierCase& c : cases) EXPECT_EQ(modifiersOf(c.parameter), c.modifiers) << "parameter " << c.parameter;
  // The same parameter means the same in each form: Ctrl-Left as a letter,
  // the older letter form, a numbered key with Caps Lock, and Shift with it.
  EXPECT_EQ(text(decode({{"\x1b[1;5D\x1b[5D\x1bO5D\x1b[1;69D\x1b[4;69~\x1b[1;6D"}})),
            keysText({scanKey(scan::CtrlLeft), scanKey(scan::CtrlLeft), scanKey(scan::CtrlLeft),
                      scanKey(scan::CtrlLeft), scanKey(scan::CtrlEnd), kUnknownKey}));
}

// If the empty read at 40 restarted the pause, the Escape would not be due until 90 and expire(50)
// would give nothing.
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
