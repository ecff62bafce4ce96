/*
 * Turns numbers and free text into strings of known width and puts them on the console. Each
 * number goes through one fixed-field call, and the running-text forms strip its padding
 * afterwards. Row output replaces control codes first, then pads or cuts, so a row covers what
 * stood there before.
 */
#include "screens/setup_tools_text.h"


#include "console/key.h"
#include "setup/decimal_text.h"
#include "screens/read_line.h"

namespace balanzo {

namespace {

std::string field(double value, int width, int decimals, bool sign) {
  return fixedField(value, width, decimals, sign);
}

constexpr int kTextWidth = 9;

// Text of blanks only comes back empty, since the search then gives npos and erase takes
// everything.
std::string withoutLeadingBlanks(std::string text) {
  text.erase(0, text.find_first_not_of(' '));
  return text;
}

}  // namespace

std::string weightField(double value, int width) { return field(value, width, 1, false); }
std::string shareField(double value, int width) { return field(value, width, 2, false); }
std::string weightChangeField(double value, int width) { return field(value, width, 1, true); }
std::string shareChangeField(double value, int width) { return field(value, width, 2, true); }
std::string weightText(double value) { return withoutLeadingBlanks(weightField(value, kTextWidth)); }
std::string shareText(double value) { return withoutLeadingBlanks(shareField(value, kTextWidth)); }

std::string cutWithMark(std::string_view text, std::size_t width) {
  if (text.size() <= width) return std::string(text);
  // Without this, width - 1 would wrap round to a huge count and the whole text would be kept.
  if (width == 0) return {};
  // The mark counts towards the width: "abcdef" at width 4 gives "abc~".
  return std::string(text.substr(0, width - 1)) + "~";
}

std::string fitted(std::string_view text, std::size_t width) {
  std::string row(text.substr(0, width));
  row.resize(width, ' ');
  return row;
}

std::string inputText(Console& console, std::string_view prompt) {
  console.writeText(prompt);
  console.writeText("? ");
  std::string text = readLine(console);
  console.lineEnd();
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  text.erase(0, first);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string shownText(std::string_view text) {
  std::string shown(text);
  for (char& c : shown) {
    // Plain char may be signed, so the cast keeps bytes above 127 from turning negative.
    switch (static_cast<std::uint8_t>(c)) {
      case code::Bell:
      case code::Tab:
      case code::LineFeed:
      case code::CursorHome:
      case code::FormFeed:
      case code::CarriageReturn:
      case code::CursorRight:
      case code::CursorLeft:
      case code::CursorUp:
      // One blank replaces one code, so the length and the columns after it stay the same.
      case code::CursorDown: c = ' '; break;
      default: break;
    }
  }
  return shown;
}

void writeRow(Console& console, int row, std::string_view text) {
  console.moveCursor(row, 1);
  console.printLine(fitted(shownText(text), kToolsTextWidth));
}

}  // namespace balanzo
