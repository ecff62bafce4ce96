#include "screens/line_input.h"

#include <gtest/gtest.h>

#include <string>

#include "core/program_errors.h"
#include "support/console_fixture.h"

namespace balanzo {
namespace {

using testing::ScriptedTerminal;
using testing::ConsoleFixture;

class LineInputTest : public ConsoleFixture {
 protected:
  // Each answer is typed, then Enter, with a pause so that it is not typeahead.
  void answer(const std::string& text) { terminal.keys(text).pause(10).keys("\r").pause(10); }
  float number(const char* prompt = "  WEIGHT") {
    console.moveCursor(11, 1);
    return inputNumber(console, prompt);
  }
};

TEST_F(LineInputTest, NumbersThatAreTaken) {
  struct Case {
    const char* typed;
    float value;
  };
  for (const Case& c : {Case{"", 0}, Case{"  12.5  ", 12.5f}, Case{"70!", 70}, Case{"1 5", 15}, Case{"- 5", -5},
                        Case{"5e2", 500}, Case{"&hff", 255}, Case{"1E-50", 0}, Case{".", 0}}) {
    answer(c.typed);
    EXPECT_EQ(number(), c.value) << c.typed;
    EXPECT_EQ(row(13), "") << c.typed;
  }
}

TEST_F(LineInputTest, PromptAndAnswerStayOnTheRow) {
  answer("123");
  number("  RIGHT FRONT WEIGHT");
  EXPECT_EQ(row(11), "  RIGHT FRONT WEIGHT? 123");
  EXPECT_EQ(console.row(), 12);
  EXPECT_EQ(console.column(), 1);
}

TEST_F(LineInputTest, RefusedAnswerAsksAgainBelowRedoFromStart) {
  console.moveCursor(13, 1);
  console.printLine("  PRESS KEY TO SELECT AND SOME MORE TEXT");
  answer("12,5");
  answer("7");
  EXPECT_EQ(number(), 7.0f);
  EXPECT_EQ(row(11), "  WEIGHT? 12,5");
  EXPECT_EQ(row(12), "");
  EXPECT_EQ(row(13), "Redo from startSELECT AND SOME MORE TEXT");
  EXPECT_EQ(row(14), "  WEIGHT? 7");
}

TEST_F(LineInputTest, ErrorMessagesStandAboveRedoFromStart) {
  struct Case {
    const char* typed;
    const char* message;
  };
  for (const Case& c : {Case{"1E39", "Overflow"}, Case{"70.5%", "Type mismatch"}}) {
    console.clearScreen();
    answer(c.typed);
    answer("1");
    EXPECT_EQ(number(), 1.0f);
    EXPECT_EQ(row(13), c.message);
    EXPECT_EQ(row(14), "Redo from start");
    EXPECT_EQ(row(15), "  WEIGHT? 1");
  }
}

TEST_F(LineInputTest, LettersAreRefusedWithoutMessage) {
  answer("abc");
  answer("5x");
  answer("");
  EXPECT_EQ(number(), 0.0f);
  EXPECT_EQ(row(13), "Redo from start");
  EXPECT_EQ(row(16), "Redo from start");
  EXPECT_EQ(row(17), "  WEIGHT?");
}

TEST_F(LineInputTest, Words) {
  struct Case {
    const char* typed;
    const char* word;
  };
  for (const Case& c : {Case{"  metric  ", "metric"}, Case{"\"a, b\"", "a, b"}, Case{"\"open, end", "open, end"},
                        Case{"\"quoted\"  ", "quoted"}, Case{"", ""}, Case{"Imperial  ", "Imperial"}}) {
    console.clearScreen();
    answer(c.typed);
    console.moveCursor(10, 1);
    EXPECT_EQ(inputWord(console, "UNITS?"), c.word) << c.typed;
    EXPECT_EQ(row(10).substr(0, 7), "UNITS??");
    EXPECT_EQ(row(12), "") << c.typed;
  }
}

TEST_F(LineInputTest, WordsThatAreRefused) {
  for (const char* typed : {"m,i", "\"ab\"c"}) {
    console.clearScreen();
    answer(typed);
    answer("m");
    console.moveCursor(10, 1);
    EXPECT_EQ(inputWord(console, "UNITS?"), "m");
    EXPECT_EQ(row(12), "Redo from start") << typed;
    EXPECT_EQ(row(13), "UNITS?? m");
  }
}

TEST_F(LineInputTest, EscapeRemovesTheTextAndKeepsThePrompt) {
  terminal.keys("999").pause(10).key(charKey(27)).pause(10).keys("4\r");
  EXPECT_EQ(number(), 4.0f);
  EXPECT_EQ(row(11), "  WEIGHT? 4");
}

TEST_F(LineInputTest, EditingRedrawsOnlyWhatChangedAndBlanksTheRest) {
  terminal.keys("12345").pause(10).key(scanKey(scan::Home)).pause(10).key(scanKey(scan::Delete)).pause(10);
  terminal.key(scanKey(scan::End)).pause(10).key(charKey(8)).pause(10).keys("\r");
  EXPECT_EQ(number(), 234.0f);
  EXPECT_EQ(row(11), "  WEIGHT? 234");
}

TEST_F(LineInputTest, LongTextContinuesOnTheNextRow) {
  const std::string digits(75, '1');
  answer(digits);
  EXPECT_THROW(number(), ProgramExit);  // 1E74 is too large; the script then ends
  EXPECT_EQ(row(11), "  WEIGHT? " + digits.substr(0, 70));
  EXPECT_EQ(row(12), digits.substr(70));
  EXPECT_EQ(row(14), "Overflow");
}

TEST_F(LineInputTest, TextReachingRow24ScrollsWithIt) {
  const std::string digits(100, '2');
  console.moveCursor(24, 1);
  terminal.keys(digits.substr(0, 10));
  for (char c : digits.substr(10)) terminal.pause(1).key(charKey(static_cast<std::uint8_t>(c)));
  terminal.pause(1).key(scanKey(scan::Home)).pause(1).keys("3").pause(1).keys("\r");
  EXPECT_THROW(inputNumber(console, "N"), ProgramExit);
  // The answer scrolled the screen once, and its refusal three times more.
  EXPECT_EQ(row(20), "N? 3" + digits.substr(1, 76));
  EXPECT_EQ(row(21), digits.substr(77));
  EXPECT_EQ(row(22), "Overflow");
  EXPECT_EQ(row(23), "Redo from start");
}

TEST_F(LineInputTest, TwoHundredFiftySixthCharacterBeeps) {
  std::string text(256, '0');
  for (char c : text) terminal.pause(1).key(charKey(static_cast<std::uint8_t>(c)));
  terminal.pause(1).key(charKey(8)).pause(1).keys("\r");
  console.moveCursor(11, 1);
  EXPECT_EQ(readLine(console), std::string(254, '0'));
  EXPECT_EQ(terminal.bells(), 1);
}

TEST_F(LineInputTest, TypeaheadOverTheLimitIsRefusedWithOneBeep) {
  std::string first(250, '0');
  for (char c : first) terminal.pause(1).key(charKey(static_cast<std::uint8_t>(c)));
  terminal.pause(1).keys("0000000000").pause(1).keys("\r");  // ten at once: the group is refused
  EXPECT_EQ(number(), 0.0f);
  EXPECT_EQ(terminal.bells(), 1);
  EXPECT_EQ(row(14), std::string(20, '0'));
  EXPECT_EQ(row(15), "");
}

TEST_F(LineInputTest, CtrlCWritesBreakAfterTheTextAndEndsWithZero) {
  terminal.setInteractive(true);
  terminal.keys("12345").pause(10).key(scanKey(scan::Home)).pause(10).key(charKey(3)).keys("zz");
  terminal.pause(1000).keys("q").pause(1000).keys("left over");
  try {
    number();
    FAIL();
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.status, 0);
  }
  EXPECT_EQ(row(11), "  WEIGHT? 12345*Break*");
  EXPECT_EQ(row(12), "Press any key to return to system") << "after the keys typed with Ctrl-C were dropped";
  EXPECT_EQ(console.row(), 13);
  EXPECT_FALSE(terminal.exhausted()) << "one key ended the closing prompt";
}

TEST_F(LineInputTest, CtrlTShowsTheKeyLabelLine) {
  terminal.key(charKey(20)).pause(10).keys("1\r");
  EXPECT_EQ(number(), 1.0f);
  EXPECT_EQ(row(25).substr(0, 3), "1  ");
  EXPECT_TRUE(console.keyLabelsShown());
}

TEST_F(LineInputTest, CursorIsShownOnlyWhileWaitingInTheModesShape) {
  struct Probe : ScriptedTerminal {
    std::vector<std::pair<bool, CursorShape>> seen;
    void show(const ScreenView& view) override { seen.emplace_back(view.cursorVisible, view.cursorShape); }
  } probe;
  Console c{probe};
  probe.keys("1").pause(1).key(scanKey(scan::Insert)).pause(1).keys("\r");
  c.moveCursor(11, 1);
  inputNumber(c, "X");
  EXPECT_FALSE(c.view().cursorVisible);
  bool sawBlock = false, sawUnderline = false;
  for (auto [visible, shape] : probe.seen) {
    if (visible) (shape == CursorShape::Block ? sawBlock : sawUnderline) = true;
  }
  EXPECT_TRUE(sawBlock);
  EXPECT_TRUE(sawUnderline);
}

// Shift, Ctrl or Alt pressed alone ends the pause and nothing else: no
// key is left for the next poll or for the line that follows.
TEST_F(LineInputTest, ModifierAloneReachesNoOtherWait) {
  terminal.key(kModifierAloneKey).keys("a").key(kModifierAloneKey).pause(500).key(kModifierAloneKey);
  terminal.pause(500).keys("w").pause(100).keys("7").pause(100).key(kModifierAloneKey).pause(100).keys("\r");
  EXPECT_EQ(console.pollKey(), "a");
  EXPECT_EQ(console.pollKey(), "");
  console.waitAnyKey();
  EXPECT_EQ(terminal.now(), 1000) << "the wait went on to the key";
  EXPECT_EQ(readLine(console), "7");
  EXPECT_FALSE(console.keyPending());
}

}  // namespace
}  // namespace balanzo
