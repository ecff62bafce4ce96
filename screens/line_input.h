// Asking a question and taking one typed line as the answer, or refusing it
// with "Redo from start" and asking again.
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

}  // namespace balanzo
