// A terminal for tests: keys come from a script, time is virtual, and the
// screen is what the console last showed it.
#pragma once

#include <cstdint>
#include <algorithm>
#include <deque>
#include <functional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "console/terminal.h"

namespace balanzo::testing {

class ScriptedTerminal : public Terminal {
 public:
  // Keys that arrive together.
  ScriptedTerminal& keys(std::string_view text) {
    for (char c : text) script_.push_back(charKey(static_cast<std::uint8_t>(c)));
    return *this;
  }
  ScriptedTerminal& key(Key k) {
    script_.push_back(k);
    return *this;
  }
  // Nothing arrives for this long; a wait shorter than that times out.
  ScriptedTerminal& pause(int ms) {
    script_.push_back(Pause{ms});
    return *this;
  }

  // Bytes come to the source `handle` at this point of the script: `deliver`
  // puts them there (into a test's source), and from then on the source is
  // ready until a wait for it has reported so.
  ScriptedTerminal& source(std::intptr_t handle, std::function<void()> deliver) {
    script_.push_back(SourceData{handle, std::move(deliver)});
    return *this;
  }

  bool waitForKeys(std::vector<Key>& out, int timeoutMs) override {
    bool ignored = false;
    return waitForKeysOrSources(out, {}, timeoutMs, ignored);
  }

  bool waitForKeysOrSources(std::vector<Key>& out, std::span<const std::intptr_t> sources, int timeoutMs,
                            bool& sourceReady) override {
    ++waits_;
    sourceReady = false;
    const auto takeReady = [&] {
      for (const std::intptr_t handle : sources) {
        if (ready_.erase(handle) != 0) sourceReady = true;
      }
      return sourceReady;
    };
    if (takeReady()) return true;
    for (;;) {
      while (!script_.empty() && std::holds_alternative<SourceData>(script_.front())) {
        SourceData data = std::move(std::get<SourceData>(script_.front()));
        script_.pop_front();
        if (data.deliver) data.deliver();
        ready_.insert(data.handle);
      }
      if (takeReady()) return true;
      if (script_.empty() || !std::holds_alternative<Pause>(script_.front())) break;
      auto& pause = std::get<Pause>(script_.front());
      if (timeoutMs >= 0 && pause.ms > timeoutMs) {
        pause.ms -= timeoutMs;
        now_ += timeoutMs;
        return true;
      }
      now_ += pause.ms;
      if (timeoutMs >= 0) timeoutMs -= pause.ms;
      script_.pop_front();
    }
    if (script_.empty()) {
      if (timeoutMs > 0) now_ += timeoutMs;
      return false;
    }
    while (!script_.empty() && std::holds_alternative<Key>(script_.front())) {
      out.push_back(std::get<Key>(script_.front()));
      script_.pop_front();
    }
    return true;
  }

  void show(const ScreenView& view) override {
    ++shows_;
    if (screens_.empty() || screens_.back() != view.grid) screens_.push_back(view.grid);
    shown_ = Shown{view.grid, view.cursorRow, view.cursorColumn, view.cursorVisible, view.cursorShape};
  }
  void bell() override { ++bells_; }
  bool interactive() const override { return interactive_; }
  std::int64_t nowMs() override { return now_; }

  void setInteractive(bool value) { interactive_ = value; }
  int bells() const { return bells_; }
  int shows() const { return shows_; }
  // Every picture the screen showed, each once it differs from the one
  // before.
  const std::vector<Grid>& screens() const { return screens_; }
  // The screen as last shown (blank in colour 7 before the first show).
  struct Shown {
    Grid grid = blankGrid();
    int cursorRow = 1;
    int cursorColumn = 1;
    bool cursorVisible = false;
    CursorShape cursorShape = CursorShape::Underline;
  };
  const Shown& shown() const { return shown_; }
  // The 80 characters of a row as last shown.
  std::string rowText(int row) const {
    std::string text;
    for (const Cell& cell : shown_.grid[row - 1]) text.push_back(static_cast<char>(cell.ch));
    return text;
  }
  // The same without its trailing blanks.
  std::string row(int r) const {
    const std::string text = rowText(r);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
  std::int64_t now() const { return now_; }
  // How many times the program waited on the terminal.
  int waits() const { return waits_; }
  bool exhausted() const { return script_.empty(); }

 private:
  struct Pause {
    int ms;
  };
  struct SourceData {
    std::intptr_t handle;
    std::function<void()> deliver;
  };
  static Grid blankGrid() {
    Grid grid;
    for (GridRow& row : grid) row.fill(Cell{' ', 7});
    return grid;
  }
  std::deque<std::variant<Key, Pause, SourceData>> script_;
  std::set<std::intptr_t> ready_;
  int waits_ = 0;
  std::int64_t now_ = 0;
  int bells_ = 0;
  int shows_ = 0;
  std::vector<Grid> screens_;
  Shown shown_;
  bool interactive_ = false;
};

}  // namespace balanzo::testing
