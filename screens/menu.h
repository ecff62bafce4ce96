// One-key menus, each written as one table: a key, its marker and label on
// the screen, the row and column they stand in, and what the key does. The
// screen's rows and the loop's dispatch both come from the table, so adding
// a key is one entry.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "console/console.h"

namespace balanzo {

enum class MenuColumn { Left, Right };

// Where a menu's labels start, so that "(A)  ABOUT" and "(ESC) QUIT" line up
// on their labels: a marker "(K)" stands before its label with two blanks
// between, a longer one with one.
struct MenuLayout {
  int leftLabelColumn;
  int rightLabelColumn;
};

template <class Action>
struct MenuEntry {
  std::uint8_t key;   // the code typed; a capital letter also takes its small one
  const char* marker;  // between the parentheses: "1", "A", "ESC"
  std::string_view label;  // empty: the marker alone
  int row;
  MenuColumn column;
  Action action;
};

// Whether `key` selects `entry`.
bool menuKeyMatches(std::uint8_t entryKey, std::uint8_t key);

// The text of one menu row from its entries in that row: each marker and
// label at their columns, the row ending after the last label.
std::string menuRowText(std::string_view leftMarker, std::string_view leftLabel, std::string_view rightMarker,
                        std::string_view rightLabel, const MenuLayout& layout);

template <class Action>
std::optional<MenuEntry<Action>> findMenuEntry(std::span<const MenuEntry<Action>> entries, std::uint8_t key) {
  for (const auto& entry : entries) {
    if (menuKeyMatches(entry.key, key)) return entry;
  }
  return std::nullopt;
}

// Writes the rows of `entries` from `firstRow` to `lastRow`, each with
// printLine; a row without an entry is written empty.
template <class Action>
void drawMenuRows(Console& console, std::span<const MenuEntry<Action>> entries, int firstRow, int lastRow,
                  const MenuLayout& layout) {
  console.moveCursor(firstRow, 1);
  for (int row = firstRow; row <= lastRow; ++row) {
    std::string_view cells[4];  // left marker and label, right marker and label
    for (const auto& entry : entries) {
      if (entry.row != row) continue;
      const int at = entry.column == MenuColumn::Left ? 0 : 2;
      cells[at] = entry.marker;
      cells[at + 1] = entry.label;
    }
    console.printLine(menuRowText(cells[0], cells[1], cells[2], cells[3], layout));
  }
}

// --- the main screen's menu -------------------------------------------------------

enum class MainMenuAction {
  Nothing,      // key 6 without the setup tools
  ValuePrompt,  // the digit keys: screens/value_prompts.h
  AboutPage,
  ContactPage,
  HelpPage,
  Save,
  Units,
  ClearWeights,
  ClearPercentages,
  SetupTools,
  Quit,
};

// The main menu with or without the setup tools on key 6 (balanzo --tools).
struct MainMenuOptions {
  bool setupTools = false;
};

// Rows 13 to 22: "PRESS KEY TO SELECT" and the one-key menu.
void drawMenu(Console& console, const MainMenuOptions& options = {});

// The entry a key selects on the main screen, if any.
std::optional<MenuEntry<MainMenuAction>> mainMenuEntry(std::uint8_t key, const MainMenuOptions& options);

// --- the live keys (balanzo --live) -------------------------------------------------

// Row 23, below the main menu and in its columns: the keys of live readings,
// none of them a key of the main screen.
enum class LiveMenuAction {
  HoldOrFollow,  // stop following the readings, or follow them again
  TareOrUndo,    // zero the stable pads, or undo that zero
};

// What the live keys' labels say.
struct LiveMenuOptions {
  bool held = false;   // the set is held: L follows again
  bool tared = false;  // a tare is in force: Z undoes it
};

void drawLiveMenu(Console& console, const LiveMenuOptions& options);

std::optional<MenuEntry<LiveMenuAction>> liveMenuEntry(std::uint8_t key, const LiveMenuOptions& options);

}  // namespace balanzo
