#include "numbers/float_charconv.h"

#if defined(__EMSCRIPTEN__)
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#endif

namespace balanzo {

#if !defined(__EMSCRIPTEN__)

std::to_chars_result toScientificChars(char* first, char* last, double value, int precision) {
  return std::to_chars(first, last, value, std::chars_format::scientific, precision);
}

std::from_chars_result fromDecimalChars(const char* first, const char* last, float& value) {
  return std::from_chars(first, last, value);
}

std::from_chars_result fromDecimalChars(const char* first, const char* last, double& value) {
  return std::from_chars(first, last, value);
}

#else

std::to_chars_result toScientificChars(char* first, char* last, double value, int precision) {
  // snprintf wants room for its terminating NUL as well.
  const auto room = static_cast<std::size_t>(last - first);
  const int length = std::snprintf(first, room, "%.*e", precision, value);
  if (length < 0 || static_cast<std::size_t>(length) >= room) return {last, std::errc::value_too_large};
  return {first + length, std::errc{}};
}

namespace {

// strtof or strtod on a copy that ends in NUL. Given a decimal alone (no
// blanks, no plus, no "inf" or hexadecimal, which they would take and
// from_chars would not), both read what from_chars reads.
template <typename T>
std::from_chars_result readDecimal(const char* first, const char* last, T& value) {
  const std::string text(first, last);
  char* end = nullptr;
  errno = 0;
  T read;
  if constexpr (sizeof(T) == sizeof(float)) {
    read = std::strtof(text.c_str(), &end);
  } else {
    read = std::strtod(text.c_str(), &end);
  }
  const auto used = end - text.c_str();
  if (used == 0) return {first, std::errc::invalid_argument};
  // strtod reports ERANGE for denormals too; from_chars only for a result
  // that is infinite, or zero from digits that are not all zeros.
  if (errno == ERANGE && (std::isinf(read) || read == 0)) return {first + used, std::errc::result_out_of_range};
  value = read;
  return {first + used, std::errc{}};
}

}  // namespace

std::from_chars_result fromDecimalChars(const char* first, const char* last, float& value) {
  return readDecimal(first, last, value);
}

std::from_chars_result fromDecimalChars(const char* first, const char* last, double& value) {
  return readDecimal(first, last, value);
}

#endif

}  // namespace balanzo
