// Writes every finite float32 with numberToText and reads it back with
// textToNumber, checking that
//   - the text has at most 7 significant digits,
//   - its digits are the value's first 16 digits (16th half up) rounded half
//     up to 7, computed here independently from the library's correctly
//     rounded scientific form,
//   - it reads back with no error, to the end of the text, as the float32
//     nearest the written decimal (std::from_chars<float>).
//
// Usage: float_round_trip_exhaustive [threads] [first-bits-hex last-bits-hex]
// Without a range all 2^32 bit patterns are visited. Takes minutes per
// core; not run by ctest.
#include <atomic>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "numbers/number_text.h"

namespace {

using balanzo::NumberError;
using balanzo::NumberKind;

// Expected significant digits (no trailing zeros) and power of the first.
struct Digits {
  char text[8];
  int count;
  int power;
};

bool roundUp(char* digits, int count) {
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

int scientific(double v, int places, char* digits) {
  static constexpr int kMax = 770;
  char buffer[kMax + 16];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::scientific, places);
  digits[0] = buffer[0];
  std::memcpy(digits + 1, buffer + 2, static_cast<std::size_t>(places));
  const char* e = buffer + 2 + places + 1;
  int power = 0;
  std::from_chars(*e == '+' ? e + 1 : e, r.ptr, power);
  return power;
}

Digits expected(double magnitude) {
  // 25 correctly rounded digits settle the 17th truncated digit unless the
  // nine after the 16th read 500000000 or 499999999; then use the exact form.
  static thread_local char digits[800];
  int power = scientific(magnitude, 24, digits);
  if (std::memcmp(digits + 16, "500000000", 9) == 0 || std::memcmp(digits + 16, "499999999", 9) == 0) {
    power = scientific(magnitude, 770, digits);
  }
  char sixteen[16];
  std::memcpy(sixteen, digits, 16);
  if (digits[16] >= '5' && roundUp(sixteen, 16)) ++power;
  Digits d;
  std::memcpy(d.text, sixteen, 7);
  if (sixteen[7] >= '5' && roundUp(d.text, 7)) ++power;
  d.count = 7;
  while (d.count > 1 && d.text[d.count - 1] == '0') --d.count;
  d.power = power;
  return d;
}

// Significant digits and power of the first digit of a written text.
bool writtenDigits(const std::string& text, Digits& d) {
  std::size_t i = text[0] == '-' ? 1 : 0;
  int beforePoint = 0;
  bool point = false;
  int leadingZeros = 0;
  d.count = 0;
  for (; i < text.size() && text[i] != 'E'; ++i) {
    const char c = text[i];
    if (c == '.') {
      point = true;
      continue;
    }
    if (c < '0' || c > '9') return false;
    if (!point) ++beforePoint;
    if (d.count == 0 && c == '0') {
      ++leadingZeros;
      continue;
    }
    if (d.count == 7) return false;
    d.text[d.count++] = c;
  }
  int exponent = 0;
  if (i < text.size()) std::from_chars(text.data() + i + (text[i + 1] == '+' ? 2 : 1), text.data() + text.size(), exponent);
  while (d.count > 1 && d.text[d.count - 1] == '0') --d.count;
  d.power = exponent + beforePoint - leadingZeros - 1;
  return d.count > 0;
}

float nearest(const std::string& text) {
  char plain[32];
  std::size_t n = 0;
  std::size_t i = 0;
  if (text[0] == '-') plain[n++] = text[i++];
  if (text[i] == '.') plain[n++] = '0';
  for (; i < text.size(); ++i) plain[n++] = text[i];
  float v = std::nanf("");
  std::from_chars(plain, plain + n, v);
  return v;
}

struct Totals {
  std::atomic<std::uint64_t> checked{0};
  std::atomic<std::uint64_t> failed{0};
  std::mutex print;
};

void report(Totals& totals, std::uint32_t bits, const std::string& text, const char* what) {
  const std::uint64_t n = ++totals.failed;
  if (n > 50) return;
  std::lock_guard<std::mutex> lock(totals.print);
  std::printf("FAIL bits %08x (%.9g) wrote \"%s\": %s\n", bits, static_cast<double>(std::bit_cast<float>(bits)),
              text.c_str(), what);
  std::fflush(stdout);
}

void check(std::uint32_t bits, Totals& totals) {
  const float v = std::bit_cast<float>(bits);
  if (!std::isfinite(v)) return;
  const std::string text = balanzo::numberToText(v);
  if (v == 0) {
    if (text != "0") report(totals, bits, text, "zero not written as 0");
    return;
  }
  Digits got;
  if (!writtenDigits(text, got)) {
    report(totals, bits, text, "malformed or more than 7 digits");
    return;
  }
  const Digits want = expected(std::fabs(static_cast<double>(v)));
  if (got.count != want.count || std::memcmp(got.text, want.text, static_cast<std::size_t>(got.count)) != 0 ||
      got.power != want.power || (text[0] == '-') != std::signbit(v)) {
    report(totals, bits, text, "wrong digits");
    return;
  }
  const balanzo::ParsedNumber back = balanzo::textToNumber(text, NumberKind::float32);
  if (back.error != NumberError::none || back.next != text.size()) {
    report(totals, bits, text, "not read back whole");
  } else if (back.value != static_cast<double>(nearest(text))) {
    report(totals, bits, text, "read back other than the nearest float");
  }
}

}  // namespace

int main(int argc, char** argv) {
  unsigned threads = argc > 1 ? static_cast<unsigned>(std::strtoul(argv[1], nullptr, 10)) : 2;
  if (threads == 0) threads = 1;
  std::uint64_t first = 0;
  std::uint64_t last = 0xFFFF'FFFFu;
  if (argc > 3) {
    first = std::strtoull(argv[2], nullptr, 16);
    last = std::strtoull(argv[3], nullptr, 16);
  }
  Totals totals;
  constexpr std::uint64_t kChunk = 1u << 20;
  std::atomic<std::uint64_t> nextChunk{first};
  std::atomic<std::uint64_t> chunksDone{0};
  const std::uint64_t chunks = (last - first) / kChunk + 1;
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < threads; ++t) {
    workers.emplace_back([&] {
      for (;;) {
        const std::uint64_t start = nextChunk.fetch_add(kChunk);
        if (start > last) return;
        const std::uint64_t end = std::min(last, start + kChunk - 1);
        for (std::uint64_t b = start; b <= end; ++b) check(static_cast<std::uint32_t>(b), totals);
        totals.checked += end - start + 1;
        const std::uint64_t done = ++chunksDone;
        if (done % 256 == 0) {
          std::lock_guard<std::mutex> lock(totals.print);
          std::printf("progress %llu/%llu chunks, %llu failures\n", static_cast<unsigned long long>(done),
                      static_cast<unsigned long long>(chunks), static_cast<unsigned long long>(totals.failed.load()));
          std::fflush(stdout);
        }
      }
    });
  }
  for (auto& w : workers) w.join();
  const auto failed = totals.failed.load();
  std::printf("%llu bit patterns visited, %llu failed\n", static_cast<unsigned long long>(totals.checked.load()),
              static_cast<unsigned long long>(failed));
  return failed == 0 ? 0 : 1;
}
