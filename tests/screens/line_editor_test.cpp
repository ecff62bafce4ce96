/*
 * Feeds key codes to a LineEditor and checks the text, cursor, insert mode, reported outcome and
 * first changed position that result. The single-line editing cases sit in one table whose rows
 * run through one parameterised test, each on a new editor, so no row depends on another. The
 * other tests cover what that table leaves out: the outcome returned for special keys, the
 * 255-character limit, and where redrawing must begin. Editor state carries over from key to key,
 * so the order within a sequence is part of what is tested.
 */
#include "screens/line_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace balanzo {
namespace {

using Outcome = LineEditor::Outcome;

// Keys come in two kinds that must not be mixed up: scanKey takes a scan code, charKey a character
// code. Code 200 shows the difference in the tests below: as a character it is typed into the
// text, as a scan code it only beeps.
constexpr Key kLeft = scanKey(scan::Left), kRight = scanKey(scan::Right), kHome = scanKey(scan::Home),
              kEnd = scanKey(scan::End), kIns = scanKey(scan::Insert), kDel = scanKey(scan::Delete),
              kCtrlLeft = scanKey(scan::CtrlLeft), kCtrlRight = scanKey(scan::CtrlRight),
              kCtrlEnd = scanKey(scan::CtrlEnd), kBackspace = charKey(8), kTab = charKey(9),
              kEscape = charKey(27);

// The cast keeps a byte above 127 as 128 to 255 where char is signed, instead of a negative
// number.
std::vector<Key> typed(const std::string& text) {
  std::vector<Key> keys;
  for (char c : text) keys.push_back(charKey(static_cast<std::uint8_t>(c)));
  return keys;
}

// One table row: the keys to send to an empty editor, then the state expected after the last one.
// The name becomes part of the test's name, so it must be unique and made of letters and digits.
struct EditCase {
  const char* name;
  std::vector<Key> keys;
  std::string text;
  std::size_t cursor;
  bool insert;
};

// Lets a table row chain typed text and special keys in the order they are pressed. The left side
// is taken by value, so it can be extended and returned without changing the caller's vector.
std::vector<Key> operator+(std::vector<Key> a, const std::vector<Key>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class LineEditorKeys : public ::testing::TestWithParam<EditCase> {};

// Ignores what apply returns; only the end state counts here, so a beep in a row would go
// unnoticed.
TEST_P(LineEditorKeys, GiveTextCursorAndMode) {
  const EditCase& c = GetParam();
  LineEditor editor;
  for (Key key : c.keys) editor.apply(key);
  EXPECT_EQ(editor.text(), c.text);
  EXPECT_EQ(editor.cursor(), c.cursor);
  EXPECT_EQ(editor.insertMode(), c.insert);
}

// Plain moves, Ctrl+End and Escape switch insert mode off, while Delete, Backspace and Tab leave
// it on. Tab goes to the next multiple of eight, so column 3 gives 8 and column 8 gives 16. A
// point separates words: from the end of "12.5" the first Ctrl+Left stops at 3, on the "5", and
// the second at 0.
INSTANTIATE_TEST_SUITE_P(
    Table, LineEditorKeys,
    ::testing::Values(
        EditCase{"Overwrite", typed("abcd") + std::vector{kLeft, kLeft} + typed("XY"), "abXY", 4, false},
        EditCase{"OverwriteExtends", typed("ab") + std::vector{kLeft} + typed("XYZ"), "aXYZ", 4, false},
        EditCase{"Insert", typed("abcd") + std::vector{kLeft, kLeft, kIns} + typed("XY"), "abXYcd", 4, true},
        EditCase{"CtrlRTogglesInsert", typed("ab") + std::vector{charKey(18), charKey(18)}, "ab", 2, false},
        EditCase{"HomeEndsInsert", typed("abc") + std::vector{kIns, kHome} + typed("X"), "Xbc", 1, false},
        EditCase{"LeftEndsInsert", typed("abc") + std::vector{kIns, kLeft}, "abc", 2, false},
        EditCase{"Code29EndsInsert", typed("abc") + std::vector{kIns, charKey(29)}, "abc", 2, false},
        EditCase{"RightEndsInsert", typed("abc") + std::vector{kHome, kIns, kRight}, "abc", 1, false},
        EditCase{"EndEndsInsert", typed("abc") + std::vector{kHome, kIns, kEnd}, "abc", 3, false},
        EditCase{"CtrlLeftEndsInsert", typed("ab cd") + std::vector{kIns, kCtrlLeft}, "ab cd", 3, false},
        EditCase{"CtrlRightEndsInsert", typed("ab cd") + std::vector{kHome, kIns, kCtrlRight}, "ab cd", 3, false},
        EditCase{"CtrlEndEndsInsert", typed("abc") + std::vector{kLeft, kIns, kCtrlEnd}, "ab", 2, false},
        EditCase{"DeleteKeepsInsert", typed("abc") + std::vector{kHome, kIns, kDel}, "bc", 0, true},
        EditCase{"TabKeepsInsert", typed("ab") + std::vector{kHome, kIns, kTab}, "        ab", 8, true},
        EditCase{"LeftAtStart", std::vector{kLeft, charKey(29)}, "", 0, false},
        EditCase{"RightAtEndAppendsBlank", typed("ab") + std::vector{kRight, charKey(28)}, "ab  ", 4, false},
        EditCase{"RightMoves", typed("ab") + std::vector{kHome, kRight}, "ab", 1, false},
        EditCase{"EndAndCtrlN", typed("abc") + std::vector{kHome, kEnd}, "abc", 3, false},
        EditCase{"CtrlK", typed("abc") + std::vector{charKey(11)}, "abc", 0, false},
        EditCase{"BackspaceInMiddle", typed("abc") + std::vector{kLeft, kBackspace}, "ac", 1, false},
        EditCase{"BackspaceAtStartRemovesFirst", typed("abc") + std::vector{kHome, kBackspace}, "bc", 0, false},
        EditCase{"BackspaceKeepsInsert", typed("abc") + std::vector{kIns, kBackspace}, "ab", 2, true},
        EditCase{"BackspaceOnEmpty", std::vector{kBackspace}, "", 0, false},
        EditCase{"Delete", typed("abc") + std::vector{kHome, kDel}, "bc", 0, false},
        EditCase{"DeleteAtEnd", typed("abc") + std::vector{kDel}, "abc", 3, false},
        EditCase{"TabToMultipleOfEight", typed("abc") + std::vector{kTab}, "abc     ", 8, false},
        EditCase{"TabFromEight", typed("12345678") + std::vector{kTab}, "12345678        ", 16, false},
        EditCase{"CtrlEndErasesToEnd", typed("abcdef") + std::vector{kLeft, kLeft, kCtrlEnd}, "abcd", 4, false},
        EditCase{"CtrlEErasesToEnd", typed("abcdef") + std::vector{kHome, charKey(5)}, "", 0, false},
        EditCase{"EscapeClears", typed("abc") + std::vector{kIns, kEscape}, "", 0, false},
        EditCase{"CtrlUClears", typed("abc") + std::vector{charKey(21)}, "", 0, false},
        EditCase{"CtrlJEndsInsertOnly", typed("ab") + std::vector{kIns, charKey(10)}, "ab", 2, false},
        EditCase{"CtrlLeftToWordStart", typed("12.5 mph, ok") + std::vector{kCtrlLeft}, "12.5 mph, ok", 10, false},
        EditCase{"CtrlLeftTwice", typed("12.5 mph, ok") + std::vector{kCtrlLeft, kCtrlLeft}, "12.5 mph, ok", 5,
                 false},
        EditCase{"CtrlLeftPastPoint", typed("12.5") + std::vector{kCtrlLeft, charKey(2)}, "12.5", 0, false},
        EditCase{"CtrlRightToNextWord", typed("12.5 mph") + std::vector{kHome, kCtrlRight}, "12.5 mph", 3, false},
        EditCase{"CtrlRightToEnd", typed("ab  ") + std::vector{kHome, charKey(6)}, "ab  ", 4, false},
        EditCase{"ControlGlyphsAreTyped", std::vector{charKey(1), charKey(26), charKey(200)}, "\x01\x1a\xc8", 3,
                 false},
        EditCase{"FunctionKeysDoNothing", typed("a") + std::vector{kIns, scanKey(scan::F1), scanKey(scan::F12)},
                 "a", 1, true},
        EditCase{"UpDownBeepKeepInsert", typed("a") + std::vector{kIns, scanKey(scan::Up), scanKey(scan::Down)},
                 "a", 1, true}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(LineEditor, OutcomesOfSpecialKeys) {
  LineEditor editor;
  // Insert mode is switched on first so that the check after Enter can see it go off.
  editor.apply(kIns);
  EXPECT_EQ(editor.apply(charKey(13)), Outcome::Finished);
  EXPECT_FALSE(editor.insertMode()) << "Enter switches insert mode off";
  EXPECT_EQ(editor.apply(charKey(3)), Outcome::Break);
  EXPECT_EQ(editor.apply(scanKey(scan::Break)), Outcome::Break);
  EXPECT_EQ(editor.apply(charKey(20)), Outcome::ToggleLabels);
  for (Key beeping : {charKey(7), charKey(12), charKey(30), charKey(31), scanKey(scan::Up), scanKey(scan::Down),
                      scanKey(scan::CtrlHome), scanKey(scan::CtrlPageDown), scanKey(scan::PageUp),
                      scanKey(scan::PageDown), scanKey(200)})
    EXPECT_EQ(editor.apply(beeping), Outcome::Beep) << int(beeping.code);
  // One editor took every key above, so an empty text shows that none of them was typed as a
  // character.
  EXPECT_EQ(editor.text(), "");
}

TEST(LineEditor, TwoHundredFiftySixthCharacterIsRefused) {
  LineEditor editor;
  for (int i = 0; i < 255; ++i) ASSERT_EQ(editor.apply(charKey('7')), Outcome::Edited);
  EXPECT_EQ(editor.apply(charKey('8')), Outcome::Beep);
  // Right at the end of the text appends a blank, which would be character 256.
  EXPECT_EQ(editor.apply(kRight), Outcome::Beep) << "the appended blank counts too";
  EXPECT_EQ(editor.text(), std::string(255, '7'));
  // Overwriting inside a full line is fine.
  editor.apply(kHome);
  // Overwriting replaces a character and leaves the length at 255, so the limit does not apply.
  EXPECT_EQ(editor.apply(charKey('x')), Outcome::Edited);
  editor.apply(kEnd);
  editor.apply(kBackspace);
  EXPECT_EQ(editor.text().size(), 254u);
}

// A group typed at once (typeahead, a paste) keeps what fits, character
// by character, and refuses the rest, one beep each: never a hole.
TEST(LineEditor, TypeaheadPastTheLimitKeepsWhatFits) {
  struct Case {
    const char* name;
    std::size_t before;  // characters typed first, one group
    bool insert;
    std::size_t cursor;  // where the group is typed
    std::string group;
    std::string text;    // the text after it
    std::size_t refused;
    // Edited as soon as one character of the group fits; Beep only when the whole group is
    // refused.
    Outcome outcome;
  };
  const std::string a250(250, 'a');
  // In the overwriting row the cursor is at 248 of 250: two characters replace the last two, five
  // more fill the line to 255, and three are refused. In the inserting row five fit and push the
  // rest along, and the sixth is refused although the cursor is only at 5.
  const Case cases[] = {
      {"six past 250", 250, false, 250, "123456", a250 + "12345", 1, Outcome::Edited},
      {"sixteen on a full line", 255, false, 255, std::string(16, '1'), std::string(255, 'a'), 16, Outcome::Beep},
      {"overwriting inside, then past the end", 250, false, 248, "1234567890", std::string(248, 'a') + "1234567", 3,
       Outcome::Edited},
      {"inserting inside moves the rest on", 250, true, 0, "123456", "12345" + a250, 1, Outcome::Edited},
      {"a paste of 260 in one group", 0, false, 0, std::string(260, '7'), std::string(255, '7'), 5, Outcome::Edited},
  };
  for (const Case& c : cases) {
    LineEditor editor;
    editor.type(std::string(c.before, 'a'));
    editor.apply(kHome);
    // No case puts the cursor beyond the characters typed first, since Right at the end would
    // append blanks and spoil the starting text.
    for (std::size_t i = 0; i < c.cursor; ++i) editor.apply(kRight);
    if (c.insert) editor.apply(charKey(code::ctrl('R')));  // after the moves, which switch it off
    ASSERT_EQ(editor.cursor(), c.cursor) << c.name;
    EXPECT_EQ(editor.type(c.group), c.outcome) << c.name;
    EXPECT_EQ(editor.text(), c.text) << c.name;
    EXPECT_EQ(editor.refused(), c.refused) << c.name;
    // For a group this is where its first character went, not its last.
    EXPECT_EQ(editor.firstChanged(), c.cursor) << c.name;
  }
}

// Traces one line: X inserted at 1 gives "aXbcdef" with the cursor at 2, and Delete there removes
// the "b", so the mark moves to 2. The mark describes the latest key only, and the text's length
// stands for no change.
TEST(LineEditor, FirstChangedMarksWhereTheTextMustBeShownAgain) {
  LineEditor editor;
  editor.type("abcdef");
  editor.apply(kHome);
  editor.apply(kRight);
  editor.apply(kIns);
  editor.apply(charKey('X'));
  EXPECT_EQ(editor.firstChanged(), 1u);
  editor.apply(kDel);
  EXPECT_EQ(editor.firstChanged(), 2u);
  editor.apply(kLeft);
  EXPECT_EQ(editor.firstChanged(), editor.text().size()) << "a cursor move changes no character";
}

}  // namespace
}  // namespace balanzo
