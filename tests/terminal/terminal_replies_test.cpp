/*
 * Feeds byte strings to a ReplyScanner the way a terminal might deliver them, and checks that
 * answers to queries are kept apart from keys typed meanwhile. feed() sorts the bytes as they
 * come, answered() turns true at the attributes answer (ESC [ ? ... c), and finish() gives up
 * waiting and releases whatever is still held. takeOthers() then hands over the bytes that were no
 * answer, in the order they came.
 */
#include "terminal/terminal_replies.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace balanzo {
namespace {

struct Case {
  const char* name;
  std::vector<std::string> chunks;  // as they arrive
  // Empty when no usable style came: none was reported, the request was refused, or the number was
  // above 6.
  std::optional<int> style;
  bool answered;
  std::string others;  // after the answers are over
};

TEST(ReplyScannerTest, ReadsTheAnswersApartFromTypedKeys) {
  const std::string st = "\x1b\\";
  const Case cases[] = {
      {"xterm: steady block", {"\x1bP1$r2 q" + st + "\x1b[?64;1;2;6;22c"}, 2, true, ""},
      {"every style from 0 to 6", {"\x1bP1$r6 q" + st, "\x1b[?1;2c"}, 6, true, ""},
      {"default style 0", {"\x1bP1$r0 q" + st + "\x1b[?62c"}, 0, true, ""},
      {"request not known", {"\x1bP0$r" + st + "\x1b[?65;1c"}, std::nullopt, true, ""},
      {"no DECRQSS at all: only the attributes", {"\x1b[?6c"}, std::nullopt, true, ""},
      {"split anywhere", {"\x1b", "P1", "$r4", " q\x1b", "\\\x1b[", "?6", "2c"}, 4, true, ""},
      {"keys before, between and after",
       {"a\x1bP1$r2 q" + st + "b\x1b[A\x1b[?62cc\r"}, 2, true, "ab\x1b[Ac\r"},
      {"a key sequence is no answer", {"\x1b[?1;2R", "\x1b[?62c"}, std::nullopt, true, "\x1b[?1;2R"},
      {"a style out of range is ignored", {"\x1bP1$r7 q" + st + "\x1bP1$r12 q" + st + "\x1b[?62c"},
       std::nullopt, true, ""},
      {"not DECSCUSR", {"\x1bP1$r0 m" + st + "\x1b[?62c"}, std::nullopt, true, ""},
      {"nothing answers: typed keys and a lone Escape", {"xy\x1b"}, std::nullopt, false, "xy\x1b"},
      {"an answer cut off is given back", {"\x1bP1$r2 q"}, std::nullopt, false, "\x1bP1$r2 q"},
      {"Alt-P is no answer", {"\x1bPz"}, std::nullopt, false, "\x1bPz"},
  };
  for (const Case& c : cases) {
    ReplyScanner scanner;
    for (const std::string& chunk : c.chunks) scanner.feed(chunk);
    // Asked before finish(), so the result rests on the bytes alone and not on the wait being
    // given up.
    EXPECT_EQ(scanner.answered(), c.answered) << c.name;
    scanner.finish();
    EXPECT_EQ(scanner.cursorStyle(), c.style) << c.name;
    EXPECT_EQ(scanner.takeOthers(), c.others) << c.name;
  }
}

TEST(ReplyScannerTest, HoldsOnlyWhatMayStillBecomeAnAnswer) {
  ReplyScanner scanner;
  // The k can go out at once, but ESC [ ? 6 may still grow into an attributes answer and stays
  // held.
  scanner.feed("k\x1b[?6");
  EXPECT_EQ(scanner.takeOthers(), "k");
  EXPECT_TRUE(scanner.holding());
  EXPECT_FALSE(scanner.holdingWhatMayBeTyped()) << "an answer on its way";
  scanner.feed("2c\x1b");  // answered: the Escape after it is typed
  EXPECT_TRUE(scanner.answered());
  EXPECT_EQ(scanner.takeOthers(), "\x1b");
  // Taking empties the store, so no key is delivered twice.
  EXPECT_EQ(scanner.takeOthers(), "");
  EXPECT_FALSE(scanner.holding());
}

TEST(ReplyScannerTest, ALoneEscapeGivenBackGoesOnScanning) {
  ReplyScanner scanner;
  scanner.feed("\x1b");
  EXPECT_TRUE(scanner.holdingWhatMayBeTyped());
  scanner.finish();  // a pause: it was the Escape key
  EXPECT_EQ(scanner.takeOthers(), "\x1b");
  scanner.feed("\x1bP1$r4 q\x1b\\\x1b[?6c");
  EXPECT_EQ(scanner.cursorStyle(), 4);
  EXPECT_TRUE(scanner.answered());
  EXPECT_EQ(scanner.takeOthers(), "");
}

}  // namespace
}  // namespace balanzo
