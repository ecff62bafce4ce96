// The text forms of numbers: how a value is written to the settings file and
// how a number is read from a typed line or a settings field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace balanzo {

enum class NumberKind { float32, int16 };

enum class NumberError { none, overflow, typeMismatch };

// "Overflow", "Type mismatch", or the empty text for none.
std::string_view errorMessage(NumberError error);

struct ParsedNumber {
  // The number in the requested kind (a float32 or an int16 value, both held
  // exactly by a double); 0 when error is not none.
  double value = 0;
  // Index of the first character after the number, its type mark and the
  // blanks after them; text.size() at the end of the text.
  std::size_t next = 0;
  NumberError error = NumberError::none;
};

// At most 7 significant digits, plain or exponent form ("1500", ".5", "1E+07").
std::string numberToText(float value);
std::string numberToText(std::int16_t value);

ParsedNumber textToNumber(std::string_view text, NumberKind kind);

// The blanks textToNumber skips before a number: space, tab, line feed.
bool isLeadingBlank(char c);

// The most characters after the leading blanks that textToNumber looks at: a
// radix prefix of up to two and the window of 255 after it. A text cut there,
// its leading blanks dropped or not, gives the same value and error (only
// `next` differs), however long it was.
inline constexpr std::size_t kNumberTextReach = 2 + 255;

}  // namespace balanzo
