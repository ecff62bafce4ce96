/*
 * Holds the tables of the main and live menus and serves both drawing and key lookup from them.
 * Each call builds its table anew from the options, then hands it to drawMenuRows or
 * findMenuEntry, so no menu state is kept here. Callers should draw and look up with the same
 * options, or key 6 may do something other than its label says.
 */
#include "screens/menu.h"

#include <algorithm>
#include <array>

#include "console/key.h"

namespace balanzo {

namespace {

using Entry = MenuEntry<MainMenuAction>;
using enum MainMenuAction;
constexpr MenuColumn L = MenuColumn::Left;
constexpr MenuColumn R = MenuColumn::Right;

// The live row uses this layout too, which keeps its labels under those of the main menu.
constexpr MenuLayout kMainLayout{8, 53};
constexpr int kHeaderRow = 13;
// Rows outside kFirstRow to kLastRow are not drawn, yet an entry placed there would still answer
// its key.
constexpr int kFirstRow = 14;
constexpr int kLastRow = 22;

// Every key of the main screen but 6, which the setup tools decide.
constexpr std::array<Entry, 16> kMainMenu = {{
    {'1', "1", "RIGHT FRONT WEIGHT", 14, L, ValuePrompt},
    {'2', "2", "RIGHT REAR WEIGHT", 15, L, ValuePrompt},
    {'3', "3", "LEFT REAR WEIGHT", 16, L, ValuePrompt},
    {'4', "4", "LEFT FRONT WEIGHT", 17, L, ValuePrompt},
    {'5', "5", "TOTAL WEIGHT", 18, L, ValuePrompt},
    {'7', "7", "FRONT WEIGHT PERCENTAGE", 20, L, ValuePrompt},
    {'8', "8", "RIGHT SIDE WEIGHT PERCENTAGE", 21, L, ValuePrompt},
    {'9', "9", "CROSSWEIGHT PERCENTAGE", 22, L, ValuePrompt},
    {'A', "A", "ABOUT", 14, R, AboutPage},
    {'C', "C", "CONTACTING THE AUTHOR", 15, R, ContactPage},
    {'H', "H", "HELP FILE", 16, R, HelpPage},
    {'S', "S", "SAVE AS CONFIG", 18, R, Save},
    {'U', "U", "UNITS", 19, R, Units},
    {'W', "W", "CLEAR WEIGHTS", 20, R, ClearWeights},
    {'P', "P", "CLEAR PERCENTAGES", 21, R, ClearPercentages},
    {code::Escape, "ESC", "QUIT", 22, R, Quit},
}};

// Key 6: a number without a label that selects nothing, unless the setup
// tools are on.
constexpr Entry kKeySix{'6', "6", "", 19, L, Nothing};
constexpr Entry kKeySixTools{'6', "6", "SETUP TOOLS", 19, L, SetupTools};

// The main menu's entries as the options make it.
std::array<Entry, kMainMenu.size() + 1> mainMenu(const MainMenuOptions& options) {
  // Key 6 goes in last but appears between 5 and 7, since drawing goes by an entry's row, not its
  // place in the array.
  std::array<Entry, kMainMenu.size() + 1> entries{};
  std::copy(kMainMenu.begin(), kMainMenu.end(), entries.begin());
  entries.back() = options.setupTools ? kKeySixTools : kKeySix;
  return entries;
}

void appendCell(std::string& row, std::string_view marker, std::string_view label, int labelColumn) {
  if (marker.empty()) return;
  const std::size_t markerWidth = marker.size() + 2;
  // Marker and gap take five columns together for "(1)" and six for "(ESC)", which keeps at least
  // one blank before the label.
  const std::size_t gap = markerWidth < 5 ? 5 - markerWidth : 1;
  // Counted from 0: "(1)" with its label at column 8 starts at 7 - 3 - 2 = 2, and "(ESC)" for
  // column 53 at 52 - 5 - 1 = 46. The label column must leave room for marker and gap, or this
  // unsigned subtraction wraps.
  const std::size_t start = static_cast<std::size_t>(labelColumn - 1) - markerWidth - gap;
  if (row.size() < start) row.resize(start, ' ');
  row.append("(").append(marker).append(")");
  if (!label.empty()) row.append(gap, ' ').append(label);
}

}  // namespace

// An entry key of 0 matches nothing, not even a typed 0. The small letter is 32 above its capital,
// so 'S' (83) also takes 's' (115); digits and Escape match only exactly.
bool menuKeyMatches(std::uint8_t entryKey, std::uint8_t key) {
  if (entryKey == 0) return false;
  if (key == entryKey) return true;
  return entryKey >= 'A' && entryKey <= 'Z' && key == entryKey + ('a' - 'A');
}

std::string menuRowText(std::string_view leftMarker, std::string_view leftLabel, std::string_view rightMarker,
                        std::string_view rightLabel, const MenuLayout& layout) {
  // The left cell must come first, because appendCell only adds at the end and pads up to the
  // right cell's start.
  std::string row;
  appendCell(row, leftMarker, leftLabel, layout.leftLabelColumn);
  appendCell(row, rightMarker, rightLabel, layout.rightLabelColumn);
  return row;
}

void drawMenu(Console& console, const MainMenuOptions& options) {
  const auto entries = mainMenu(options);
  console.moveCursor(kHeaderRow, 1);
  console.printLine("  PRESS KEY TO SELECT");
  drawMenuRows(console, std::span<const Entry>(entries), kFirstRow, kLastRow, kMainLayout);
}

// With the tools off, key 6 still finds an entry, whose action is Nothing; an unlisted key gives
// nullopt. The entry is returned as a copy, so it outlives the local table.
std::optional<MenuEntry<MainMenuAction>> mainMenuEntry(std::uint8_t key, const MainMenuOptions& options) {
  const auto entries = mainMenu(options);
  return findMenuEntry(std::span<const Entry>(entries), key);
}

namespace {

using LiveEntry = MenuEntry<LiveMenuAction>;
constexpr int kLiveMenuRow = 23;

// Only the labels depend on the options; keys, places and actions stay the same in either state.
std::array<LiveEntry, 2> liveMenu(const LiveMenuOptions& options) {
  return {{
      {'L', "L", options.held ? "FOLLOW LIVE READINGS" : "HOLD LIVE READINGS", kLiveMenuRow, L,
       LiveMenuAction::HoldOrFollow},
      {'Z', "Z", options.tared ? "UNDO ZERO OF PADS" : "ZERO STABLE PADS", kLiveMenuRow, R,
       LiveMenuAction::TareOrUndo},
  }};
}

}  // namespace

void drawLiveMenu(Console& console, const LiveMenuOptions& options) {
  const auto entries = liveMenu(options);
  // The labels change with the state: nothing of a longer one may stay.
  console.moveCursor(kLiveMenuRow, 1);
  console.writeText(std::string(kColumns, ' '));
  drawMenuRows(console, std::span<const LiveEntry>(entries), kLiveMenuRow, kLiveMenuRow, kMainLayout);
}

std::optional<MenuEntry<LiveMenuAction>> liveMenuEntry(std::uint8_t key, const LiveMenuOptions& options) {
  const auto entries = liveMenu(options);
  return findMenuEntry(std::span<const LiveEntry>(entries), key);
}

}  // namespace balanzo
