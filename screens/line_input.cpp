/*
 * Repeats prompt, line and parse until an answer is accepted. Numbers are parsed by textToNumber
 * and words by parseWord, and either way the whole line must be used up. A break typed at the
 * prompt leaves these loops as a ProgramExit thrown by readLine.
 */
#include "screens/line_input.h"

#include <algorithm>
#include <optional>

#include "numbers/number_text.h"
#include "screens/read_line.h"

namespace balanzo {

namespace {

void ask(Console& console, std::string_view prompt) {
  console.writeText(prompt);
  console.writeText("? ");
}

// A line that is merely malformed has no error text and gets just the redo notice.
void refuse(Console& console, NumberError error) {
  if (error != NumberError::none) {
    console.lineEnd();
    console.writeText(errorMessage(error));
  }
  console.lineEnd();
  console.writeText("Redo from start");
  console.lineEnd();
}

bool isWordBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

std::size_t skipWordBlanks(std::string_view text, std::size_t i) {
  while (i < text.size() && isWordBlank(text[i])) ++i;
  return i;
}

// The word of an answer, or nothing when the answer is refused.
std::optional<std::string> parseWord(std::string_view text) {
  std::size_t i = skipWordBlanks(text, 0);
  std::string word;
  if (i < text.size() && text[i] == '"') {
    const std::size_t close = text.find('"', i + 1);
    // Without a closing quote the word runs to the end of the line.
    const std::size_t end = close == std::string_view::npos ? text.size() : close;
    word = text.substr(i + 1, end - i - 1);
    // With no closing quote, end + 1 lies past the text, so it is limited to the text length.
    i = skipWordBlanks(text, std::min(end + 1, text.size()));
  } else {
    const std::size_t end = std::min(text.find(',', i), text.size());
    word = text.substr(i, end - i);
    while (!word.empty() && word.back() == ' ') word.pop_back();
    i = end;
  }
  // Anything left over refuses the answer: red,blue stops at the comma, while "red,blue" in quotes
  // is one word.
  if (i != text.size()) return std::nullopt;
  return word;
}

}  // namespace

float inputNumber(Console& console, std::string_view prompt) {
  for (;;) {
    ask(console, prompt);
    const std::string text = readLine(console);
    console.lineEnd();
    const ParsedNumber number = textToNumber(text, NumberKind::float32);
    // Leftover characters refuse the line even when the number itself parsed without error.
    if (number.error == NumberError::none && number.next == text.size()) {
      return static_cast<float>(number.value);
    }
    refuse(console, number.error);
  }
}

std::string inputWord(Console& console, std::string_view prompt) {
  for (;;) {
    ask(console, prompt);
    const std::string text = readLine(console);
    console.lineEnd();
    if (auto word = parseWord(text)) return *word;
    refuse(console, NumberError::none);
  }
}

}  // namespace balanzo
