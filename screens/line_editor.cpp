/*
 * Turns each key into a change of one line's text, cursor and insert mode, and returns an outcome
 * for the caller to act on. Typed characters go through type(), which overwrites or inserts up to
 * the length limit. Most extended keys are translated to the control code with the same effect, so
 * both routes share one implementation. The cursor must stay between 0 and the text length,
 * because the erase and insert calls index the string with it.
 */
#include "screens/line_editor.h"

#include <algorithm>

namespace balanzo {

namespace {

using code::ctrl;

bool isWordCharacter(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isFunctionKey(std::uint8_t scanCode) {
  return (scanCode >= scan::F1 && scanCode <= scan::F10) || scanCode == scan::F11 || scanCode == scan::F12;
}

}  // namespace

// These control codes are typed as characters, and apply() tests for them before its command
// switches, so a code listed here can never act as a command.
bool isTypedCharacter(Key key) {
  if (key.extended) return false;
  switch (key.code) {
    case ctrl('A'): case ctrl('D'): case ctrl('O'): case ctrl('P'): case ctrl('Q'): case ctrl('S'):
    case ctrl('V'): case ctrl('W'): case ctrl('X'): case ctrl('Y'): case ctrl('Z'):
      return true;
    default:
      return key.code >= 32;
  }
}

LineEditor::Outcome LineEditor::type(std::string_view characters) {
  const std::size_t from = cursor_;
  refused_ = 0;
  for (char c : characters) {
    // Overwriting leaves the length unchanged, so it still works in a full line; only inserting or
    // appending can be refused.
    if (!insert_ && cursor_ < text_.size()) {
      text_[cursor_++] = c;
    } else if (text_.size() < kMaxLineLength) {
      text_.insert(cursor_++, 1, c);
    } else {
      ++refused_;
    }
  }
  firstChanged_ = from;
  return refused_ == characters.size() ? Outcome::Beep : Outcome::Edited;
}

LineEditor::Outcome LineEditor::apply(Key key) {
  // Starting at the end means nothing needs showing again; type() and eraseFrom() lower it when
  // they change text.
  firstChanged_ = text_.size();
  refused_ = 0;
  if (isTypedCharacter(key)) return type(std::string(1, static_cast<char>(key.code)));
  return key.extended ? applyExtendedKey(key.code) : applyCharacterKey(key.code);
}

LineEditor::Outcome LineEditor::applyCharacterKey(std::uint8_t code) {
  switch (code) {
    case code::Enter:
      insert_ = false;
      return Outcome::Finished;
    case ctrl('C'):
      return Outcome::Break;
    case code::Backspace:
      return backspace();
    case code::Tab:
      return tab();
    case ctrl('R'):
      insert_ = !insert_;
      return Outcome::Edited;
    case ctrl('T'):
      return Outcome::ToggleLabels;
    default:
      break;
  }
  // The keys below all switch insert mode off.
  switch (code) {
    case code::CursorLeft:
      insert_ = false;
      return moveTo(cursor_ > 0 ? cursor_ - 1 : 0);
    case code::CursorRight:
      return right();
    case ctrl('K'):
      insert_ = false;
      return moveTo(0);
    case ctrl('N'):
      insert_ = false;
      return moveTo(text_.size());
    case ctrl('B'):
      insert_ = false;
      return moveTo(previousWordStart());
    case ctrl('F'):
      insert_ = false;
      return moveTo(nextWordStart());
    case ctrl('E'):
      insert_ = false;
      return eraseFrom(cursor_, text_.size() - cursor_);
    case code::Escape:
    case ctrl('U'):
      insert_ = false;
      // The erase leaves the cursor past the end of the now empty text, so the move to 0 must
      // follow.
      eraseFrom(0, text_.size());
      return moveTo(0);
    case code::LineFeed:
      insert_ = false;
      return Outcome::Edited;
    default:
      return Outcome::Beep;
  }
}

LineEditor::Outcome LineEditor::applyExtendedKey(std::uint8_t code) {
  switch (code) {
    case scan::Break:
      return Outcome::Break;
    case scan::Left:
      return applyCharacterKey(code::CursorLeft);
    case scan::Right:
      return applyCharacterKey(code::CursorRight);
    case scan::Home:
      return applyCharacterKey(ctrl('K'));
    case scan::End:
      return applyCharacterKey(ctrl('N'));
    case scan::CtrlLeft:
      return applyCharacterKey(ctrl('B'));
    case scan::CtrlRight:
      return applyCharacterKey(ctrl('F'));
    case scan::CtrlEnd:
      return applyCharacterKey(ctrl('E'));
    case scan::Insert:
      return applyCharacterKey(ctrl('R'));
    case scan::Delete:
      return cursor_ < text_.size() ? eraseFrom(cursor_, 1) : Outcome::Edited;
    default:
      // Function keys change nothing here but are accepted without a beep.
      return isFunctionKey(code) ? Outcome::Edited : Outcome::Beep;
  }
}

LineEditor::Outcome LineEditor::moveTo(std::size_t index) {
  cursor_ = index;
  return Outcome::Edited;
}

LineEditor::Outcome LineEditor::eraseFrom(std::size_t index, std::size_t count) {
  text_.erase(index, count);
  firstChanged_ = index;
  return Outcome::Edited;
}

LineEditor::Outcome LineEditor::right() {
  insert_ = false;
  if (cursor_ < text_.size()) return moveTo(cursor_ + 1);
  // At the end of the text the key appends a space, which is refused once the line is full.
  return type(" ");
}

LineEditor::Outcome LineEditor::backspace() {
  if (cursor_ > 0) {
    --cursor_;
    return eraseFrom(cursor_, 1);
  }
  // At the start of the line it deletes the first character instead, leaving the cursor at 0.
  return text_.empty() ? Outcome::Edited : eraseFrom(0, 1);
}

// Spaces up to the next multiple of 8: cursor 5 gives 3, cursor 8 gives 8. In overwrite mode they
// replace existing text.
LineEditor::Outcome LineEditor::tab() { return type(std::string(8 - cursor_ % 8, ' ')); }

// Skips separators, then the word before them: in "ab, cd" cursor 6 goes to 4, and 4 goes to 0.
std::size_t LineEditor::previousWordStart() const {
  std::size_t i = cursor_;
  while (i > 0 && !isWordCharacter(text_[i - 1])) --i;
  while (i > 0 && isWordCharacter(text_[i - 1])) --i;
  return i;
}

// Gives the text length when no later word exists.
std::size_t LineEditor::nextWordStart() const {
  std::size_t i = cursor_;
  while (i < text_.size() && isWordCharacter(text_[i])) ++i;
  while (i < text_.size() && !isWordCharacter(text_[i])) ++i;
  return i;
}

}  // namespace balanzo
