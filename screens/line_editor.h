// The state of one line being typed, and what each key does to it. Pure:
// drawing is readLine's business (read_line.cpp).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "console/key.h"

namespace balanzo {

inline constexpr std::size_t kMaxLineLength = 255;

// Keys that give a character which is typed into the line.
bool isTypedCharacter(Key key);

class LineEditor {
 public:
  enum class Outcome {
    Edited,       // the text or cursor may have changed
    Beep,         // refused or meaningless here: sound the bell
    Finished,     // Enter
    Break,        // Ctrl-C or Ctrl-Break: end the program
    ToggleLabels  // Ctrl-T: show or hide the key-label line
  };

  // Applies one key. firstChanged() then tells from which index the text
  // must be shown again.
  Outcome apply(Key key);
  // Types a group of characters at once (typeahead, a paste), each as if
  // typed alone: those that would make the text longer than 255 characters
  // are refused, one beep each (refused()), and the others kept, so a paste
  // past the limit keeps its first characters. Beep when none was kept.
  Outcome type(std::string_view characters);
  // The characters the last apply() or type() refused: a beep for each.
  std::size_t refused() const { return refused_; }

  const std::string& text() const { return text_; }
  std::size_t cursor() const { return cursor_; }
  bool insertMode() const { return insert_; }
  std::size_t firstChanged() const { return firstChanged_; }

 private:
  Outcome applyCharacterKey(std::uint8_t code);
  Outcome applyExtendedKey(std::uint8_t code);
  Outcome moveTo(std::size_t index);
  Outcome eraseFrom(std::size_t index, std::size_t count);
  Outcome right();
  Outcome backspace();
  Outcome tab();
  std::size_t previousWordStart() const;
  std::size_t nextWordStart() const;

  std::string text_;
  std::size_t cursor_ = 0;
  bool insert_ = false;
  std::size_t firstChanged_ = 0;
  std::size_t refused_ = 0;
};

}  // namespace balanzo
