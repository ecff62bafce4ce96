// The number text conversions against the standard library's conversions on
// the same inputs: textToNumber against std::from_chars<double>, numberToText
// against std::to_chars(float).
#include <benchmark/benchmark.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "numbers/number_text.h"

namespace {

// A multiple of eight, so each branch of the i % 8 switch below gets an equal share: 512 of the
// 4096 values per remainder.
constexpr std::size_t kSampleSize = 4096;

// Weights and percentages as the program holds them: 0 to 3000 with a few
// decimals, and some values that need the exponent form.
std::vector<float> typicalValues() {
  // The fixed seed gives the same values on each run with the same library, so timings can be
  // compared between runs.
  std::mt19937 random(42);
  std::uniform_real_distribution<float> weight(0.0f, 3000.0f);
  std::uniform_real_distribution<float> percent(0.0f, 100.0f);
  std::vector<float> values;
  for (std::size_t i = 0; i < kSampleSize; ++i) {
    // Remainders 2 to 5 reach the default branch, so half of the values are unrounded: weights for
    // even i, percentages for odd i.
    switch (i % 8) {
      case 0: values.push_back(std::round(weight(random))); break;
      case 1: values.push_back(std::round(weight(random) * 10) / 10); break;
      // Scaling gives weights up to 3e12 here and percentages down from 1e-7 in the next case.
      case 7: values.push_back(weight(random) * 1e9f); break;
      case 6: values.push_back(percent(random) * 1e-9f); break;
      default: values.push_back(i % 2 ? percent(random) : weight(random)); break;
    }
  }
  return values;
}

// Arbitrary finite bit patterns: every magnitude alike, denormals included.
std::vector<float> arbitraryValues() {
  std::mt19937 random(7);
  std::vector<float> values;
  while (values.size() < kSampleSize) {
    // The generator's result type may be wider than 32 bits; bit_cast needs a source of exactly
    // the size of a float.
    const float v = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
    // Infinities and NaNs are dropped, which is why the loop runs until the count is reached and
    // not a fixed number of times.
    if (std::isfinite(v)) values.push_back(v);
  }
  return values;
}

// The written texts in a form both readers accept (a 0 before a leading point).
std::vector<std::string> textsOf(const std::vector<float>& values) {
  std::vector<std::string> texts;
  for (const float v : values) {
    std::string t = balanzo::numberToText(v);
    // Steps over a minus sign, so that "-.5" becomes "-0.5" and not "0-.5".
    const std::size_t i = t[0] == '-' ? 1 : 0;
    if (t[i] == '.') t = t.substr(0, i) + '0' + t.substr(i);
    texts.push_back(t);
  }
  return texts;
}

void textToNumber(benchmark::State& state, const std::vector<float>& values) {
  // The texts are made before the timed loop, so writing them does not count towards reading.
  const auto texts = textsOf(values);
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(balanzo::textToNumber(texts[i++ % texts.size()], balanzo::NumberKind::float32));
  }
}

void fromCharsDouble(benchmark::State& state, const std::vector<float>& values) {
  const auto texts = textsOf(values);
  std::size_t i = 0;
  for (auto _ : state) {
    const std::string& t = texts[i++ % texts.size()];
    double v;
    benchmark::DoNotOptimize(std::from_chars(t.data(), t.data() + t.size(), v));
    // Marks the parsed value as used as well as the returned status, so the compiler cannot drop
    // the store.
    benchmark::DoNotOptimize(v);
  }
}

void numberToText(benchmark::State& state, const std::vector<float>& values) {
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(balanzo::numberToText(values[i++ % values.size()]));
  }
}

void toCharsFloat(benchmark::State& state, const std::vector<float>& values) {
  std::size_t i = 0;
  // Ample for any shortest-form float: a sign, nine digits, a point and a four-character exponent
  // come to 15.
  char buffer[32];
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::to_chars(buffer, buffer + sizeof buffer, values[i++ % values.size()]));
    benchmark::ClobberMemory();
  }
}

// to_chars into a std::string, the form numberToText returns.
void toCharsFloatString(benchmark::State& state, const std::vector<float>& values) {
  std::size_t i = 0;
  char buffer[32];
  for (auto _ : state) {
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, values[i++ % values.size()]);
    // to_chars writes no terminating zero, so the end pointer sets the string's length.
    benchmark::DoNotOptimize(std::string(buffer, r.ptr));
  }
}

// Both samples are filled during static initialisation, outside any timed loop, and outlive the
// benchmarks that take them by reference.
const std::vector<float> kTypical = typicalValues();
const std::vector<float> kArbitrary = arbitraryValues();

}  // namespace

BENCHMARK_CAPTURE(textToNumber, typical, kTypical);
BENCHMARK_CAPTURE(fromCharsDouble, typical, kTypical);
BENCHMARK_CAPTURE(textToNumber, arbitrary, kArbitrary);
BENCHMARK_CAPTURE(fromCharsDouble, arbitrary, kArbitrary);
BENCHMARK_CAPTURE(numberToText, typical, kTypical);
BENCHMARK_CAPTURE(toCharsFloat, typical, kTypical);
BENCHMARK_CAPTURE(toCharsFloatString, typical, kTypical);
BENCHMARK_CAPTURE(numberToText, arbitrary, kArbitrary);
BENCHMARK_CAPTURE(toCharsFloat, arbitrary, kArbitrary);
BENCHMARK_CAPTURE(toCharsFloatString, arbitrary, kArbitrary);
