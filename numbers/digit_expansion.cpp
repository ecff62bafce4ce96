#include "numbers/digit_expansion.h"

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>

#include "numbers/float_charconv.h"

namespace balanzo {

namespace {

__extension__ typedef unsigned __int128 Wide;

constexpr int kExpansionDigits = 16;
constexpr std::uint64_t kLowest17 = 10'000'000'000'000'000ULL;  // 10^16
constexpr std::uint64_t kLowest18 = 100'000'000'000'000'000ULL;  // 10^17

// --- Exact path: 128-bit integer arithmetic -------------------------------
//
// The 16th digit rounded half up needs only the first 17 digits of the exact
// value, truncated: it goes up exactly when the 17th digit is 5 or more. With
// v = m * 2^e those 17 digits are floor(m * 2^e * 10^s) for the right s,
// which 128-bit integers (with a 192-bit product for the smallest values)
// give exactly for every float32 and for doubles of about the same range of
// magnitudes. Other doubles go through the library's scientific form.

constexpr int kMaxWidePower = 38;

constexpr Wide widePower(int n) {
  Wide p = 1;
  for (int i = 0; i < n; ++i) p *= 10;
  return p;
}

struct WidePowers {
  Wide values[kMaxWidePower + 1];
  constexpr WidePowers() : values() {
    for (int i = 0; i <= kMaxWidePower; ++i) values[i] = widePower(i);
  }
};

constexpr WidePowers kPowers;

// 5^n as hi * 2^64 + lo, for the small magnitudes whose scale 10^s, with
// s up to 63, does not fit 128 bits.
constexpr int kMaxFivePower = 63;

struct FivePowers {
  Wide hi[kMaxFivePower + 1];
  std::uint64_t lo[kMaxFivePower + 1];
  constexpr FivePowers() : hi(), lo() {
    Wide h = 0;
    Wide l = 1;
    for (int i = 0; i <= kMaxFivePower; ++i) {
      hi[i] = h;
      lo[i] = static_cast<std::uint64_t>(l);
      l = static_cast<Wide>(lo[i]) * 5;
      h = h * 5 + (l >> 64);
      l = static_cast<std::uint64_t>(l);
    }
  }
};

constexpr FivePowers kFives;

// floor(m * 5^s / 2^shift) through a 192-bit product, shift >= 1.
bool fiveScaledFloor(std::uint64_t m, int s, int shift, Wide& out) {
  if (s > kMaxFivePower || shift >= 64 + 128) return false;
  const Wide low = static_cast<Wide>(m) * kFives.lo[s];
  Wide top;
  if (__builtin_mul_overflow(static_cast<Wide>(m), kFives.hi[s], &top)) return false;
  if (__builtin_add_overflow(top, low >> 64, &top)) return false;
  const auto bottom = static_cast<std::uint64_t>(low);
  if (shift >= 64) {
    out = top >> (shift - 64);
  } else {
    if ((top >> (64 + shift)) != 0) return false;
    out = (top << (64 - shift)) | (bottom >> shift);
  }
  return true;
}

// floor(m * 2^e * 10^s) when it can be computed in 128 bits.
bool scaledFloor(std::uint64_t m, int e, int s, Wide& out) {
  if (s >= 0) {
    Wide p;
    if (s > kMaxWidePower || __builtin_mul_overflow(static_cast<Wide>(m), kPowers.values[s], &p)) {
      // 10^s = 5^s * 2^s; only a small magnitude (e + s < 0) gets here.
      return e + s < 0 && fiveScaledFloor(m, s, -(e + s), out);
    }
    if (e >= 0) {
      if (e >= 128 || (e > 0 && (p >> (128 - e)) != 0)) return false;
      out = p << e;
    } else {
      if (e <= -128) return false;
      out = p >> -e;
    }
    return true;
  }
  if (e < 0 || -s > kMaxWidePower) return false;
  if (e >= 128 || (e > 0 && (static_cast<Wide>(m) >> (128 - e)) != 0)) return false;
  out = (static_cast<Wide>(m) << e) / kPowers.values[-s];
  return true;
}

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

void writeEightDigits(char* out, std::uint32_t value) {
  for (int i = 6; i >= 0; i -= 2) {
    const std::uint32_t pair = value % 100;
    value /= 100;
    out[i] = kDigitPairs[2 * pair];
    out[i + 1] = kDigitPairs[2 * pair + 1];
  }
}

bool expandExactly(double magnitude, DigitExpansion& out) {
  const auto bits = bitCast<std::uint64_t>(magnitude);
  const int biased = static_cast<int>(bits >> 52);
  std::uint64_t m = bits & ((std::uint64_t{1} << 52) - 1);
  int e;
  if (biased == 0) {
    e = -1074;
  } else {
    m |= std::uint64_t{1} << 52;
    e = biased - 1075;
  }
  if (m == 0) return false;
  const int zeros = std::countr_zero(m);
  m >>= zeros;
  e += zeros;
  // Power of ten of the leading digit, or one less.
  const int log2Floor = e + (63 - std::countl_zero(m));
  int decimalPower = (log2Floor * 78913) >> 18;
  Wide scaled;
  if (!scaledFloor(m, e, kExpansionDigits - decimalPower, scaled)) return false;
  if ((scaled >> 64) != 0) return false;  // cannot happen; stay safe
  auto first17 = static_cast<std::uint64_t>(scaled);
  if (first17 >= kLowest18) {
    first17 /= 10;
    ++decimalPower;
  }
  if (first17 < kLowest17 || first17 >= kLowest18) return false;  // cannot happen; stay safe
  std::uint64_t rounded = (first17 + 5) / 10;
  int exponent = decimalPower - (kExpansionDigits - 1);
  if (rounded == kLowest17) {
    rounded /= 10;
    ++exponent;
  }
  // Two halves of eight digits, each written two digits at a time.
  writeEightDigits(out.digits, static_cast<std::uint32_t>(rounded / 100'000'000));
  writeEightDigits(out.digits + 8, static_cast<std::uint32_t>(rounded % 100'000'000));
  int count = kExpansionDigits;
  while (out.digits[count - 1] == '0') {
    --count;
    ++exponent;
  }
  out.count = count;
  out.exponent = exponent;
  return true;
}

// --- General path: the library's correctly rounded scientific form --------

// Enough places to hold every double exactly in scientific form.
constexpr int kExactPrecision = 770;
// A correctly rounded 25-digit form decides the half-up rounding of the 16th
// digit unless the nine digits after it read exactly 500000000.
constexpr int kQuickPrecision = 24;

// Writes v in scientific form with `precision` places after the point and
// returns the exponent; the significant digits go to `digits` (precision + 1).
int scientific(double v, int precision, char* digits) {
  char buffer[kExactPrecision + 16];
  const auto result = toScientificChars(buffer, buffer + sizeof buffer, v, precision);
  const char* p = buffer;
  digits[0] = *p++;
  if (precision > 0) {
    ++p;  // the point
    std::memcpy(digits + 1, p, static_cast<std::size_t>(precision));
    p += precision;
  }
  ++p;  // 'e'
  int exponent = 0;
  std::from_chars(*p == '+' ? p + 1 : p, result.ptr, exponent);
  return exponent;
}

// Adds one to the last of `count` digits, carrying; returns true when the
// carry ran past the first digit (the digits are then "1000...").
bool increment(char* digits, int count) {
  for (int i = count - 1; i >= 0; --i) {
    if (digits[i] != '9') {
      ++digits[i];
      return false;
    }
    digits[i] = '0';
  }
  digits[0] = '1';
  return true;
}

void dropTrailingZeros(DigitExpansion& e) {
  while (e.count > 1 && e.digits[e.count - 1] == '0') {
    --e.count;
    ++e.exponent;
  }
}

DigitExpansion expandThroughText(double magnitude) {
  char digits[kExactPrecision + 1];
  int power = scientific(magnitude, kQuickPrecision, digits);
  const char* tail = digits + kExpansionDigits;
  if (std::memcmp(tail, "500000000", 9) == 0) power = scientific(magnitude, kExactPrecision, digits);
  const bool up = tail[0] >= '5';
  DigitExpansion e;
  std::memcpy(e.digits, digits, kExpansionDigits);
  e.count = kExpansionDigits;
  if (up && increment(e.digits, e.count)) ++power;
  e.exponent = power - (kExpansionDigits - 1);
  dropTrailingZeros(e);
  return e;
}

}  // namespace

DigitExpansion expandDigits(double magnitude) {
  DigitExpansion e;
  if (expandExactly(magnitude, e)) return e;
  return expandThroughText(magnitude);
}

void roundToSignificant(DigitExpansion& e, int places) {
  if (e.count <= places) return;
  const bool up = e.digits[places] >= '5';
  e.exponent += e.count - places;
  e.count = places;
  if (up && increment(e.digits, e.count)) ++e.exponent;
  dropTrailingZeros(e);
}

}  // namespace balanzo
