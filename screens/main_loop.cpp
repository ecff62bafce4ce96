#include "screens/main_loop.h"

#include <cstdint>

#include "core/program_errors.h"
#include "screens/info_pages.h"
#include "screens/load_settings.h"
#include "screens/menu.h"
#include "screens/page_header.h"
#include "screens/save_wait_notice.h"
#include "screens/setup_tools.h"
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

// The row of the value prompts, where a save's wait is told too.
constexpr int kInputRow = 11;

// The main screen of one run: its sheet, its file and its menu.
struct MainScreen {
  Console& console;
  WeightSheet& sheet;
  const SettingsFile& file;
  const ProgramFeatures& features;
  MainMenuOptions menu{features.setupTools};
};

void redraw(const MainScreen& screen, Redraw what) {
  if (what == Redraw::WholeScreen) {
    screen.console.clearScreen();
    drawPageHeader(screen.console);
  }
  drawWeightTable(screen.console, screen.sheet);
  drawMenu(screen.console, screen.menu);
}

void startUp(const MainScreen& screen) {
  screen.console.setColors(15, 0);
  screen.console.clearScreen();
  drawPageHeader(screen.console);
  loadSettings(screen.console, screen.sheet, screen.file);
  redraw(screen, Redraw::WholeScreen);
}

// Runs what a menu entry does, for its key.
Redraw runEntry(const MainScreen& screen, MainMenuAction action, std::uint8_t key) {
  Console& console = screen.console;
  WeightSheet& sheet = screen.sheet;
  switch (action) {
    case MainMenuAction::ValuePrompt:
      return runValuePrompt(console, sheet, key - '0') ? Redraw::WholeScreen : Redraw::TableAndMenu;
    case MainMenuAction::AboutPage: showAboutPage(console); break;
    case MainMenuAction::ContactPage: showContactPage(console); break;
    case MainMenuAction::HelpPage: showHelpPage(console); break;
    case MainMenuAction::Save: {
      // The line of a long wait for another program takes the input row;
      // a save that never waits leaves the screen as it was.
      bool waited = false;
      saveSettings(sheet, screen.file, waitNotice(console, kInputRow, settingsFileName, &waited));
      return waited ? Redraw::WholeScreen : Redraw::TableAndMenu;
    }
    case MainMenuAction::ClearWeights: clearWeights(sheet); break;
    case MainMenuAction::ClearPercentages: clearPercentages(sheet); break;
    case MainMenuAction::Units:
      askUnits(console, sheet);
      clearEnteredValues(sheet);
      break;
    case MainMenuAction::SetupTools:
      runSetupTools(console, sheet, screen.file, screen.features.clock, screen.features.charset);
      return Redraw::WholeScreen;
    case MainMenuAction::Nothing:
    case MainMenuAction::Quit: break;
  }
  return Redraw::TableAndMenu;
}

}  // namespace

void runMainLoop(Console& console, WeightSheet& sheet, const SettingsFile& file, const ProgramFeatures& features) {
  const MainScreen screen{console, sheet, file, features};
  startUp(screen);
  for (;;) {
    const Key key = console.takeKey();  // shows the screen and sleeps on the terminal until a key
    if (key.extended) continue;         // function and cursor keys: not even a redraw
    // Keys that select nothing do nothing but the redraw.
    const auto entry = mainMenuEntry(key.code, screen.menu);
    const MainMenuAction action = entry ? entry->action : MainMenuAction::Nothing;
    redraw(screen, runEntry(screen, action, key.code));
    if (action == MainMenuAction::Quit) return;
  }
}

namespace {

int runToTheEnd(Console& console, WeightSheet& sheet, const SettingsFile& file, const ProgramFeatures& features) {
  try {
    try {
      runMainLoop(console, sheet, file, features);
      return 0;
    } catch (const FatalError& failure) {
      console.stopWithError(failure.what(), failure.location());
    }
  } catch (const ProgramExit& exit) {
    return exit.status;
  }
}

}  // namespace

int runProgram(Console& console, WeightSheet& sheet, const SettingsFile& file, const ProgramFeatures& features) {
  const int status = runToTheEnd(console, sheet, file, features);
  console.present();  // the screen as the program leaves it
  return status;
}

}  // namespace balanzo
