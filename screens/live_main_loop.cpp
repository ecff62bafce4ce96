#include "screens/live_main_loop.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "core/program_errors.h"
#include "screens/info_pages.h"
#include "screens/live_status.h"
#include "screens/load_settings.h"
#include "screens/menu.h"
#include "screens/page_header.h"
#include "screens/setup_tools.h"
#include "screens/units_question.h"
#include "screens/value_prompts.h"
#include "screens/weight_table.h"
#include "sheet/value_entry.h"

namespace balanzo {

namespace {

// The terminal's clock for the readings when the sources give none.
class ConsoleClock final : public Clock {
 public:
  explicit ConsoleClock(Console& console) : console_(console) {}
  Milliseconds nowMs() const override { return console_.nowMs(); }

 private:
  Console& console_;
};

TypedValue typedValueOf(Corner corner) {
  switch (corner) {
    case Corner::LF: return TypedValue::LeftFront;
    case Corner::RF: return TypedValue::RightFront;
    case Corner::LR: return TypedValue::LeftRear;
    case Corner::RR: return TypedValue::RightRear;
  }
  return TypedValue::LeftFront;
}

// The corner a digit key's prompt types, if any.
std::optional<Corner> cornerOfDigit(std::uint8_t key) {
  switch (key) {
    case '1': return Corner::RF;
    case '2': return Corner::RR;
    case '3': return Corner::LR;
    case '4': return Corner::LF;
    default: return std::nullopt;
  }
}

// A settled value as the sheet takes it: in the sheet's unit, to a tenth
// (what the pads resolve). An empty or tared pad settles on its noise
// around zero, a little below it as often as above: the sheet never takes a
// negative weight from a pad, so that is 0.
float sheetValue(double settled, WeightUnit from, WeightUnit to) {
  const double tenths = std::round(convertWeight(settled, from, to) * 10) / 10;
  return tenths > 0 ? static_cast<float>(tenths) : 0.0f;
}

class LiveMainScreen {
 public:
  LiveMainScreen(Console& console, WeightSheet& sheet, const SettingsFile& file, const ProgramFeatures& features,
                 LiveReadings& readings)
      : console_(console),
        sheet_(sheet),
        file_(file),
        features_(features),
        readings_(readings),
        consoleClock_(console),
        clock_(readings.clock != nullptr ? *readings.clock : consoleClock_) {}

  void run();

 private:
  enum class Redraw { TableAndMenu, WholeScreen };

  void startUp();
  void redraw(Redraw what);
  void drawLiveRows();
  // Reads what the sources have; the settled corners into the sheet. True
  // when anything shown changed.
  bool pumpFeed();
  // The settled corners not held into the sheet; true when one changed.
  bool follow();
  void letEveryCornerFollow();
  // One key of the main screen; false after Escape.
  bool runKey(const Key& key);
  Redraw runMainEntry(MainMenuAction action, std::uint8_t key);
  void runLiveEntry(LiveMenuAction action);
  std::string sourcesText() const;
  LiveMenuOptions liveMenuOptions() const;
  bool tared() const;
  // When the feed next changes by itself, on the console's clock.
  std::optional<std::int64_t> deadline() const;
  // For the setup tools: waits until a key is pending (false) or the
  // readings changed the sheet (true).
  bool waitForSheetChange();
  // "live" when every corner came settled from the pads, else "typed"; the
  // spreads of the corners that did, in the sheet's unit.
  void describeEntry(LiveEntry& entry) const;

  Console& console_;
  WeightSheet& sheet_;
  const SettingsFile& file_;
  const ProgramFeatures& features_;
  LiveReadings& readings_;
  ConsoleClock consoleClock_;
  const Clock& clock_;
  MainMenuOptions menu_{features_.setupTools};
  std::optional<LiveFeed> feed_;
  bool held_ = false;
  std::array<bool, 4> typed_{};
  // What each corner last put into the sheet, in the feed's unit.
  std::array<std::optional<double>, 4> applied_{};
  std::string message_;
};

void LiveMainScreen::startUp() {
  console_.setColors(15, 0);
  console_.clearScreen();
  drawPageHeader(console_);
  loadSettings(console_, sheet_, file_);
  FeedSettings settings = readings_.settings;
  if (const auto unit = unitOfSheet(sheet_)) settings.unit = *unit;
  feed_.emplace(std::move(readings_.sources), settings, clock_.nowMs(), readings_.recorder);
  pumpFeed();
  redraw(Redraw::WholeScreen);
}

void LiveMainScreen::redraw(Redraw what) {
  if (what == Redraw::WholeScreen) {
    console_.clearScreen();
    drawPageHeader(console_);
  }
  drawWeightTable(console_, sheet_);
  drawMenu(console_, menu_);
  drawLiveMenu(console_, liveMenuOptions());
  drawLiveRows();
}

bool LiveMainScreen::tared() const {
  for (const Corner corner : kCorners) {
    if (feed_->settling().corner(corner).offset != 0) return true;
  }
  return false;
}

LiveMenuOptions LiveMainScreen::liveMenuOptions() const { return {.held = held_, .tared = tared()}; }

std::string LiveMainScreen::sourcesText() const {
  if (feed_->sourceCount() == 1) return feed_->sourceName(0);
  std::string text;
  bool byCorner = false;
  for (const Corner corner : kCorners) {
    if (const auto index = feed_->sourceOf(corner)) {
      if (!text.empty()) text += ' ';
      text += std::string(cornerName(corner)) + ":" + feed_->sourceName(*index);
      byCorner = true;
    }
  }
  if (byCorner) return text;
  for (std::size_t i = 0; i < feed_->sourceCount(); ++i) {
    if (!text.empty()) text += ' ';
    text += feed_->sourceName(i);
  }
  return text;
}

void LiveMainScreen::drawLiveRows() {
  const CornerSettling& settling = feed_->settling();
  const WeightUnit shownUnit = unitOfSheet(sheet_).value_or(settling.unit());
  std::array<std::string, 4> cells;
  for (const Corner corner : kCorners) {
    const CornerView& view = settling.corner(corner);
    cells[cornerIndex(corner)] = cornerCell(corner, view, typed_[cornerIndex(corner)],
                                            convertWeight(view.offset, settling.unit(), shownUnit));
  }
  console_.moveCursor(kLiveSourceRow, 1);
  console_.printLine(sourceRow(held_, sourcesText()));
  console_.moveCursor(kLiveMessageRow, 1);
  console_.printLine(messageRow(message_));
  // Row 24 is written without a line end, which would scroll the screen.
  console_.moveCursor(kLiveCornerRow, 1);
  console_.writeText(cornerRow(cells));
}

bool LiveMainScreen::follow() {
  const auto sheetUnit = unitOfSheet(sheet_);
  if (held_ || !sheetUnit) return false;
  const CornerSettling& settling = feed_->settling();
  bool changed = false;
  for (const Corner corner : kCorners) {
    const std::size_t i = cornerIndex(corner);
    const auto& settled = settling.corner(corner).settled;
    if (typed_[i] || !settled || applied_[i] == settled) continue;
    storeTypedValue(sheet_, typedValueOf(corner), sheetValue(*settled, settling.unit(), *sheetUnit));
    applied_[i] = settled;
    changed = true;
  }
  return changed;
}

bool LiveMainScreen::pumpFeed() {
  bool changed = feed_->pump(clock_.nowMs());
  for (std::string& message : feed_->takeMessages()) {
    message_ = std::move(message);
    changed = true;
  }
  if (follow()) changed = true;
  return changed;
}

void LiveMainScreen::letEveryCornerFollow() {
  typed_ = {};
  applied_ = {};
}

std::optional<std::int64_t> LiveMainScreen::deadline() const {
  const auto next = feed_->nextWakeMs();
  if (!next) return std::nullopt;
  // A time already past still waits a moment: nothing spins.
  const std::int64_t left = *next - clock_.nowMs();
  return console_.nowMs() + (left > 0 ? left : 1);
}

bool LiveMainScreen::waitForSheetChange() {
  for (;;) {
    const std::vector<std::intptr_t> handles = feed_->waitHandles();
    if (console_.waitForKeyOrSource(handles, deadline()) == Console::WaitEnd::Key) return false;
    const WeightSheet before = sheet_;
    pumpFeed();
    if (!(sheet_ == before)) return true;
  }
}

void LiveMainScreen::describeEntry(LiveEntry& entry) const {
  const CornerSettling& settling = feed_->settling();
  const WeightUnit shownUnit = unitOfSheet(sheet_).value_or(settling.unit());
  bool allLive = true;
  for (const Corner corner : kCorners) {
    const std::size_t i = cornerIndex(corner);
    if (typed_[i] || !applied_[i]) {
      allLive = false;
      continue;
    }
    entry.spreads[i] = sheetValue(settling.corner(corner).settledSpread, settling.unit(), shownUnit);
  }
  entry.entry = allLive ? "live" : "typed";
}

LiveMainScreen::Redraw LiveMainScreen::runMainEntry(MainMenuAction action, std::uint8_t key) {
  switch (action) {
    case MainMenuAction::ValuePrompt: {
      const bool solved = runValuePrompt(console_, sheet_, key - '0');
      // A corner typed is held at what was typed; corners solved from the
      // shares are held as if typed.
      if (const auto corner = cornerOfDigit(key)) typed_[cornerIndex(*corner)] = true;
      if (solved) typed_.fill(true);
      return solved ? Redraw::WholeScreen : Redraw::TableAndMenu;
    }
    case MainMenuAction::AboutPage: showAboutPage(console_); break;
    case MainMenuAction::ContactPage: showContactPage(console_); break;
    case MainMenuAction::HelpPage: showHelpPage(console_); break;
    case MainMenuAction::Save: saveSettings(sheet_, file_); break;
    case MainMenuAction::ClearWeights:
      clearWeights(sheet_);
      letEveryCornerFollow();
      follow();
      break;
    case MainMenuAction::ClearPercentages: clearPercentages(sheet_); break;
    case MainMenuAction::Units:
      askUnits(console_, sheet_);
      clearEnteredValues(sheet_);
      letEveryCornerFollow();
      follow();
      break;
    case MainMenuAction::SetupTools: {
      // The tools follow the readings too, and their log says how the
      // corners came.
      const ToolsLive live{[this] { return waitForSheetChange(); },
                           [this](LiveEntry& entry) { describeEntry(entry); }};
      runSetupTools(console_, sheet_, file_, features_.clock, features_.charset, &live);
      return Redraw::WholeScreen;
    }
    case MainMenuAction::Nothing:
    case MainMenuAction::Quit: break;
  }
  return Redraw::TableAndMenu;
}

void LiveMainScreen::runLiveEntry(LiveMenuAction action) {
  CornerSettling& settling = feed_->settling();
  switch (action) {
    case LiveMenuAction::HoldOrFollow:
      held_ = !held_;
      // Following again lets the corners typed by hand follow too.
      if (!held_) {
        letEveryCornerFollow();
        follow();
      }
      return;
    case LiveMenuAction::TareOrUndo:
      if (tared()) {
        settling.undoTare();
      } else if (!settling.tare()) {
        console_.beep();  // no pad is stable: nothing to zero
        return;
      }
      follow();
      return;
  }
}

bool LiveMainScreen::runKey(const Key& key) {
  if (key.extended) return true;  // function and cursor keys: not even a redraw
  if (const auto live = liveMenuEntry(key.code, liveMenuOptions())) {
    runLiveEntry(live->action);
    redraw(Redraw::TableAndMenu);
    return true;
  }
  const auto entry = mainMenuEntry(key.code, menu_);
  const MainMenuAction action = entry ? entry->action : MainMenuAction::Nothing;
  redraw(runMainEntry(action, key.code));
  return action != MainMenuAction::Quit;
}

void LiveMainScreen::run() {
  startUp();
  for (;;) {
    const std::vector<std::intptr_t> handles = feed_->waitHandles();
    // Shows the screen and sleeps until a key, a source's bytes or the
    // feed's next change by time.
    const Console::WaitEnd end = console_.waitForKeyOrSource(handles, deadline());
    // A key first, on the sheet the user saw when pressing it.
    if (end == Console::WaitEnd::Key && !runKey(console_.takeKey())) return;
    if (pumpFeed()) redraw(Redraw::TableAndMenu);
  }
}

}  // namespace

void runLiveMainLoop(Console& console, WeightSheet& sheet, const SettingsFile& file, LiveReadings readings,
                     const ProgramFeatures& features) {
  LiveMainScreen(console, sheet, file, features, readings).run();
}

int runLiveProgram(Console& console, WeightSheet& sheet, const SettingsFile& file, LiveReadings readings,
                   const ProgramFeatures& features) {
  int status = 0;
  try {
    try {
      runLiveMainLoop(console, sheet, file, std::move(readings), features);
    } catch (const FatalError& failure) {
      console.stopWithError(failure.what(), failure.location());
    }
  } catch (const ProgramExit& exit) {
    status = exit.status;
  }
  console.present();  // the screen as the program leaves it
  return status;
}

}  // namespace balanzo
