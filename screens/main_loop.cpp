#include "screens/main_loop.h"

#include <cstdint>

#include "core/program_errors.h"
#include "screens/info_pages.h"
#include "screens/load_settings.h"
#include "screens/menu.h"
#include "screens/page_header.h"
#include "screens/units_question.h"
#include "screens/value_prompts.h"
#include "screens/weight_table.h"
#include "settings/settings_file.h"

namespace balanzo {

namespace {

// What the main screen needs after a key: the table and the menu written
// again over their rows, or the whole screen rebuilt, which after a solve
// also takes away what a refused answer left below the input line.
enum class Redraw { TableAndMenu, WholeScreen };

void redraw(Console& console, const WeightSheet& sheet, Redraw what) {
  if (what == Redraw::WholeScreen) {
    console.clearScreen();
    drawPageHeader(console);
  }
  drawWeightTable(console, sheet);
  drawMenu(console);
}

void startUp(Console& console, WeightSheet& sheet, const SettingsFile& file) {
  console.setColors(15, 0);
  console.clearScreen();
  drawPageHeader(console);
  loadSettings(console, sheet, file);
  redraw(console, sheet, Redraw::WholeScreen);
}

// Runs what a one-character key selects; keys that select nothing do nothing.
Redraw runKey(Console& console, WeightSheet& sheet, const SettingsFile& file, std::uint8_t key) {
  if (key >= '0' && key <= '9') {
    return runValuePrompt(console, sheet, key - '0') ? Redraw::WholeScreen : Redraw::TableAndMenu;
  }
  switch (key) {
    case 'A': case 'a': showAboutPage(console); break;
    case 'C': case 'c': showContactPage(console); break;
    case 'H': case 'h': showHelpPage(console); break;
    case 'S': case 's': saveSettings(sheet, file); break;
    case 'W': case 'w': clearWeights(sheet); break;
    case 'P': case 'p': clearPercentages(sheet); break;
    case 'U': case 'u':
      askUnits(console, sheet);
      clearEnteredValues(sheet);
      break;
    default: break;
  }
  return Redraw::TableAndMenu;
}

}  // namespace

void runMainLoop(Console& console, WeightSheet& sheet, const SettingsFile& file) {
  startUp(console, sheet, file);
  for (;;) {
    const Key key = console.takeKey();  // shows the screen and sleeps on the terminal until a key
    if (key.extended) continue;         // function and cursor keys: not even a redraw
    redraw(console, sheet, runKey(console, sheet, file, key.code));
    if (key.code == code::Escape) return;
  }
}

namespace {

int runToTheEnd(Console& console, WeightSheet& sheet, const SettingsFile& file) {
  try {
    try {
      runMainLoop(console, sheet, file);
      return 0;
    } catch (const FatalError& failure) {
      console.stopWithError(failure.what(), failure.location());
    }
  } catch (const ProgramExit& exit) {
    return exit.status;
  }
}

}  // namespace

int runProgram(Console& console, WeightSheet& sheet, const SettingsFile& file) {
  const int status = runToTheEnd(console, sheet, file);
  console.present();  // the screen as the program leaves it
  return status;
}

}  // namespace balanzo
