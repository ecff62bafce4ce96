// The cost of one weight-table row, next to the plain shortest-form
// conversion of the same six numbers.
#include <benchmark/benchmark.h>

#include <array>
#include <charconv>
#include <string>

#include "numbers/masked_format.h"

namespace {

constexpr const char* kCornerRow = " ###.#% - ### lbs             ###.#% - ### lbs               ### lbs -###.#%";
constexpr std::array<float, 6> kCornerValues{22.5f, 270.0f, 48.0f, 576.0f, 306.0f, 25.5f};

void BM_FormatMaskedCornerRow(benchmark::State& state) {
  std::array<float, 6> values = kCornerValues;
  for (auto _ : state) {
    benchmark::DoNotOptimize(values.data());
    std::string line = balanzo::formatMasked(kCornerRow, values);
    benchmark::DoNotOptimize(line.data());
  }
}
BENCHMARK(BM_FormatMaskedCornerRow);

// Reference: six std::to_chars calls on the same values.
void BM_ToCharsSixValues(benchmark::State& state) {
  std::array<float, 6> values = kCornerValues;
  char buffer[6][32];
  for (auto _ : state) {
    benchmark::DoNotOptimize(values.data());
    for (std::size_t i = 0; i < values.size(); ++i) {
      const auto result = std::to_chars(buffer[i], buffer[i] + sizeof buffer[i], values[i]);
      benchmark::DoNotOptimize(result.ptr);
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ToCharsSixValues);

}  // namespace
