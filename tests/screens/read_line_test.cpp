/*
 * Drives readLine and inputNumber from a scripted terminal to check how typed text is edited,
 * wrapped, limited and returned. The keys and pauses are queued before the read that takes them,
 * since that read consumes the script inside a single call. Afterwards the cases compare the
 * returned text with the screen rows, the bell count or the clock. The fixture's own prompt stands
 * on row 11, so its longer answers continue on the rows below.
 */
#include "screens/read_line.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/program_errors.h"
#include "screens/line_input.h"
#include "support/console_fixture.h"

namespace balanzo {
namespace {

using testing::ScriptedTerminal;
using testing::ConsoleFixture;

// The line typed on the screen; some cases read it through a number prompt,
// whose answer tells what the line held.
class ReadLineTest : public ConsoleFixture {
 protected:
  // Only queues the keys; nothing is read until line() or number() runs, so call this first.
  void answer(const std::string& text) { terminal.keys(text).pause(10).keys("\r").pause(10); }
  std::string line() {
    // The prompt takes 10 of the row's 80 columns, which leaves 70 for the text.
    console.moveCursor(11, 1);
    console.writeText("  WEIGHT? ");
    return readLine(console);
  }
  float number() {
    console.moveCursor(11, 1);
    // The prompt is passed without "? " because inputNumber adds it.
    return inputNumber(console, "  WEIGHT");
  }
};

TEST_F(ReadLineTest, EscapeRemovesTheTextAndKeepsThePrompt) {
  terminal.keys("999").pause(10).key(charKey(27)).pause(10).keys("4\r");
  EXPECT_EQ(line(), "4");
  EXPECT_EQ(row(11), "  WEIGHT? 4");
}

TEST_F(ReadLineTest, EditingRedrawsOnlyWhatChangedAndBlanksTheRest) {
  // Home and Delete make 2345, then End and Backspace make 234. The text shrinks by two
  // characters, so two old cells at its end must be blanked.
  terminal.keys("12345").pause(10).key(scanKey(scan::Home)).pause(10).key(scanKey(scan::Delete)).pause(10);
  terminal.key(scanKey(scan::End)).pause(10).key(charKey(8)).pause(10).keys("\r");
  EXPECT_EQ(line(), "234");
  EXPECT_EQ(row(11), "  WEIGHT? 234");
}

TEST_F(ReadLineTest, LongTextContinuesOnTheNextRow) {
  const std::string digits(75, '1');
  answer(digits);
  EXPECT_THROW(number(), ProgramExit);  // 1E74 is too large; the script then ends
  EXPECT_EQ(row(11), "  WEIGHT? " + digits.substr(0, 70));
  EXPECT_EQ(row(12), digits.substr(70));
  EXPECT_EQ(row(14), "Overflow");
}

TEST_F(ReadLineTest, TextReachingRow24ScrollsWithIt) {
  const std::string digits(100, '2');
  console.moveCursor(24, 1);
  terminal.keys(digits.substr(0, 10));
  for (char c : digits.substr(10)) terminal.pause(1).key(charKey(static_cast<std::uint8_t>(c)));
  // The scroll has moved the first digit up a row, so Home must follow it there. The 3 then
  // overwrites that digit, leaving 100 characters: 77 beside the three-column prompt and 23 on the
  // next row.
  terminal.pause(1).key(scanKey(scan::Home)).pause(1).keys("3").pause(1).keys("\r");
  EXPECT_THROW(inputNumber(console, "N"), ProgramExit);
  // The answer scrolled the screen once, and its refusal three times more.
  EXPECT_EQ(row(20), "N? 3" + digits.substr(1, 76));
  EXPECT_EQ(row(21), digits.substr(77));
  EXPECT_EQ(row(22), "Overflow");
  EXPECT_EQ(row(23), "Redo from start");
}

TEST_F(ReadLineTest, TwoHundredFiftySixthCharacterBeeps) {
  std::string text(256, '0');
  for (char c : text) terminal.pause(1).key(charKey(static_cast<std::uint8_t>(c)));
  // The 256th zero was refused, so Backspace removes the 255th and 254 remain.
  terminal.pause(1).key(charKey(8)).pause(1).keys("\r");
  console.moveCursor(11, 1);
  EXPECT_EQ(readLine(console), std::string(254, '0'));
  EXPECT_EQ(terminal.bells(), 1);
}

// Typeahead and pastes come in groups of 16; past the limit, the first 255
// characters are kept and each one after beeps, with no hole in the middle.
TEST_F(ReadLineTest, TypeaheadPastTheLimitKeepsTheFirstCharacters) {
  struct Case {
    std::string typed;
    std::string line;
    int bells;
  };
  // 260 characters in a repeating pattern, so a dropped or misplaced one within the kept 255 would
  // show; the other 5 beep.
  std::string fives;
  for (int i = 0; i < 52; ++i) fives += "12345";
  const Case cases[] = {
      {fives, fives.substr(0, 255), 5},
      {std::string(259, '0') + "7", std::string(255, '0'), 5},
      {std::string(250, '0') + "123456789", std::string(250, '0') + "12345", 4},
  };
  for (const Case& c : cases) {
    // A fresh terminal for each case starts its bell count at zero.
    ScriptedTerminal script;
    Console pasted(script);
    script.pause(1).keys(c.typed).pause(1).keys("\r");
    EXPECT_EQ(readLine(pasted), c.line) << c.typed.size() << " typed";
    EXPECT_EQ(script.bells(), c.bells) << c.typed.size() << " typed";
  }
  std::string first(250, '0');
  for (char c : first) terminal.pause(1).key(charKey(static_cast<std::uint8_t>(c)));
  terminal.pause(1).keys("0000000000").pause(1).keys("\r");  // ten at once: five fit
  EXPECT_EQ(line(), std::string(255, '0'));
  EXPECT_EQ(terminal.bells(), 5);
  // 70 zeros on row 11 and 80 each on rows 12 and 13 make 230, so 25 of the 255 reach row 14.
  EXPECT_EQ(row(14), std::string(25, '0'));
  EXPECT_EQ(row(15), "");
}

TEST_F(ReadLineTest, CtrlCWritesBreakAfterTheTextAndEndsWithZero) {
  terminal.setInteractive(true);
  // Home leaves the cursor on the 1, yet *Break* must come after the 5 and overwrite nothing.
  terminal.keys("12345").pause(10).key(scanKey(scan::Home)).pause(10).key(charKey(3)).keys("zz");
  // The q answers the closing prompt; the later keys must stay unread.
  terminal.pause(1000).keys("q").pause(1000).keys("left over");
  try {
    line();
    FAIL();
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.status, 0);
  }
  EXPECT_EQ(row(11), "  WEIGHT? 12345*Break*");
  EXPECT_EQ(row(12), "Press any key to return to system") << "after the keys typed with Ctrl-C were dropped";
  EXPECT_EQ(console.row(), 13);
  EXPECT_FALSE(terminal.exhausted()) << "one key ended the closing prompt";
}

TEST_F(ReadLineTest, CtrlTShowsTheKeyLabelLine) {
  terminal.key(charKey(20)).pause(10).keys("1\r");
  EXPECT_EQ(line(), "1");
  EXPECT_EQ(row(25).substr(0, 9), "1       2");
  console.clearScreen();
  EXPECT_EQ(row(25).substr(0, 9), "1       2") << "the line stays on through a clear";
  terminal.key(charKey(20)).pause(10).keys("\r");
  // Called only to take the second Ctrl-T; the empty answer doesn't matter.
  line();
  EXPECT_EQ(row(25), "") << "a second Ctrl-T takes it away";
}

TEST_F(ReadLineTest, CursorIsShownOnlyWhileWaitingInTheModesShape) {
  struct Probe : ScriptedTerminal {
    std::vector<std::pair<bool, CursorShape>> seen;
    // Records the cursor state of each frame shown, so the test can look back at frames from
    // during the wait.
    void show(const ScreenView& view) override { seen.emplace_back(view.cursorVisible, view.cursorShape); }
  } probe;
  Console c{probe};
  probe.keys("1").pause(1).key(scanKey(scan::Insert)).pause(1).keys("\r");
  c.moveCursor(11, 1);
  EXPECT_EQ(readLine(c), "1");
  // Shows one more frame, so the last one recorded dates from after the line was finished.
  c.present();
  EXPECT_FALSE(probe.seen.back().first) << "hidden once the line is done";
  bool sawBlock = false, sawUnderline = false;
  for (auto [visible, shape] : probe.seen) {
    if (visible) (shape == CursorShape::Block ? sawBlock : sawUnderline) = true;
  }
  EXPECT_TRUE(sawBlock);
  EXPECT_TRUE(sawUnderline);
}

// Shift, Ctrl or Alt pressed alone ends the pause and nothing else: no
// key is left for the next wait or for the line that follows.
TEST_F(ReadLineTest, ModifierAloneReachesNoOtherWait) {
  // The modifiers surround the a, and another arrives at 500 during waitAnyKey; the w at 1000 is
  // the first real key after it.
  terminal.key(kModifierAloneKey).keys("a").key(kModifierAloneKey).pause(500).key(kModifierAloneKey);
  terminal.pause(500).keys("w").pause(100).keys("7").pause(100).key(kModifierAloneKey).pause(100).keys("\r");
  EXPECT_EQ(console.takeKey(), charKey('a'));
  EXPECT_FALSE(console.keyWaiting());
  console.waitAnyKey();
  EXPECT_EQ(terminal.now(), 1000) << "the wait went on to the key";
  // The w was used up by the wait, so the line holds only the 7, and the modifier before Enter
  // adds nothing.
  EXPECT_EQ(readLine(console), "7");
  EXPECT_FALSE(console.keyWaiting());
}

}  // namespace
}  // namespace balanzo
