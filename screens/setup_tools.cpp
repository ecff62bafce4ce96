#include "screens/setup_tools.h"

#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "console/key.h"
#include "core/program_errors.h"
#include "numbers/number_text.h"
#include "screens/line_input.h"
#include "screens/menu.h"
#include "screens/page_header.h"
#include "screens/setup_tools_text.h"
#include "screens/save_wait_notice.h"
#include "screens/setups_log_screens.h"
#include "settings/file_ops.h"
#include "setup/setup_file_access.h"
#include "setup/setup_plan.h"
#include "setup/tools_file.h"
#include "sheet/balance.h"

namespace balanzo {

namespace {

// The screen's rows: the corner table (4 to 7), the share table (8 to 12),
// the ballast (13, 14), the wedge (15, 16), the input and message line
// (17) and the menu (18 to 23). Row 24 stays empty: a line end there would
// scroll the screen.
constexpr int kCornerRow = 4;
constexpr int kShareRow = 8;
constexpr int kBallastRow = 13;
constexpr int kWedgeRow = 15;
constexpr int kInputRow = 17;
constexpr int kMenuFirstRow = 18;
constexpr int kMenuLastRow = 23;
constexpr std::size_t kLabelWidth = 14;
constexpr int kColumnWidth = 8;
constexpr std::string_view kIndent = "              ";  // the label column, empty

enum class ToolsAction { Value, LogSheet, ViewLog, Back };

// A value of the tools: its key, its name in the menu, its question on the
// input line, and where the answer goes. An optional value (`optional`, not
// `plain`) is none after 0 or Enter.
struct ValueItem {
  std::uint8_t key;
  const char* marker;
  const char* name;
  const char* prompt;
  const char* unit;  // after the value in the menu
  int row;
  MenuColumn column;
  double* (*plain)(ToolsSettings&);
  std::optional<double>* (*optional)(ToolsSettings&);
};

constexpr auto kNone = nullptr;
constexpr std::array<ValueItem, 8> kValueItems = {{
    {'1', "1", "MINIMUM TOTAL", "  MINIMUM TOTAL WEIGHT (0: NONE)", "", 18, MenuColumn::Left, kNone,
     [](ToolsSettings& s) { return &s.targets.minimumTotal; }},
    {'2', "2", "FRONT TARGET", "  FRONT TARGET PERCENTAGE", " %", 19, MenuColumn::Left,
     [](ToolsSettings& s) { return &s.targets.front; }, kNone},
    {'3', "3", "RIGHT TARGET", "  RIGHT TARGET PERCENTAGE", " %", 20, MenuColumn::Left,
     [](ToolsSettings& s) { return &s.targets.right; }, kNone},
    {'4', "4", "CROSS TARGET", "  CROSS TARGET PERCENTAGE (RF+LR)", " %", 21, MenuColumn::Left,
     [](ToolsSettings& s) { return &s.targets.cross; }, kNone},
    {'5', "5", "WHEELBASE", "  WHEELBASE (FRONT TO REAR AXLE)", "", 18, MenuColumn::Right,
     [](ToolsSettings& s) { return &s.car.wheelbase; }, kNone},
    {'6', "6", "TRACK WIDTH", "  TRACK WIDTH (SAME LENGTH UNIT)", "", 19, MenuColumn::Right,
     [](ToolsSettings& s) { return &s.car.track; }, kNone},
    {'7', "7", "WEIGHT PER TURN", "  WEIGHT PER TURN OF THE JACK BOLT (0: NONE)", "", 20, MenuColumn::Right, kNone,
     [](ToolsSettings& s) { return &s.car.weightPerTurn; }},
    {'8', "8", "TOLERANCE", "  TOLERANCE PERCENTAGE", " %", 21, MenuColumn::Right,
     [](ToolsSettings& s) { return &s.tolerance; }, kNone},
}};

constexpr MenuLayout kToolsLayout{8, 48};

// The menu's label of a value: its name, then what it holds now.
std::string valueLabel(const ValueItem& item, ToolsSettings& settings) {
  std::string label = fitted(item.name, 16);
  if (item.optional != nullptr) {
    const std::optional<double>& value = *item.optional(settings);
    label.append(value ? numberToText(static_cast<float>(*value)) : "none");
  } else {
    label.append(numberToText(static_cast<float>(*item.plain(settings))));
  }
  return label.append(item.unit);
}

// The tools screen of one run: the sheet, where the files are, the tools'
// values and the line of the last message.
struct ToolsScreen {
  Console& console;
  const WeightSheet& sheet;
  FileOps& ops;
  std::string toolsPath;
  std::string logPath;
  const LocalClock& clock;
  ToolsSettings settings;
  std::string message;
};

// --- drawing ----------------------------------------------------------------------

std::string cornerRow(std::string_view label, const CornerSet& s) {
  const CornerPairs pairs = cornerPairs(s.leftFront, s.rightFront, s.leftRear, s.rightRear);
  std::string row = fitted(label, kLabelWidth);
  for (const double value : {s.leftFront, s.rightFront, s.leftRear, s.rightRear, pairs.cross, pairs.otherDiagonal,
                             s.total}) {
    row.append(" ").append(weightField(value, kColumnWidth - 1));
  }
  return row;
}

std::string shareRow(std::string_view label, const CornerSet& s) {
  std::string row = fitted(label, kLabelWidth);
  for (const double value : {s.front, s.right, s.cross}) row.append(" ").append(shareField(value, kColumnWidth - 1));
  return row;
}

std::string onTargetRow(const SetupPlan& plan, double tolerance) {
  std::string row = fitted("  ON TARGET", kLabelWidth);
  const std::pair<double, double> shares[] = {{plan.measured.front, plan.target.front},
                                              {plan.measured.right, plan.target.right},
                                              {plan.measured.cross, plan.target.cross}};
  for (const auto& [measured, target] : shares) {
    row.append(withinTolerance(measured, target, tolerance) ? "     yes" : "      NO");
  }
  return row;
}

// A weight with the sheet's units after it, where it has units.
std::string weightWithUnits(const WeightSheet& sheet, double value) {
  std::string text = weightText(value);
  if (const std::string units = unitsWord(sheet); !units.empty()) text.append(" ").append(units);
  return text;
}

void drawBallast(ToolsScreen& t, const SetupPlan& plan) {
  const Ballast& b = plan.ballast;
  std::string line = fitted("  BALLAST", kLabelWidth);
  std::string second(kIndent);
  if (b.mass > 0) {
    const double side = *b.rightOfCentre;
    line.append(weightWithUnits(t.sheet, b.mass)).append(", ");
    line.append(weightText(*b.behindFrontAxle)).append(" behind the front axle, ");
    line.append(weightText(std::fabs(side))).append(side < 0 ? " left of centre" : " right of centre");
    if (b.reachable) {
      second.append("there it meets the front and right targets");
    } else {
      second.append("OUT OF REACH: at the car's edge front ").append(shareText(b.frontReached));
      second.append(" %, right ").append(shareText(b.rightReached)).append(" %");
    }
  } else {
    line.append("none: the car weighs the minimum or more");
    const bool frontOff = !withinTolerance(plan.measured.front, plan.target.front, t.settings.tolerance);
    const bool rightOff = !withinTolerance(plan.measured.right, plan.target.right, t.settings.tolerance);
    if (!frontOff && !rightOff) {
      second.append("front and right are on target");
    } else {
      second.append("still off without ballast to move them: ");
      second.append(frontOff && rightOff ? "front and right" : frontOff ? "front" : "right");
    }
  }
  writeRow(t.console, kBallastRow, line);
  writeRow(t.console, kBallastRow + 1, second);
}

// Below half the table's last place a wedge would show as 0.0: none.
constexpr double kNoWedge = 0.05;

void drawWedge(ToolsScreen& t, const SetupPlan& plan) {
  const Wedge& w = plan.wedge;
  std::string line = fitted("  WEDGE", kLabelWidth);
  if (std::fabs(w.diagonal) < kNoWedge) {
    writeRow(t.console, kWedgeRow, line.append("none: the cross weight is as the targets want it"));
    return;
  }
  const bool ontoCross = w.diagonal > 0;
  const char* gaining = ontoCross ? "RF+LR" : "LF+RR";
  line.append(weightWithUnits(t.sheet, std::fabs(w.diagonal))).append(" onto ");
  line.append(gaining).append(ontoCross ? ": RF and LR gain it, LF and RR lose it"
                                        : ": LF and RR gain it, RF and LR lose it");
  std::string second(kIndent);
  if (w.turns) {
    second.append(shareText(std::fabs(*w.turns))).append(" turns of the jack bolt that move weight onto ");
    second.append(gaining);
  } else {
    second.append("type the weight per turn (7) for the turns");
  }
  writeRow(t.console, kWedgeRow, line);
  writeRow(t.console, kWedgeRow + 1, second);
}

void drawPlan(ToolsScreen& t) {
  Console& console = t.console;
  const WeightSheet& s = t.sheet;
  const CornerSet measured = cornerSetOf(s.leftFront, s.rightFront, s.leftRear, s.rightRear);
  std::string header = fitted("  SETUP TOOLS", kLabelWidth);
  header.append("      LF      RF      LR      RR   RF+LR   LF+RR   TOTAL  ").append(unitsWord(s));
  writeRow(console, kCornerRow, header);
  writeRow(console, kCornerRow + 1, cornerRow("  MEASURED", measured));
  const auto result = planSetup(measured, t.settings.targets, t.settings.car, t.settings.tolerance);
  if (const auto* refusal = std::get_if<PlanRefusal>(&result)) {
    writeRow(console, kBallastRow, "  NO PLAN: " + refusal->message);
    return;
  }
  const SetupPlan& plan = std::get<SetupPlan>(result);
  writeRow(console, kCornerRow + 2, cornerRow("  TARGET", plan.target));
  writeRow(console, kCornerRow + 3, cornerRow("  CHANGE", plan.change));
  writeRow(console, kShareRow, fitted("  SHARES %", kLabelWidth) + "   FRONT   RIGHT   CROSS");
  writeRow(console, kShareRow + 1, shareRow("  MEASURED", plan.measured));
  writeRow(console, kShareRow + 2, shareRow("  TARGET", plan.target));
  writeRow(console, kShareRow + 3, shareRow("  CHANGE", plan.change));
  writeRow(console, kShareRow + 4, onTargetRow(plan, t.settings.tolerance));
  drawBallast(t, plan);
  drawWedge(t, plan);
}

using ToolsEntry = MenuEntry<ToolsAction>;

// The tools' menu, each key with its row, its label (the values' labels
// from `labels`) and what it does: drawn from this and dispatched by it.
std::vector<ToolsEntry> toolsMenu(const std::array<std::string, kValueItems.size()>& labels) {
  std::vector<ToolsEntry> entries;
  for (std::size_t i = 0; i < kValueItems.size(); ++i) {
    const ValueItem& item = kValueItems[i];
    entries.push_back({item.key, item.marker, labels[i], item.row, item.column, ToolsAction::Value});
  }
  entries.push_back({'L', "L", "LOG THIS SHEET", 22, MenuColumn::Left, ToolsAction::LogSheet});
  entries.push_back({'V', "V", "VIEW THE LOG, COMPARE", 23, MenuColumn::Left, ToolsAction::ViewLog});
  entries.push_back({code::Escape, "ESC", "BACK TO THE MAIN SCREEN", 23, MenuColumn::Right, ToolsAction::Back});
  return entries;
}

std::array<std::string, kValueItems.size()> valueLabels(ToolsSettings& settings) {
  std::array<std::string, kValueItems.size()> labels;
  for (std::size_t i = 0; i < kValueItems.size(); ++i) labels[i] = valueLabel(kValueItems[i], settings);
  return labels;
}

void drawToolsScreen(ToolsScreen& t, std::span<const ToolsEntry> menu) {
  t.console.clearScreen();
  drawPageHeader(t.console);
  drawPlan(t);
  if (!t.message.empty()) writeRow(t.console, kInputRow, t.message);
  drawMenuRows(t.console, menu, kMenuFirstRow, kMenuLastRow, kToolsLayout);
}

// --- the keys -----------------------------------------------------------------------

void saveToolsSettings(ToolsScreen& t) {
  try {
    saveToolsFile(t.ops, t.toolsPath, t.settings);
  } catch (const FatalError& failure) {
    t.message = std::string("  Not saved to ") + toolsFileName + ": " + failure.what();
  }
}

void askValue(ToolsScreen& t, std::uint8_t key) {
  for (const ValueItem& item : kValueItems) {
    if (item.key != key) continue;
    writeRow(t.console, kInputRow, "");
    t.console.moveCursor(kInputRow, 1);
    const double value = inputNumber(t.console, item.prompt);
    if (item.optional != nullptr) {
      *item.optional(t.settings) = value == 0 ? std::nullopt : std::optional<double>(value);
    } else {
      *item.plain(t.settings) = value;
    }
    saveToolsSettings(t);
  }
}

void logSheet(ToolsScreen& t) {
  writeRow(t.console, kInputRow, "");
  t.console.moveCursor(kInputRow, 1);
  std::string name = inputText(t.console, "  NAME OF THIS SETUP");
  writeRow(t.console, kInputRow, "");
  t.console.moveCursor(kInputRow, 1);
  std::string note = inputText(t.console, "  NOTE");
  std::size_t number = 0;
  const Status appended =
      appendToSetupsLog(t.ops, t.logPath, snapshotOf(t.sheet, std::move(name), std::move(note), dateText(t.clock())),
                        number, waitNotice(t.console, kInputRow, setupsLogName));
  t.message = appended.ok()
                  ? std::string("  The sheet is in ") + setupsLogName + " as snapshot " + std::to_string(number)
                  : std::string("  Not saved to ") + setupsLogName + ": " + appended.message();
}

void viewLog(ToolsScreen& t) {
  try {
    const std::vector<Snapshot> log = loadSetupsLog(t.ops, t.logPath);
    showSetupsLog(t.console, t.sheet, log);
  } catch (const FatalError& failure) {
    t.message = std::string("  ") + setupsLogName + " cannot be read: " + failure.what();
  }
}

}  // namespace

void runSetupTools(Console& console, const WeightSheet& sheet, const SettingsFile& file, const LocalClock& clock) {
  ToolsScreen t{console, sheet, file.ops, besideFile(file.path, toolsFileName),
                besideFile(file.path, setupsLogName), clock, {}, {}};
  try {
    t.settings = loadToolsFile(t.ops, t.toolsPath);
  } catch (const FatalError& failure) {
    t.message = std::string("  ") + toolsFileName + " cannot be read: " + failure.what();
  }
  for (;;) {
    const auto labels = valueLabels(t.settings);
    const std::vector<ToolsEntry> menu = toolsMenu(labels);
    drawToolsScreen(t, menu);
    const Key key = console.takeKey();
    if (key.extended) continue;
    const auto entry = findMenuEntry(std::span<const ToolsEntry>(menu), key.code);
    if (!entry) continue;
    t.message.clear();
    switch (entry->action) {
      case ToolsAction::Value: askValue(t, key.code); break;
      case ToolsAction::LogSheet: logSheet(t); break;
      case ToolsAction::ViewLog: viewLog(t); break;
      case ToolsAction::Back: return;
    }
  }
}

}  // namespace balanzo
