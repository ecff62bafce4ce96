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
// And for each wait of the program (for a key, for the pause, at the end),
// against the screen at the wait before:
//   waitLeast    the least as above, from the screen the user saw at the
//                last wait to the one at this wait: what the key changed;
//   erasures     clears of the whole screen or of a row after the first
//                screen, and screens shown in between that blank a cell
//                which holds the same character at both waits;
//   erasedCells  how many such cells were blanked.
// Reported as counters; the targets are emitted / waitLeast of 1 or below
// and no erasure. The time is that of the whole session, renderer included.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/console.h"
#include "screens/main_loop.h"
#include "sheet/weight_sheet.h"
#include "terminal/escape_sequences.h"
#include "terminal/pc_charset.h"
#include "terminal/screen_renderer.h"
#include "support/scripted_terminal.h"
#include "support/host_file_ops.h"
#include "support/temp_directory.h"

namespace {

using namespace balanzo;

struct ByteTally {
  std::size_t emitted = 0;
  std::size_t least = 0;
  std::size_t full = 0;
  std::size_t shows = 0;
  std::size_t waitLeast = 0;
  std::size_t erasures = 0;
  std::size_t erasedCells = 0;

  ByteTally& operator+=(const ByteTally& other) {
    emitted += other.emitted;
    least += other.least;
    full += other.full;
    shows += other.shows;
    waitLeast += other.waitLeast;
    erasures += other.erasures;
    erasedCells += other.erasedCells;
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

// A copy of a screen view, for comparing screens after they were shown.
struct ShownScreen {
  Grid grid{};
  int cursorRow = 1;
  int cursorColumn = 1;
  bool cursorVisible = false;
  CursorShape cursorShape = CursorShape::Underline;

  explicit ShownScreen(const ScreenView& view)
      : grid(view.grid),
        cursorRow(view.cursorRow),
        cursorColumn(view.cursorColumn),
        cursorVisible(view.cursorVisible),
        cursorShape(view.cursorShape) {}
  ScreenView view() const { return ScreenView{grid, cursorRow, cursorColumn, cursorVisible, cursorShape}; }
};

std::size_t clearsIn(const std::string& bytes) {
  std::size_t count = 0;
  for (const std::string_view clear : {std::string_view("\x1b[2J"), std::string_view("\x1b[K")}) {
    for (std::size_t at = bytes.find(clear); at != std::string::npos; at = bytes.find(clear, at + 1)) ++count;
  }
  return count;
}

// Compares the screen at each wait of the program with the one at the wait
// before: the least bytes for the change, and what was blanked in between
// that both waits show.
class WaitTally {
 public:
  void shown(const ScreenView& view, const std::string& bytes) {
    if (last_) {
      erasures_ += clearsIn(bytes);
      CellSet blanked;
      for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
          const Cell& cell = view.grid[row][column];
          if (cell.ch == ' ' && cell != last_->grid[row][column]) blanked.set(row * kColumns + column);
        }
      }
      if (blanked.any()) blankedByShow_.push_back(blanked);
    }
    last_.emplace(view);
  }

  // The program waits: the screen it shows now is what the user reads.
  ByteTally waiting() {
    ByteTally tally;
    if (!last_) return tally;
    tally.waitLeast = least_.forView(last_->view());
    tally.erasures = erasures_;
    if (atLastWait_) {
      CellSet kept;  // non-blank cells the same at both waits
      for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
          const Cell& now = last_->grid[row][column];
          if (now.ch != ' ' && now == atLastWait_->grid[row][column]) kept.set(row * kColumns + column);
        }
      }
      CellSet erased;
      for (const CellSet& blanked : blankedByShow_) {
        if ((blanked & kept).any()) ++tally.erasures;
        erased |= blanked & kept;
      }
      tally.erasedCells = erased.count();
    }
    atLastWait_ = last_;
    blankedByShow_.clear();
    erasures_ = 0;
    return tally;
  }

 private:
  using CellSet = std::bitset<kRows * kColumns>;
  LeastBytes least_;
  std::optional<ShownScreen> last_;
  std::optional<ShownScreen> atLastWait_;
  std::vector<CellSet> blankedByShow_;
  std::size_t erasures_ = 0;
};

// A scripted terminal whose screen goes through the renderer. The tallies are
// kept per step: step 0 is start-up, step n what followed the n-th arrival of
// keys.
class MeasuringTerminal : public testing::ScriptedTerminal {
 public:
  bool waitForKeys(std::vector<Key>& out, int timeoutMs) override {
    finishWait();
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
    renderer_.present(view, bytes_);
    ByteTally tally{bytes_.size(), least_.forView(view), fullRepaintBytes(view.grid), 1};
    total_ += tally;
    steps_.back() += tally;
    waits_.shown(view, bytes_);
  }

  // The program waits, or has ended: what it shows now is measured against
  // what it showed at the wait before.
  void finishWait() {
    const ByteTally tally = waits_.waiting();
    total_ += tally;
    steps_.back() += tally;
  }

  const ByteTally& total() const { return total_; }
  const ByteTally& step(std::size_t arrival) const { return steps_.at(arrival); }
  std::size_t arrivals() const { return arrivals_; }

 private:
  ScreenRenderer renderer_{GlyphEncoding::Utf8};
  LeastBytes least_;
  WaitTally waits_;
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
  const int status = runProgram(console, sheet, balanzo::testing::hostOps());
  terminal.finishWait();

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
  state.counters["waitLeast"] = static_cast<double>(tally.waitLeast);
  state.counters["emitted/waitLeast"] = ratio(tally.emitted, tally.waitLeast);
  state.counters["erasures"] = static_cast<double>(tally.erasures);
  state.counters["erasedCells"] = static_cast<double>(tally.erasedCells);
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
