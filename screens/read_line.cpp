#include "screens/read_line.h"

#include <algorithm>
#include <cstdint>

#include "core/program_errors.h"
#include "screens/line_editor.h"

namespace balanzo {

namespace {

// Typed characters waiting behind each other are applied and shown together,
// up to this many at a time.
constexpr std::size_t kTypeaheadGroup = 16;

// Where each character of the line stands on the screen: it starts at the
// cursor and continues in column 1 of the next row after column 80. When
// writing the line scrolls the screen, its start moves up with it.
class LineView {
 public:
  explicit LineView(Console& console) : console_(console) {
    if (console_.column() > kColumns) console_.lineEnd();
    row_ = console_.row();
    column_ = console_.column();
  }

  // Writes text from index `from` on, blanks `oldLength - text.size()` cells
  // after it, and puts the cursor at index `cursor`. The terminal shows it
  // when the program next waits.
  void redraw(const std::string& text, std::size_t from, std::size_t oldLength, std::size_t cursor) {
    if (from < std::max(text.size(), oldLength)) {
      place(from);
      for (std::size_t i = from; i < text.size(); ++i) write(static_cast<std::uint8_t>(text[i]));
      for (std::size_t i = std::max(from, text.size()); i < oldLength; ++i) write(' ');
    }
    place(cursor);
  }

 private:
  int rowOf(std::size_t index) const { return row_ + static_cast<int>((column_ - 1 + index) / kColumns); }
  int columnOf(std::size_t index) const { return static_cast<int>((column_ - 1 + index) % kColumns) + 1; }

  void place(std::size_t index) {
    while (rowOf(index) > kScrollRows) {
      console_.moveCursor(kScrollRows, 1);
      console_.lineEnd();
      --row_;
    }
    console_.moveCursor(std::max(rowOf(index), 1), columnOf(index));
  }

  void write(std::uint8_t code) {
    const long scrolls = console_.scrollCount();
    console_.writeChar(code);
    row_ -= static_cast<int>(console_.scrollCount() - scrolls);
  }

  Console& console_;
  int row_;
  int column_;
};

// Typed characters that are already waiting behind `first`, up to a group:
// those the read that brought `first` brought too (a paste, keys typed
// ahead). The terminal is not asked for more: that would cost the echo of
// a single key a wait on the terminal before it is drawn.
std::string gatherTypeahead(Console& console, Key first) {
  std::string group(1, static_cast<char>(first.code));
  while (group.size() < kTypeaheadGroup && console.keyQueued() && isTypedCharacter(console.peekKey())) {
    group.push_back(static_cast<char>(console.takeKey().code));
  }
  return group;
}

[[noreturn]] void breakLine(Console& console, LineView& view, const LineEditor& editor) {
  view.redraw(editor.text(), editor.text().size(), editor.text().size(), editor.text().size());
  console.hideCursor();
  console.discardPendingKeys();
  console.writeText("*Break*");
  console.present();
  console.closingPrompt();
  throw ProgramExit{0};
}

}  // namespace

std::string readLine(Console& console) {
  LineEditor editor;
  LineView view(console);
  for (;;) {
    // The changes of the keys applied so far are shown together with the
    // cursor, once no further key is waiting.
    console.showCursor(editor.insertMode() ? CursorShape::Block : CursorShape::Underline);
    const Key key = console.takeKey();
    const std::size_t oldLength = editor.text().size();
    const LineEditor::Outcome outcome =
        isTypedCharacter(key) ? editor.type(gatherTypeahead(console, key)) : editor.apply(key);
    switch (outcome) {
      case LineEditor::Outcome::Finished:
        console.hideCursor();
        return editor.text();
      case LineEditor::Outcome::Break:
        breakLine(console, view, editor);
      case LineEditor::Outcome::Beep:
        for (std::size_t i = 0; i < std::max<std::size_t>(editor.refused(), 1); ++i) console.beep();
        break;
      case LineEditor::Outcome::ToggleLabels:
        console.toggleKeyLabels();
        break;
      case LineEditor::Outcome::Edited:
        view.redraw(editor.text(), editor.firstChanged(), oldLength, editor.cursor());
        for (std::size_t i = 0; i < editor.refused(); ++i) console.beep();
        break;
    }
  }
}

}  // namespace balanzo
