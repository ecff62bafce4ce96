/*
 * Runs inputNumber and inputWord on a scripted terminal and checks the value returned and the rows
 * left on the screen. A test queues its answers before the call, which reads them in order and
 * asks again after a refused one. A test of a refusal therefore queues an accepted answer last.
 */
#include "screens/line_input.h"

#include <gtest/gtest.h>

#include <string>

#include "support/console_fixture.h"

namespace balanzo {
namespace {

using testing::ConsoleFixture;

class LineInputTest : public ConsoleFixture {
 protected:
  // Each answer is typed, then Enter, with a pause so that it is not typeahead.
  void answer(const std::string& text) { terminal.keys(text).pause(10).keys("\r").pause(10); }
  // The prompt starts at the cursor, so the row numbers in the number tests count from row 11.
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
  // Blanks inside a number are dropped, so 1 5 gives 15, and 1E-50 is too small for a float and
  // gives 0.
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
  // Redo from start covers just the first 15 characters of this text, so SELECT and what follows
  // remain.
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
  // The message takes row 13 and pushes the new prompt from row 14 to 15.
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
  // Refusals without a message move the prompt down three rows at a time, from 11 to 14 to 17.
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
  // Quotes keep a comma in the word, and the closing quote may be missing.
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
  // An unquoted comma and text after a closing quote are refused.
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

}  // namespace
}  // namespace balanzo
