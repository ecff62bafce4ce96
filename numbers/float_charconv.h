// The floating-point conversions of <charconv> and std::bit_cast, for the
// places the number code uses them, also where the standard library lacks
// them: the libc++ of the WebAssembly build (emscripten 3.1.6) has neither
// floating-point to_chars and from_chars nor bit_cast. There the C library's
// printf and strtod stand in; both convert exactly (correctly rounded, ties
// to even), so the results are those of <charconv>. The web build's numbers
// check compares them with a native build over float32 patterns.
#pragma once

#include <bit>
#include <charconv>

namespace balanzo {

template <typename To, typename From>
constexpr To bitCast(const From& from) noexcept {
#if defined(__cpp_lib_bit_cast)
  return std::bit_cast<To>(from);
#else
  return __builtin_bit_cast(To, from);
#endif
}

// As std::to_chars(first, last, value, std::chars_format::scientific,
// precision) for a finite value: "d.ddde+XX".
std::to_chars_result toScientificChars(char* first, char* last, double value, int precision);

// As std::from_chars(first, last, value) for a decimal: an optional minus,
// digits with an optional point, an optional exponent ("15e-3", "-.5"). The
// result is result_out_of_range, and `value` left alone, where the nearest
// value is infinite, or zero from digits that are not all zeros.
std::from_chars_result fromDecimalChars(const char* first, const char* last, float& value);
std::from_chars_result fromDecimalChars(const char* first, const char* last, double& value);

}  // namespace balanzo
