// Bytes the terminal gets for the two most common updates, against the least
// possible: every changed cell once plus one absolute cursor move for each
// run of changed cells. Reported as counters (bytes, least, ratio; target
// ratio 1.5 or below); the time is that of working out the bytes.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "terminal/escape_sequences.h"
#include "terminal/screen_renderer.h"
#include "support/rendered.h"

namespace {

using namespace balanzo;

Grid mainScreen() {
  Grid grid;
  for (auto& row : grid) row.fill(Cell{' ', 15});
  auto put = [&grid](int row, int column, std::string_view text) {
    for (char c : text) grid[row - 1][column++ - 1] = Cell{static_cast<std::uint8_t>(c), 15};
  };
  put(1, 1, "BALANZO corner weights");
  put(3, 1, "          LEFT FRONT                      RIGHT FRONT");
  put(4, 1, "     Weight  123.4 lb   45.1 %      Weight  150.6 lb   54.9 %");
  put(5, 1, "     Front   274.0 lb   48.2 %      Cross   301.8 lb   53.1 %");
  put(6, 1, "          LEFT REAR                       RIGHT REAR");
  put(7, 1, "     Weight  151.2 lb   51.3 %      Weight  143.5 lb   48.7 %");
  put(8, 1, "     Rear    294.7 lb   51.8 %      Total   568.7 lb");
  put(11, 1, "Right front weight? ");
  put(13, 1, "1 RF  2 LF  3 RR  4 LR  T Total  P Percent  C Clear  U Units  S Save  Esc End");
  return grid;
}

std::size_t leastBytes(const Grid& before, const Grid& after) {
  std::size_t bytes = 0;
  for (int row = 1; row <= kRows; ++row) {
    bool inRun = false;
    for (int column = 1; column <= kColumns; ++column) {
      const bool changed = before[row - 1][column - 1] != after[row - 1][column - 1];
      if (changed && !inRun) bytes += esc::cursorPositionLength(row, column);
      if (changed) ++bytes;
      inRun = changed;
    }
  }
  return bytes;
}

void report(benchmark::State& state, std::size_t bytes, std::size_t least) {
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["least"] = static_cast<double>(least);
  state.counters["ratio"] = static_cast<double>(bytes) / static_cast<double>(least);
}

// One character typed at the value prompt: the cursor stands on the cell
// and moves one on.
void BM_TypedCharacterAtPrompt(benchmark::State& state) {
  const Grid before = mainScreen();
  Grid after = before;
  after[10][20] = Cell{'5', 15};
  ScreenRenderer renderer(GlyphEncoding::Utf8);
  balanzo::testing::rendered(renderer, ScreenView{before, 11, 21, true, CursorShape::Underline});
  std::size_t bytes = 0;
  bool typed = false;
  for (auto _ : state) {
    // Alternating typing and rubbing out the character, each a one-cell change.
    const std::string out = typed ? balanzo::testing::rendered(renderer, ScreenView{before, 11, 21, true, CursorShape::Underline})
                                  : balanzo::testing::rendered(renderer, ScreenView{after, 11, 22, true, CursorShape::Underline});
    if (!typed) bytes = out.size();
    typed = !typed;
    benchmark::DoNotOptimize(out.data());
  }
  report(state, bytes, leastBytes(before, after));
}
BENCHMARK(BM_TypedCharacterAtPrompt);

// The table redrawn after one value changed: the whole row is written again
// with a different 3-digit value; the cursor is hidden.
void BM_TableRowValueChange(benchmark::State& state) {
  const Grid before = mainScreen();
  Grid after = before;
  after[3][12] = Cell{'4', 15};
  after[3][13] = Cell{'5', 15};
  after[3][14] = Cell{'6', 15};
  ScreenRenderer renderer(GlyphEncoding::Utf8);
  balanzo::testing::rendered(renderer, ScreenView{before, 12, 1, false, CursorShape::Underline});
  std::size_t bytes = 0;
  bool changed = false;
  for (auto _ : state) {
    const std::string out = balanzo::testing::rendered(renderer, ScreenView{changed ? before : after, 12, 1, false,
                                                       CursorShape::Underline});
    if (!changed) bytes = out.size();
    changed = !changed;
    benchmark::DoNotOptimize(out.data());
  }
  report(state, bytes, leastBytes(before, after));
}
BENCHMARK(BM_TableRowValueChange);

// Everything, as after a resize.
void BM_FullRepaint(benchmark::State& state) {
  const Grid grid = mainScreen();
  ScreenRenderer renderer(GlyphEncoding::Utf8);
  std::size_t bytes = 0;
  for (auto _ : state) {
    renderer.invalidate();
    const std::string out = balanzo::testing::rendered(renderer, ScreenView{grid, 12, 1, false, CursorShape::Underline});
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  Grid empty{};
  report(state, bytes, leastBytes(empty, grid));
}
BENCHMARK(BM_FullRepaint);

}  // namespace
