// What the setup tools' screens share: numbers in their fields, text fitted
// to a row, and a line of free text typed at a prompt.
#pragma once

#include <string>
#include <string_view>

#include "console/console.h"

namespace balanzo {

inline constexpr int kToolsTextWidth = 79;

// A weight with one decimal, a share with two, right-aligned in `width`, as
// fixedField (setup/decimal_text.h) writes them: never "-0.0", and a value
// that does not fit fills the field with "*".
std::string weightField(double value, int width);
std::string shareField(double value, int width);
// The same with a "+" before a change that is more than 0 at the shown
// decimals.
std::string weightChangeField(double value, int width);
std::string shareChangeField(double value, int width);
// A weight or share in running text: at most 9 characters, no blanks before
// it.
std::string weightText(double value);
std::string shareText(double value);

// `text` cut to `width` with "~" as its last character where it was longer:
// a name or note cut short says so.
std::string cutWithMark(std::string_view text, std::size_t width);

// `text` padded with blanks or cut to `width`.
std::string fitted(std::string_view text, std::size_t width);

// Asks `prompt` and "? " and returns the typed line, blanks at both ends
// taken off; the line input of the main screen (Ctrl-C ends the program).
std::string inputText(Console& console, std::string_view prompt);

// `text` with each code that character output acts on (the bell, tab, line
// ends, the cursor moves, the form feed) as a blank: a name or note from
// the setups log, which a spreadsheet may have given such codes, stays on
// its row.
std::string shownText(std::string_view text);

// Writes `text` over the whole of `row` (cut to the screen's width, shown
// as shownText gives it), the cursor left at the start of the row after
// it.
void writeRow(Console& console, int row, std::string_view text);

}  // namespace balanzo
