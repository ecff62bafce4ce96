// Numbers as the setup tools write them, on the screen and in their files:
// rounded half away from zero at a fixed number of decimals, from the
// value's 15 significant decimal digits (which every double holds as
// written), so 1.005 gives 1.01 as 0.005 gives 0.01, whatever the binary
// value just below it; never "-0.0". Fewer decimals than two round the
// hundredths, so a weight the JSON gives as 589.05 is 589.1 on the screen.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace balanzo {

// Values from this on are too large for fixed decimals.
inline constexpr double kLargestFixed = 1e15;

// `value` with exactly `decimals` decimals (0 to 6): "589.1", "0.00",
// "-12.50". None when it is not finite or kLargestFixed or more.
std::optional<std::string> fixedText(double value, int decimals);

// The same without trailing zeros after the point, nor the point itself
// when nothing follows it: "25.5", "306", "0.86".
std::optional<std::string> shortFixedText(double value, int decimals);

// fixedText right-aligned in `width`, with a "+" before a value above 0
// where `sign`; a value that does not fit (or is not finite) fills the
// field with "*", so that it is never read as another number.
std::string fixedField(double value, int width, int decimals, bool sign = false);

// The whole text (blanks at both ends aside) as one number in the program's
// number forms, finite and within single precision, as a typed value is
// read: none for an empty or blank text, for text after the number, and
// for a number that does not fit.
std::optional<double> wholeNumber(std::string_view text);

}  // namespace balanzo
