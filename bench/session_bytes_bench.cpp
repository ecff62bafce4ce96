// Bytes a whole session sends to the terminal, against the least that could
// bring about the same screen changes and against a full repaint of every
// screen. The program runs on a scripted terminal whose screen goes through
// the real renderer (UTF-8 glyphs); every key arrives on its own, as typed.
//
// For each screen the console shows:
//   emitted  the renderer's bytes;
//   least    every changed cell's glyph, one absolute move ("ESC[r;cH" at
//            its real length) per run of adjacent changed cells in a row, the
//            cursor's visibility and shape changes, and one move for a
//            visible cursor that stands elsewhere than where drawing left it;
//   full     every visible cell's glyph and one move per row.
// Reported as counters; the target is emitted / least of 1.5 or below. The
// time is that of the whole session, renderer included.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "terminal/escape_sequences.h"
#include "terminal/pc_charset.h"
#include "terminal/screen_renderer.h"
#include "screens/main_loop.h"
#include "sheet/weight_sheet.h"
#include "tests/support/scripted_terminal.h"
#include "tests/support/temp_directory.h"

namespace {

using namespace balanzo;

struct ByteTally {
  std::size_t emitted = 0;
  std::size_t least = 0;
  std::size_t full = 0;
  std::size_t shows = 0;

  ByteTally& operator+=(const ByteTally& other) {
    emitted += other.emitted;
    least += other.least;
    full += other.full;
    shows += other.shows;
    return *this;
  }
};

std::array<std::size_t, 256> glyphLengths() {
  std::array<std::size_t, 256> lengths{};
  for (std::size_t code = 0; code < lengths.size(); ++code) {
    std::string bytes;
    lengths[code] = appendPcGlyph(bytes, static_cast<std::uint8_t>(code), GlyphEncoding::Utf8);
  }
  return lengths;
}

// The least bytes for each screen change, from a model of what the terminal
// shows: nothing is known before the first screen.
class LeastBytes {
 public:
  std::size_t forView(const ScreenView& view) {
    std::size_t bytes = 0;
    for (int row = 1; row <= kRows; ++row) {
      bool inRun = false;
      for (int column = 1; column <= kColumns; ++column) {
        const Cell& cell = view.grid[row - 1][column - 1];
        const bool changed = !shown_ || cell != (*shown_)[row - 1][column - 1];
        if (changed) {
          if (!inRun) bytes += esc::cursorPositionLength(row, column);
          bytes += glyphs_[cell.ch];
          position_ = column < kColumns ? std::optional(std::pair(row, column + 1)) : std::nullopt;
        }
        inRun = changed;
      }
    }
    shown_ = view.grid;

    if (visible_ != view.cursorVisible) {
      bytes += view.cursorVisible ? esc::kCursorShow.size() : esc::kCursorHide.size();
      visible_ = view.cursorVisible;
    }
    if (view.cursorVisible) {
      if (shape_ != view.cursorShape) {
        bytes += view.cursorShape == CursorShape::Block ? esc::kCursorBlock.size()
                                                        : esc::kCursorUnderline.size();
        shape_ = view.cursorShape;
      }
      const std::pair wanted(view.cursorRow, std::min(view.cursorColumn, kColumns));
      if (position_ != wanted) {
        bytes += esc::cursorPositionLength(wanted.first, wanted.second);
        position_ = wanted;
      }
    }
    return bytes;
  }

 private:
  std::array<std::size_t, 256> glyphs_ = glyphLengths();
  std::optional<Grid> shown_;
  std::optional<bool> visible_;
  std::optional<CursorShape> shape_;
  std::optional<std::pair<int, int>> position_;
};

std::size_t fullRepaintBytes(const Grid& grid) {
  static const std::array<std::size_t, 256> glyphs = glyphLengths();
  std::size_t bytes = 0;
  for (int row = 1; row <= kRows; ++row) {
    bytes += esc::cursorPositionLength(row, 1);
    for (const Cell& cell : grid[row - 1]) bytes += glyphs[cell.ch];
  }
  return bytes;
}

// A scripted terminal whose screen goes through the renderer. The tallies are
// kept per step: step 0 is start-up, step n what followed the n-th arrival of
// keys.
class MeasuringTerminal : public testing::ScriptedTerminal {
 public:
  bool waitForKeys(std::vector<Key>& out, int timeoutMs) override {
    const std::size_t before = out.size();
    const bool more = ScriptedTerminal::waitForKeys(out, timeoutMs);
    if (out.size() > before) {
      ++arrivals_;
      steps_.emplace_back();
    }
    return more;
  }

  void show(const ScreenView& view) override {
    ScriptedTerminal::show(view);
    bytes_.clear();
    renderer_.render(view, bytes_);
    ByteTally tally{bytes_.size(), least_.forView(view), fullRepaintBytes(view.grid), 1};
    total_ += tally;
    steps_.back() += tally;
  }

  const ByteTally& total() const { return total_; }
  const ByteTally& step(std::size_t arrival) const { return steps_.at(arrival); }
  std::size_t arrivals() const { return arrivals_; }

 private:
  ScreenRenderer renderer_{GlyphEncoding::Utf8};
  LeastBytes least_;
  std::string bytes_;
  ByteTally total_;
  std::vector<ByteTally> steps_{1};
  std::size_t arrivals_ = 0;
};

struct SessionResult {
  ByteTally total;
  ByteTally typedCharacter;   // the "9" of 90 at the right-front prompt
  ByteTally oneValueRedraw;   // Enter after 1200 at the total prompt
  std::size_t keys = 0;
  bool sound = false;
};

// The session: first start without a settings file (the notice stands until
// its pause is over), pounds, the four corners, a solve, the help page, a
// save and Escape.
SessionResult runSession() {
  testing::TempDirectory directory;
  MeasuringTerminal terminal;
  std::vector<std::string> keys;
  std::size_t typedCharacter = 0;
  std::size_t oneValueRedraw = 0;
  auto press = [&](const std::string& text) {
    for (char c : text) keys.emplace_back(1, c);
  };
  auto value = [&](char menuKey, const std::string& number) {
    press(std::string(1, menuKey));
    press(number);
    press("\r");
  };
  press("i\r");
  typedCharacter = keys.size() + 2;  // the key after the menu key
  value('1', "90");
  value('2', "95");
  value('3', "88");
  value('4', "82");
  value('5', "1200");
  oneValueRedraw = keys.size();
  value('7', "48");
  value('8', "52");
  value('9', "51");
  press("Hx");
  press("S\x1b");

  terminal.pause(5000);
  for (const std::string& k : keys) terminal.pause(50).keys(k);

  Console console(terminal);
  WeightSheet sheet;
  const int status = runProgram(console, sheet);

  SessionResult result;
  result.total = terminal.total();
  result.typedCharacter = terminal.step(typedCharacter);
  result.oneValueRedraw = terminal.step(oneValueRedraw);
  result.keys = keys.size();
  result.sound = status == 0 && terminal.exhausted() && terminal.arrivals() == keys.size() &&
                 std::filesystem::exists("balanzo.ini") && sheet.units == -1;
  return result;
}

double ratio(std::size_t a, std::size_t b) {
  return b == 0 ? 0.0 : static_cast<double>(a) / static_cast<double>(b);
}

void report(benchmark::State& state, const ByteTally& tally) {
  state.counters["emitted"] = static_cast<double>(tally.emitted);
  state.counters["least"] = static_cast<double>(tally.least);
  state.counters["full"] = static_cast<double>(tally.full);
  state.counters["shows"] = static_cast<double>(tally.shows);
  state.counters["emitted/least"] = ratio(tally.emitted, tally.least);
  state.counters["emitted/full"] = ratio(tally.emitted, tally.full);
}

template <ByteTally SessionResult::*Figure>
void BM_Session(benchmark::State& state) {
  SessionResult result;
  for (auto _ : state) {
    result = runSession();
    benchmark::DoNotOptimize(result.total.emitted);
  }
  if (!result.sound) {
    state.SkipWithError("the session did not run as scripted");
    return;
  }
  report(state, result.*Figure);
  state.counters["keys"] = static_cast<double>(result.keys);
}

// The whole session.
BENCHMARK(BM_Session<&SessionResult::total>)->Name("BM_SessionWhole")->Unit(benchmark::kMillisecond);
// One character typed at a value prompt.
BENCHMARK(BM_Session<&SessionResult::typedCharacter>)
    ->Name("BM_SessionTypedCharacter")
    ->Unit(benchmark::kMillisecond);
// The key that takes a value which changes one field of the table (the total
// while it was typed): the input line blanked, then the table and the menu
// redrawn by the main loop.
BENCHMARK(BM_Session<&SessionResult::oneValueRedraw>)
    ->Name("BM_SessionOneValueRedraw")
    ->Unit(benchmark::kMillisecond);

}  // namespace
