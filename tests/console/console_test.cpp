/*
 * Checks the console against a scripted terminal: what drawing leaves in the rows and where the
 * cursor ends up, how keys and pauses are waited for, and how the program is ended. A test queues
 * keys and gaps in milliseconds, calls the console, then reads back rows, cursor and the
 * terminal's clock, so times can be compared exactly. Script order matters, because a gap delays
 * whatever is queued after it. Ending the program arrives as a thrown ProgramExit carrying the
 * status. The last tests replace parts of the terminal with probes to see when the screen is
 * really handed over.
 */
#include "console/console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/program_errors.h"
#include "support/console_fixture.h"

namespace balanzo {
namespace {

using testing::ScriptedTerminal;
using testing::ConsoleFixture;

using ConsoleTest = ConsoleFixture;

TEST_F(ConsoleTest, SetColorsGivesTheAttribute) {
  console.writeChar('a');
  // 9 mod 8 is 1, so the attribute is 1 * 16 + 2 = 18.
  console.setColors(2, 9);    // background taken mod 8
  console.writeChar('b');
  // 17 is colour 1 plus 16; the 16 becomes the blink bit, giving 128 + 1.
  console.setColors(17, 0);   // foreground 16 and up blinks
  console.writeChar('c');
  console.present();
  const GridRow& first = terminal.shown().grid[0];
  EXPECT_EQ(first[0].attr, 15) << "cells on screen keep their colours";
  EXPECT_EQ(first[1].attr, 1 * 16 + 2);
  EXPECT_EQ(first[2].attr, 128 + 1);
  EXPECT_EQ(first[3].attr, 15) << "cleared in the colours of the clear";
}

TEST_F(ConsoleTest, EightyCharacterLineFillsTheRowWithoutABlankRow) {
  const std::string full(80, 'x');
  console.printLine(full);
  // The 80th character leaves the wrap pending, so the line end uses up that wrap instead of
  // adding a row of its own.
  EXPECT_EQ(console.row(), 2);
  EXPECT_EQ(console.column(), 1);
  console.printLine("next");
  EXPECT_EQ(row(1), full);
  EXPECT_EQ(row(2), "next");
}

TEST_F(ConsoleTest, LineEndOnRow24ScrollsAndKeepsRow25) {
  console.moveCursor(25, 1);
  console.printLine("bottom");
  // The line end from row 25 went to row 24 and scrolled.
  EXPECT_EQ(console.row(), 24);
  EXPECT_EQ(row(25), "bottom");
  console.moveCursor(1, 1);
  console.printLine("first");
  console.moveCursor(2, 1);
  console.printLine("second");
  console.moveCursor(24, 1);
  console.printLine("last");
  // Only rows 1 to 24 scroll: "first" drops off the top, "second" moves from 2 to 1, "last" from
  // 24 to 23, and row 25 stays put.
  EXPECT_EQ(row(1), "second");
  EXPECT_EQ(row(23), "last");
  EXPECT_EQ(row(24), "");
  EXPECT_EQ(row(25), "bottom");
  EXPECT_EQ(console.row(), 24);
}

TEST_F(ConsoleTest, TextThatDoesNotFitStartsOnTheNextRow) {
  // From column 50, 40 characters would reach column 89, so the whole text moves down rather than
  // being split. From column 41 they end exactly at 80.
  console.moveCursor(10, 50);
  console.printLine(std::string(40, 'a'));
  EXPECT_EQ(row(10), "");
  EXPECT_EQ(row(11), std::string(40, 'a'));
  console.moveCursor(12, 41);
  console.printLine(std::string(40, 'b'));  // exactly fits
  EXPECT_EQ(row(12), std::string(40, ' ') + std::string(40, 'b'));
}

TEST_F(ConsoleTest, OutputNeverClearsTheRestOfARow) {
  console.moveCursor(5, 1);
  console.printLine(std::string(60, 'z'));
  console.moveCursor(5, 1);
  // The 42 spaces overwrite the first 42 z's like any other character; the line end leaves the
  // other 18 alone.
  console.printLine(std::string(42, ' '));
  EXPECT_EQ(row(5), std::string(42, ' ') + std::string(18, 'z'));
}

TEST_F(ConsoleTest, PendingWrapAndControls) {
  console.moveCursor(3, 75);
  console.writeText("abcdef");
  // Column 81 means the row is full and the wrap still pending. The terminal is given 80, the last
  // real column, and only the next character moves to row 4.
  EXPECT_EQ(console.column(), 81);
  console.present();
  EXPECT_EQ(terminal.shown().cursorColumn, 80);
  console.writeChar('g');
  EXPECT_EQ(console.row(), 4);
  EXPECT_EQ(console.column(), 2);
  console.writeChar(9);  // tab to column 9
  EXPECT_EQ(console.column(), 9);
  console.writeChar(9);
  EXPECT_EQ(console.column(), 17);
  console.writeChar(29);
  EXPECT_EQ(console.column(), 16);
  console.writeChar(30);
  EXPECT_EQ(console.row(), 3);
  console.writeChar(11);
  EXPECT_EQ(console.row(), 1);
  EXPECT_EQ(console.column(), 1);
  console.writeChar(7);
  EXPECT_EQ(terminal.bells(), 1);
  // Landing on row 1, column 1 also shows that the bell before it neither moved the cursor nor
  // drew anything.
  console.writeChar(1);  // a glyph, not a control
  EXPECT_EQ(row(1).front(), '\x01');
}

TEST_F(ConsoleTest, KeyLabelLineIsRedrawnByClearScreenAndBlocksRow25) {
  console.toggleKeyLabels();
  console.clearScreen();
  EXPECT_EQ(row(25).substr(0, 9), "1       2");
  // The move is ignored as a whole: the cursor stays on row 1, where the clear put it.
  console.moveCursor(25, 5);
  EXPECT_EQ(console.row(), 1) << "row 25 is not accepted while the labels are shown";
  console.toggleKeyLabels();
  EXPECT_EQ(row(25), "");
}

TEST_F(ConsoleTest, KeysComeOneAtATimeInTheirOrder) {
  terminal.key(charKey(27)).key(scanKey(scan::Up)).keys("a").pause(100).keys("b");
  EXPECT_EQ(console.takeKey(), charKey(27));
  EXPECT_EQ(console.takeKey(), scanKey(scan::Up));
  EXPECT_TRUE(console.keyWaiting());
  EXPECT_EQ(console.peekKey(), charKey('a'));
  EXPECT_EQ(console.takeKey(), charKey('a'));
  EXPECT_FALSE(console.keyWaiting()) << "b has not come yet";
  EXPECT_EQ(terminal.now(), 0) << "asking waits for nothing";
  EXPECT_EQ(console.takeKey(), charKey('b'));
  EXPECT_EQ(terminal.now(), 100);
}

TEST_F(ConsoleTest, PauseLastsFiftyFiveTicks) {
  terminal.pause(10'000).keys("x");
  console.pauseSeconds(3);
  // 3 s is 54.6 ticks, rounded up to 55; 55 / 18.2 s is 3021.98 ms, cut to 3021.
  EXPECT_EQ(terminal.now(), 3021);  // 55 ticks of 1/18.2 s
  EXPECT_FALSE(console.keyWaiting());
}

TEST_F(ConsoleTest, PauseOfZeroOrHugeCountsWaitsOnlyForAKey) {
  for (std::int32_t seconds : {0, 131072}) {
    terminal.pause(100'000).keys("k");
    // The clock runs on from one round to the next, so each round measures from its own start.
    const std::int64_t before = terminal.now();
    console.pauseSeconds(seconds);
    EXPECT_EQ(terminal.now() - before, 100'000) << seconds;
    // Taking the key empties the queue; left pending, it would still be there in the next round.
    EXPECT_EQ(console.takeKey(), charKey('k'));
  }
}

TEST_F(ConsoleTest, KeyEndsThePauseAndStaysPending) {
  terminal.pause(1000).keys("m");
  console.pauseSeconds(3);
  EXPECT_EQ(terminal.now(), 1000);
  EXPECT_TRUE(console.keyWaiting());
  EXPECT_EQ(console.takeKey(), charKey('m'));
}

TEST_F(ConsoleTest, ModifierAloneEndsThePauseLeavingNothing) {
  // Each gap counts from the event before it, so the second modifier comes at 2000.
  terminal.pause(1000).key(kModifierAloneKey).pause(1000).key(kModifierAloneKey);
  console.pauseSeconds(3);
  EXPECT_EQ(terminal.now(), 1000);
  EXPECT_FALSE(console.keyWaiting());
  console.pauseSeconds(0);  // without a time limit too
  EXPECT_EQ(terminal.now(), 2000);
  EXPECT_FALSE(console.keyWaiting());
}

TEST_F(ConsoleTest, StopWithErrorShowsTheMessageAndEndsWith255) {
  console.moveCursor(5, 10);
  try {
    console.stopWithError("Overflow");
    FAIL();
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.status, 255);
  }
  EXPECT_EQ(row(6), "Overflow");
  // The prompt would stand here: a blank row after the message on row 6, then row 8.
  EXPECT_EQ(row(8), "") << "no closing prompt when the input is not a terminal";
}

// Keys typed ahead of the prompt are dropped, the prompt waits for a key of
// its own (q, a second later), and what came with that key is dropped too:
// the program's next key would be z.
TEST_F(ConsoleTest, ClosingPromptWaitsForOneKeyOnATerminal) {
  terminal.setInteractive(true);
  terminal.keys("early").pause(1000).keys("qr").pause(1000).keys("z");
  EXPECT_THROW(console.stopWithError("Disk full", "balanzo.ini"), ProgramExit);
  // The message starts on a fresh row even with the cursor at the start of row 1, and the file
  // name is joined on with "in".
  EXPECT_EQ(row(2), "Disk full in balanzo.ini");
  EXPECT_EQ(row(3), "");
  EXPECT_EQ(row(4), "Press any key to return to system");
  EXPECT_EQ(console.row(), 5);
  EXPECT_EQ(terminal.now(), 1000) << "the keys typed ahead did not answer it";
  EXPECT_FALSE(console.keyWaiting()) << "the key that came with the answer is dropped";
  EXPECT_EQ(console.takeKey(), charKey('z'));
}

// The terminal sees the screen when the program waits and before the bell,
// never on the way there.
TEST(ConsolePresentTest, ScreenReachesTheTerminalOnlyWhenTheProgramWaits) {
  struct Probe : ScriptedTerminal {
    std::vector<std::string> events;
    void show(const ScreenView& view) override {
      ScriptedTerminal::show(view);
      std::string text;
      for (const Cell& cell : view.grid[0]) text.push_back(static_cast<char>(cell.ch));
      // For a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the text is
      // empty.
      events.push_back("show " + text.substr(0, text.find_last_not_of(' ') + 1));
    }
    void bell() override { events.push_back("bell"); }
  } probe;
  Console c{probe};
  probe.pause(2000).keys("k");
  c.clearScreen();
  c.printLine("first");
  c.moveCursor(1, 1);
  c.printLine("second");
  EXPECT_TRUE(probe.events.empty()) << "drawing alone shows nothing";
  c.beep();
  c.writeChar(7);
  c.pauseSeconds(1);  // over before the key comes
  c.clearScreen();
  c.printLine("flash");
  c.clearScreen();
  c.printLine("third");
  c.waitAnyKey();
  EXPECT_EQ(probe.events, (std::vector<std::string>{"show second", "bell", "show second", "bell", "show second",
                                                    "show third"}));
  // Four shows but two screens: showing an unchanged screen again does not add one.
  EXPECT_EQ(probe.screens().size(), 2u) << "the screen between the waits never reached the terminal";
}

// Taking a key is the one wait: the screen is shown and the terminal asked
// once when no key is pending, and not at all for a key typed ahead.
TEST(ConsolePresentTest, TakingAKeyShowsTheScreenOnlyWhenItWaits) {
  struct Probe : ScriptedTerminal {
    int waits = 0;
    bool waitForKeys(std::vector<Key>& keys, int timeoutMs) override {
      ++waits;
      return ScriptedTerminal::waitForKeys(keys, timeoutMs);
    }
  } probe;
  Console c{probe};
  // Both keys arrive in a single wait, so b is already pending when a is taken.
  probe.pause(10).keys("ab");
  c.printLine("first");
  EXPECT_EQ(c.takeKey(), charKey('a'));
  EXPECT_EQ(probe.shows(), 1);
  EXPECT_EQ(probe.waits, 1);
  c.printLine("second");
  EXPECT_EQ(c.takeKey(), charKey('b'));
  EXPECT_EQ(probe.shows(), 1) << "b was typed ahead";
  EXPECT_EQ(probe.waits, 1);
  EXPECT_EQ(probe.row(1), "first");
}

TEST_F(ConsoleTest, EndOfInputEndsTheWaitWithStatusZero) {
  try {
    // Nothing is scripted, so the input is at its end at once. That is an ordinary exit with
    // status 0, unlike the 255 of an error.
    console.waitAnyKey();
    FAIL();
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.status, 0);
  }
}

}  // namespace
}  // namespace balanzo
