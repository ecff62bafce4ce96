// What the setup tools' screens share: numbers in their fields, text fitted
// to a row, and a line of free text typed at a prompt.
#pragma once

#include <string>
#include <string_view>

#include "console/console.h"

namespace balanzo {

inline constexpr int kToolsTextWidth = 79;

// A weight with one decimal, a share with two, right-aligned in `width`
// ("%" and the whole number when it does not fit, as in the table).
std::string weightField(double value, int width);
std::string shareField(double value, int width);
// The same without the blanks before it.
std::string weightText(double value);
std::string shareText(double value);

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
