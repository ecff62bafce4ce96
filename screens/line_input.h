// Asking a question and reading one typed line as the answer.
#pragma once

#include <string>
#include <string_view>

#include "console/console.h"

namespace balanzo {

// Writes the prompt and "? ", reads lines until one holds exactly one number
// (refusals get "Redo from start"), and returns it. An empty answer is 0.
float inputNumber(Console& console, std::string_view prompt);

// The same for one word: leading blanks dropped, optionally in quotes.
std::string inputWord(Console& console, std::string_view prompt);

// Edits a line from the cursor until Enter and returns its text. Ctrl-C or
// Ctrl-Break ends the program ("*Break*", status 0).
std::string readLine(Console& console);

}  // namespace balanzo
