// Writes what the number code makes of a deterministic sample of float32 bit
// patterns and of texts at the edges of the reader, one line each, so that
// two builds (the WebAssembly one and a native one) can be compared byte for
// byte: for a pattern the written text, the bits it reads back as and its
// error, and the value in three masked fields; for a text the float32 bits,
// error and end of what it reads as, and the same as an int16.
//
// Usage: numbers_exactness OUTPUT-FILE [PATTERNS]
// PATTERNS (default 2^20) spread over the whole 32-bit range, every exponent
// and sign with varied mantissas, after the edge values.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "numbers/float_charconv.h"
#include "numbers/masked_format.h"
#include "numbers/number_text.h"

namespace {

using balanzo::MaskField;
using balanzo::NumberKind;

// The sheet's fields ("###.#", "####") and one with more places than a
// float32 holds digits.
constexpr MaskField kFields[] = {{3, true, 1}, {4, false, 0}, {2, true, 9}};

std::uint32_t bitsOf(float value) { return balanzo::bitCast<std::uint32_t>(value); }
float floatOf(std::uint32_t bits) { return balanzo::bitCast<float>(bits); }

// A well mixed 32-bit number from a counter (SplitMix32-like).
std::uint32_t mixed(std::uint32_t i) {
  std::uint32_t z = i * 0x9E3779B9u;
  z = (z ^ (z >> 16)) * 0x85EBCA6Bu;
  z = (z ^ (z >> 13)) * 0xC2B2AE35u;
  return z ^ (z >> 16);
}

void addAround(std::vector<std::uint32_t>& patterns, float value) {
  for (int step = -2; step <= 2; ++step) {
    const std::uint32_t bits = bitsOf(value) + static_cast<std::uint32_t>(step);
    patterns.push_back(bits);
    patterns.push_back(bits ^ 0x8000'0000u);
  }
}

std::vector<std::uint32_t> edgePatterns() {
  std::vector<std::uint32_t> patterns = {0, 0x8000'0000u, 1, 0x8000'0001u, 0x007F'FFFFu, 0x0080'0000u,
                                         0x7F7F'FFFFu, 0xFF7F'FFFFu, 0x7F80'0000u, 0xFF80'0000u, 0x7FC0'0000u};
  // Powers of ten (the floats nearest them) and of two, with their
  // neighbours.
  for (int power = -45; power <= 38; ++power) {
    float value = 0;
    const std::string text = "1e" + std::to_string(power);
    balanzo::fromDecimalChars(text.data(), text.data() + text.size(), value);
    addAround(patterns, value);
  }
  for (int power = -149; power <= 127; ++power) addAround(patterns, std::ldexp(1.0f, power));
  // Halves of the fields' last places and of the seventh digit, where
  // rounding goes one way or the other.
  for (const char* text : {"0.05", "0.15", "0.25", "999.95", "9999.5", "1234.5", "0.000000005", "12.345675",
                           "1.0000005", "9999999.5", "16777216", "16777217", "8388608.5", "1e7", "9.9999995e-38"}) {
    float value = 0;
    balanzo::fromDecimalChars(text, text + std::char_traits<char>::length(text), value);
    addAround(patterns, value);
  }
  return patterns;
}

// Texts at the edges of the reader: the float32 range and its rounding,
// long digit runs, radix prefixes, type marks, blanks and broken forms.
std::vector<std::string> edgeTexts() {
  std::vector<std::string> texts = {
      "0", "-0", ".", "-", "+", "", " ", "e5", "1e", "1e+", "1e-", "1E+07", "1D+07", "1.5d3",
      "3.4028235E+38", "3.4028236E+38", "3.40282356779733661637539395458142568448E+38",
      "3.40282356779733661637539395458142568447E+38", "340282356779733661637539395458142568448",
      "1.4E-45", "7E-46", "7.006492E-46", "7.0064923E-46", "7.00649232162408535461864791644958065640130970938257885878534141944895541342930300743319094181060791015625E-46",
      "1.1754942E-38", "1.17549435E-38", "1e-400", "1e400", "-1e400", "1e39", "2e-45", "0.000000000000000000000000000000000000000000001",
      "16777217", "16777216.5", "33554435", "9007199254740993", "123456789012345678901234567890",
      "&HFFFF", "&H8000", "&H7FFF", "&HFFFFFFFF", "&H100000000", "&O177777", "&O77777", "&777", "&Hz", "&",
      "32767%", "32768%", "-32768%", "-32769%", "2147483647&", "2147483648&", "1.5!", "1.5#", "1.5@",
      "922337203685477.5807@", "922337203685477.5808@", "12  ", "  12", "\t12", "\n12", "12,5", "1 2", "1-2",
      "1.2.3", "--1", "-.5", ".5e1", "5.e-1", "32767.5", "32766.5", "-32768.5", "-32767.5", "0.5", "1.5", "2.5",
  };
  texts.push_back(std::string(300, '9'));
  texts.push_back("0." + std::string(300, '0') + "1");
  texts.push_back("1" + std::string(254, '0'));
  texts.push_back("1" + std::string(256, '0'));
  texts.push_back(std::string(254, ' ') + "1");
  texts.push_back("1." + std::string(400, '5') + "e-10");
  return texts;
}

void writeRead(std::FILE* out, const std::string& text, NumberKind kind) {
  const balanzo::ParsedNumber read = balanzo::textToNumber(text, kind);
  if (kind == NumberKind::float32) {
    std::fprintf(out, " %08x", bitsOf(static_cast<float>(read.value)));
  } else {
    std::fprintf(out, " %d", static_cast<int>(read.value));
  }
  std::fprintf(out, " %d %zu", static_cast<int>(read.error), read.next);
}

void writePattern(std::FILE* out, std::uint32_t bits) {
  const float value = floatOf(bits);
  std::fprintf(out, "%08x", bits);
  if (std::isfinite(value)) {
    const std::string text = balanzo::numberToText(value);
    std::fprintf(out, " %s", text.c_str());
    writeRead(out, text, NumberKind::float32);
  } else {
    std::fprintf(out, " -");
  }
  for (const MaskField& field : kFields) {
    try {
      std::fprintf(out, " [%s]", balanzo::formatField(value, field).c_str());
    } catch (const balanzo::IllegalFunctionCall&) {
      std::fprintf(out, " illegal");
    }
  }
  std::fputc('\n', out);
}

// Texts may hold blanks and control characters: written as hexadecimal.
void writeText(std::FILE* out, const std::string& text) {
  std::fputs("text ", out);
  for (const char c : text) std::fprintf(out, "%02x", static_cast<unsigned char>(c));
  if (text.empty()) std::fputs("-", out);
  writeRead(out, text, NumberKind::float32);
  writeRead(out, text, NumberKind::int16);
  std::fputc('\n', out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: numbers_exactness OUTPUT-FILE [PATTERNS]\n");
    return 2;
  }
  const std::uint32_t count = argc > 2 ? static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10)) : 1u << 20;
  std::FILE* out = std::fopen(argv[1], "w");
  if (out == nullptr) {
    std::perror(argv[1]);
    return 2;
  }
  for (const std::string& text : edgeTexts()) writeText(out, text);
  for (const std::uint32_t bits : edgePatterns()) writePattern(out, bits);
  // The top bits step evenly through every sign and exponent, the rest are
  // mixed.
  const std::uint64_t stride = (std::uint64_t{1} << 32) / count;
  for (std::uint32_t i = 0; i < count; ++i) {
    const auto top = static_cast<std::uint32_t>(i * stride);
    writePattern(out, top | (mixed(i) % static_cast<std::uint32_t>(stride)));
  }
  return std::fclose(out) == 0 ? 0 : 2;
}
