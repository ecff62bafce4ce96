#include "screens/setup_tools.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "console/key.h"
#include "core/program_errors.h"
#include "screens/line_input.h"
#include "screens/menu.h"
#include "screens/page_header.h"
#include "screens/setup_tools_text.h"
#include "screens/save_wait_notice.h"
#include "screens/setups_log_screens.h"
#include "settings/file_ops.h"
#include "settings/whole_file_save.h"
#include "setup/decimal_text.h"
#include "setup/setup_plan.h"
#include "setup/setup_sheet.h"
#include "setup/snapshot_setup.h"
#include "setup/tools_fields.h"
#include "setup/tools_file.h"
#include "sheet/balance.h"

namespace balanzo {

namespace {

// The screen's rows: the car (3), the corner table (4 to 7), the share table (8 to 12),
// the ballast (13, 14), the wedge (15, 16), the input and message line
// (17) and the menu (18 to 23). Row 24 stays empty: a line end there would
// scroll the screen.
constexpr int kCarRow = 3;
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

enum class ToolsAction { Value, LengthUnit, Car, LogSheet, ViewLog, PrintSheet, Back };

// The setup sheet to print goes to this file beside balanzo.ini.
constexpr char kSheetFileName[] = "balanzo-sheet.txt";
// Where the sheet key stands on the car's row.
constexpr std::size_t kSheetKeyColumn = 48;
constexpr char kSheetKeyLabel[] = "(S)  SHEET TO A FILE";

// Where each value of the tools' table (setup/tools_fields.h) stands in the
// menu, in the table's order: keys 1 to 8, four to a column.
struct ValuePlace {
  std::uint8_t key;
  const char* marker;
  int row;
  MenuColumn column;
};
constexpr std::array<ValuePlace, kScreenFields> kValuePlaces = {{
    {'1', "1", 18, MenuColumn::Left},
    {'2', "2", 19, MenuColumn::Left},
    {'3', "3", 20, MenuColumn::Left},
    {'4', "4", 21, MenuColumn::Left},
    {'5', "5", 18, MenuColumn::Right},
    {'6', "6", 19, MenuColumn::Right},
    {'7', "7", 20, MenuColumn::Right},
    {'8', "8", 21, MenuColumn::Right},
}};

constexpr MenuLayout kToolsLayout{8, 48};

// The tools screen of one run: the sheet, where the files are, the tools'
// values, whether their file may be written, and the line of the last
// message.
struct ToolsScreen {
  Console& console;
  const WeightSheet& sheet;
  FileOps& ops;
  std::string toolsPath;
  std::string logPath;
  std::string sheetPath;
  const LocalClock& clock;
  const PcCharset& charset;
  ToolsCars cars;
  std::string message;
  std::string unwritable;  // why balanzo-tools.ini is never written, if so
  const ToolsLive* live = nullptr;
};

WeightUnits sheetUnits(const ToolsScreen& t) { return unitsOfSheet(t.sheet.units); }

// The unit a field's value is shown and asked in.
std::string unitOf(const ToolsField& field, const ToolsSettings& settings, WeightUnits stored) {
  switch (field.unit) {
    case FieldUnit::weight: return std::string(unitsName(stored));
    case FieldUnit::percent: return "%";
    case FieldUnit::length: return settings.lengthUnit;
    case FieldUnit::volume:
    case FieldUnit::none: break;
  }
  return {};
}

// The menu's label of a value: its name, then what it holds now with its
// unit.
std::string valueLabel(const ToolsField& field, ToolsSettings& settings) {
  std::string label = fitted(field.label, 16);
  const std::optional<double> value = fieldValue(field, settings);
  if (!value) return label.append("none");
  label.append(valueWords(*value));
  const WeightUnits units = field.units != nullptr ? *field.units(settings) : WeightUnits::none;
  if (const std::string unit = unitOf(field, settings, units); !unit.empty()) label.append(" ").append(unit);
  return label;
}

// --- drawing ----------------------------------------------------------------------

std::string cornerRow(std::string_view label, const CornerSet& s, bool change) {
  const CornerPairs pairs = cornerPairs(s.leftFront, s.rightFront, s.leftRear, s.rightRear);
  std::string row = fitted(label, kLabelWidth);
  for (const double value : {s.leftFront, s.rightFront, s.leftRear, s.rightRear, pairs.cross, pairs.otherDiagonal,
                             s.total}) {
    row.append(" ").append(change ? weightChangeField(value, kColumnWidth - 1) : weightField(value, kColumnWidth - 1));
  }
  return row;
}

std::string shareRow(std::string_view label, const CornerSet& s, bool change) {
  std::string row = fitted(label, kLabelWidth);
  for (const double value : {s.front, s.right, s.cross}) {
    row.append(" ").append(change ? shareChangeField(value, kColumnWidth - 1) : shareField(value, kColumnWidth - 1));
  }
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

std::string lengthWithUnit(const ToolsSettings& settings, double value) {
  std::string text = weightText(value);
  if (!settings.lengthUnit.empty()) text.append(" ").append(settings.lengthUnit);
  return text;
}

// Where the ballast goes, in words: "25.0 in behind the front axle, 12.5 in
// left of centre", or "on the front axle", "on the centreline".
std::string ballastPlace(const ToolsSettings& settings, const Ballast& b, bool shortForm) {
  const double behind = *b.behindFrontAxle;
  const double side = *b.rightOfCentre;
  std::string text;
  if (weightText(behind) == "0.0") {
    text = "on the front axle";
  } else {
    text = lengthWithUnit(settings, behind) + (shortForm ? " behind" : " behind the front axle");
  }
  text.append(", ");
  if (weightText(std::fabs(side)) == "0.0") return text.append(shortForm ? "centre" : "on the centreline");
  text.append(lengthWithUnit(settings, std::fabs(side)));
  if (shortForm) return text.append(side < 0 ? " left" : " right");
  return text.append(side < 0 ? " left of centre" : " right of centre");
}

void drawBallast(ToolsScreen& t, const SetupPlan& plan, const PlanValues& values) {
  const Ballast& b = plan.ballast;
  std::string line = fitted("  BALLAST", kLabelWidth);
  std::string second(kIndent);
  if (b.mass > 0) {
    const std::string start = line + weightWithUnits(t.sheet, b.mass) + ", ";
    line = start + ballastPlace(t.cars.settings(), b, false);
    if (line.size() > kToolsTextWidth) line = start + ballastPlace(t.cars.settings(), b, true);
    if (b.reachable()) {
      second = "  front and right met there: fit the ballast, weigh again, then set the wedge";
    } else {
      second.append(!b.clamped             ? "OUT OF REACH: front "
                    : values.car.box ? "OUT OF REACH: at the box's edge front "
                                     : "OUT OF REACH: at the car's edge front ");
      second.append(shareText(b.frontReached));
      second.append(" %, right ").append(shareText(b.rightReached)).append(" %");
    }
  } else {
    line.append("none: ");
    if (values.targets.minimumTotal) {
      line.append(weightWithUnits(t.sheet, plan.measured.total - *values.targets.minimumTotal));
      line.append(" over the minimum");
    } else {
      line.append("no minimum total is set");
    }
    const bool frontOff = !withinTolerance(plan.measured.front, plan.target.front, values.tolerance);
    const bool rightOff = !withinTolerance(plan.measured.right, plan.target.right, values.tolerance);
    if (plan.move) {
      // The fitted ballast moved as one: x behind the front axle, y right
      // of the centreline.
      const FittedMove& m = *plan.move;
      second = "  move the fitted " + weightWithUnits(t.sheet, m.mass) + " from x " + weightText(m.fromX) +
               ", y " + weightText(m.fromY) + " to x " + weightText(m.toX) + ", y " + weightText(m.toY);
      if (!t.cars.settings().lengthUnit.empty()) second.append(" ").append(t.cars.settings().lengthUnit);
      if (b.clamped) second.append(" (edge)");
    } else if (!frontOff && !rightOff) {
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
  // With ballast still to fit or move, the springs decide how its weight parts
  // between the diagonals: the wedge is an estimate until the car is
  // weighed with it.
  const bool estimate = plan.ballast.mass > 0 || plan.move.has_value();
  std::string line = fitted(estimate ? "  EST. WEDGE" : "  WEDGE", kLabelWidth);
  if (std::fabs(w.diagonal) < kNoWedge) {
    writeRow(t.console, kWedgeRow, line.append("none: the cross weight is as the targets want it"));
    return;
  }
  const bool ontoCross = w.diagonal > 0;
  line.append(weightWithUnits(t.sheet, std::fabs(w.diagonal))).append(" onto ");
  line.append(ontoCross ? "RF+LR (RF and LR gain it, LF and RR lose it)"
                        : "LF+RR (LF and RR gain it, RF and LR lose it)");
  std::string second(kIndent);
  if (w.turns) {
    second.append(shareText(std::fabs(*w.turns))).append(" turns of one bolt: ");
    second.append(ontoCross ? "in at RF or LR, or out at LF or RR" : "in at LF or RR, or out at RF or LR");
  } else {
    second.append("type the weight per turn (7) for the turns");
  }
  writeRow(t.console, kWedgeRow, line);
  writeRow(t.console, kWedgeRow + 1, second);
}

void drawPlan(ToolsScreen& t, const PlanValues& values) {
  Console& console = t.console;
  const WeightSheet& s = t.sheet;
  const CornerSet measured = cornerSetOf(s.leftFront, s.rightFront, s.leftRear, s.rightRear);
  std::string header = fitted("  SETUP TOOLS", kLabelWidth);
  header.append("      LF      RF      LR      RR   RF+LR   LF+RR   TOTAL  ").append(unitsWord(s));
  writeRow(console, kCornerRow, header);
  writeRow(console, kCornerRow + 1, cornerRow("  MEASURED", measured, false));
  if (values.refusal) {
    writeRow(console, kBallastRow, "  NO PLAN: " + *values.refusal);
    return;
  }
  const auto result = planSetup(measured, values.targets, values.car, values.tolerance);
  if (const auto* refusal = std::get_if<PlanRefusal>(&result)) {
    writeRow(console, kBallastRow, "  NO PLAN: " + refusal->message);
    return;
  }
  const SetupPlan& plan = std::get<SetupPlan>(result);
  writeRow(console, kCornerRow + 2, cornerRow("  TARGET", plan.target, false));
  writeRow(console, kShareRow, fitted("  SHARES %", kLabelWidth) + "   FRONT   RIGHT   CROSS");
  writeRow(console, kShareRow + 1, shareRow("  MEASURED", plan.measured, false));
  writeRow(console, kShareRow + 2, shareRow("  TARGET", plan.target, false));
  if (plan.ballast.reachable()) {
    writeRow(console, kCornerRow + 3, cornerRow("  CHANGE", plan.change, true));
    writeRow(console, kShareRow + 3, shareRow("  CHANGE", plan.change, true));
  } else {
    // Out of reach the change to the target is no change the car can make:
    // what the ballast and the wedge give instead.
    writeRow(console, kCornerRow + 3, cornerRow("  REACHED", plan.reached, false));
    writeRow(console, kShareRow + 3, shareRow("  REACHED", plan.reached, false));
  }
  writeRow(console, kShareRow + 4, onTargetRow(plan, values.tolerance));
  drawBallast(t, plan, values);
  drawWedge(t, plan);
}

using ToolsEntry = MenuEntry<ToolsAction>;

// The tools' menu, each key with its row, its label (the values' labels
// from `labels`) and what it does: drawn from this and dispatched by it.
std::vector<ToolsEntry> toolsMenu(const std::array<std::string, kScreenFields + 1>& labels) {
  std::vector<ToolsEntry> entries;
  for (std::size_t i = 0; i < kScreenFields; ++i) {
    const ValuePlace& place = kValuePlaces[i];
    entries.push_back({place.key, place.marker, labels[i], place.row, place.column, ToolsAction::Value});
  }
  entries.push_back({'L', "L", "LOG THIS SHEET", 22, MenuColumn::Left, ToolsAction::LogSheet});
  entries.push_back({'9', "9", labels.back(), 22, MenuColumn::Right, ToolsAction::LengthUnit});
  entries.push_back({'V', "V", "VIEW THE LOG, COMPARE", 23, MenuColumn::Left, ToolsAction::ViewLog});
  entries.push_back({code::Escape, "ESC", "BACK TO THE MAIN SCREEN", 23, MenuColumn::Right, ToolsAction::Back});
  // Drawn on the car's row above the table, not in the menu's rows.
  entries.push_back({'C', "C", "", 0, MenuColumn::Left, ToolsAction::Car});
  entries.push_back({'S', "S", "", 0, MenuColumn::Right, ToolsAction::PrintSheet});
  return entries;
}

std::array<std::string, kScreenFields + 1> valueLabels(ToolsSettings& settings) {
  std::array<std::string, kScreenFields + 1> labels;
  for (std::size_t i = 0; i < kScreenFields; ++i) labels[i] = valueLabel(kToolsFields[i], settings);
  labels.back() = fitted("LENGTH UNIT", 16) + (settings.lengthUnit.empty() ? "none" : settings.lengthUnit);
  return labels;
}

// The car the values are of, and how many the file holds.
std::string carRow(const ToolsCars& cars) {
  const std::string& name = cars.cars[cars.chosen].name;
  std::string row = "  (C)  CAR: " + (name.empty() ? std::string("not named") : name);
  if (cars.cars.size() > 1) row.append("  (").append(std::to_string(cars.cars.size())).append(" cars)");
  return row;
}

void drawToolsScreen(ToolsScreen& t, std::span<const ToolsEntry> menu) {
  t.console.clearScreen();
  drawPageHeader(t.console);
  // The car on the left, the sheet's key on the right.
  std::string car = cutWithMark(carRow(t.cars), kSheetKeyColumn - 2);
  car.resize(kSheetKeyColumn - 1, ' ');
  writeRow(t.console, kCarRow, car.append(kSheetKeyLabel));
  const PlanValues values = planValuesFor(t.cars.settings(), sheetUnits(t));
  drawPlan(t, values);
  if (!t.message.empty()) {
    writeRow(t.console, kInputRow, t.message);
  } else if (!values.converted.empty() && !values.refusal) {
    writeRow(t.console, kInputRow, "  In " + std::string(unitsName(sheetUnits(t))) + ": " + values.converted);
  }
  drawMenuRows(t.console, menu, kMenuFirstRow, kMenuLastRow, kToolsLayout);
}

// --- the keys -----------------------------------------------------------------------

void saveToolsSettings(ToolsScreen& t) {
  if (!t.unwritable.empty()) {
    t.message = "  Not saved: " + t.unwritable;
    return;
  }
  if (const Status saved = saveToolsFile(t.ops, t.toolsPath, t.cars); !saved.ok()) {
    t.message = std::string("  Not saved to ") + toolsFileName + ": " + saved.message();
  }
}

void askInput(ToolsScreen& t) {
  writeRow(t.console, kInputRow, "");
  t.console.moveCursor(kInputRow, 1);
}

// The question of a value: its words, its unit, and "(0: NONE)" for one
// that may be left out.
std::string promptOf(const ToolsField& field, const ToolsScreen& t) {
  std::string prompt(field.prompt);
  std::string unit = unitOf(field, t.cars.settings(), sheetUnits(t));
  if (field.unit == FieldUnit::percent) unit.clear();  // the prompt says so
  for (char& c : unit) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (!unit.empty()) prompt.append(", ").append(unit);
  if (field.zeroIsNone) prompt.append(" (0: NONE)");
  return prompt;
}

void askValue(ToolsScreen& t, std::uint8_t key) {
  for (std::size_t i = 0; i < kScreenFields; ++i) {
    if (kValuePlaces[i].key != key) continue;
    const ToolsField& field = kToolsFields[i];
    askInput(t);
    const double value = inputNumber(t.console, promptOf(field, t));
    if (const auto refusal = rangeRefusal(field, value)) {
      t.message = "  " + *refusal + ": " + valueWords(value) + " not taken";
      return;
    }
    setField(field, t.cars.settings(), value, sheetUnits(t));
    saveToolsSettings(t);
  }
}

void askLengthUnit(ToolsScreen& t) {
  askInput(t);
  const std::string word = inputText(t.console, "  LENGTH UNIT (in, cm, mm, m; Enter: none)");
  if (!word.empty() && std::find(kLengthUnits.begin(), kLengthUnits.end(), word) == kLengthUnits.end()) {
    t.message = "  The length unit is one of in, cm, mm and m: " + word + " not taken";
    return;
  }
  t.cars.settings().lengthUnit = word;
  saveToolsSettings(t);
}

// A car chosen by its name; a new name names the car when it has none,
// and otherwise adds a car with the values shown, which it then holds.
void askCar(ToolsScreen& t) {
  askInput(t);
  const std::string name = inputText(t.console, "  CAR NAME (A NEW NAME ADDS ONE)");
  if (name.empty()) return;
  if (const auto found = t.cars.find(name)) {
    t.cars.chosen = *found;
  } else if (t.cars.cars[t.cars.chosen].name.empty()) {
    t.cars.cars[t.cars.chosen].name = name;
  } else {
    t.cars.cars.push_back({name, t.cars.settings()});
    t.cars.chosen = t.cars.cars.size() - 1;
  }
  saveToolsSettings(t);
}

// Four values typed for the corners, LF RF LR RR, with a unit's word out of
// `units` after them where there are any; a line the log cannot take is
// refused on the message row with why, and asked again on the row below
// (the rows under it cleared once answered: the tools' screen is drawn
// again only after the log). None for an empty line.
std::optional<CornerLine> askCorners(ToolsScreen& t, std::string_view prompt,
                                     std::span<const std::string_view> units) {
  std::optional<CornerLine> taken;
  int row = kInputRow;
  for (;; row = kInputRow + 1) {
    writeRow(t.console, row, "");
    t.console.moveCursor(row, 1);
    const std::string text = inputText(t.console, prompt);
    if (text.empty()) break;
    auto line = cornerLine(text, units);
    if (auto* corners = std::get_if<CornerLine>(&line)) {
      taken = std::move(*corners);
      break;
    }
    writeRow(t.console, kInputRow, "  " + std::get<std::string>(line) + ": Redo from start");
  }
  if (row != kInputRow) {
    for (int r = kInputRow + 1; r <= kMenuLastRow; ++r) writeRow(t.console, r, "");
  }
  return taken;
}

// The setup as the tools show it now: the chosen car (its name as the
// log's text has it), its targets and the plan for the sheet.
SnapshotSetup setupNow(const ToolsScreen& t) {
  const WeightSheet& s = t.sheet;
  return setupOfPlan(utf8OfPc(t.cars.cars[t.cars.chosen].name, t.charset), t.cars.settings(), sheetUnits(t),
                     cornerSetOf(s.leftFront, s.rightFront, s.leftRear, s.rightRear));
}

// The sheet into the log with its name and note, the setup shown, and the
// ride heights (in the car's length unit) and tyre pressures typed for it.
void logSheet(ToolsScreen& t) {
  askInput(t);
  std::string name = inputText(t.console, "  NAME OF THIS SETUP");
  askInput(t);
  std::string note = inputText(t.console, "  NOTE");
  SnapshotSetup setup = setupNow(t);
  // The heights in the car's length unit: its word may follow them.
  std::string heightsPrompt = "  RIDE HEIGHTS LF RF LR RR";
  std::string lengthUnit = setup.lengthUnit;
  for (char& c : lengthUnit) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (!lengthUnit.empty()) heightsPrompt.append(", ").append(lengthUnit);
  const std::string_view carUnit[] = {setup.lengthUnit};
  const auto heightUnits = setup.lengthUnit.empty() ? std::span<const std::string_view>() : carUnit;
  if (const auto heights = askCorners(t, heightsPrompt + " (ENTER: NONE)", heightUnits)) {
    for (std::size_t i = 0; i < 4; ++i) setup.values[heightLF + i] = heights->values[i];
  }
  if (const auto pressures = askCorners(t, "  TYRE PRESSURES LF RF LR RR, PSI/BAR/KPA (ENTER: NONE)", kPressureUnits)) {
    for (std::size_t i = 0; i < 4; ++i) setup.values[pressureLF + i] = pressures->values[i];
    setup.pressureUnit = pressures->unit;
  }
  Snapshot snapshot = snapshotOf(t.sheet, utf8OfPc(name, t.charset), utf8OfPc(note, t.charset), dateText(t.clock()));
  snapshot.setup = std::make_shared<const SnapshotSetup>(std::move(setup));
  std::size_t number = 0;
  LiveEntry live;
  const bool withLive = t.live != nullptr && t.live->entry;
  if (withLive) t.live->entry(live);
  const Status appended = appendToSetupsLog(t.ops, t.logPath, snapshot, number,
                                            waitNotice(t.console, kInputRow, setupsLogName),
                                            withLive ? &live : nullptr);
  t.message = appended.ok()
                  ? std::string("  The sheet is in ") + setupsLogName + " as snapshot " + std::to_string(number)
                  : std::string("  Not saved to ") + setupsLogName + ": " + appended.message();
}

// The setup sheet of the plan shown, with a note asked for, saved to its
// file beside balanzo.ini; the message row says where it went, or why not.
void printSheet(ToolsScreen& t) {
  const PlanValues values = planValuesFor(t.cars.settings(), sheetUnits(t));
  const WeightSheet& s = t.sheet;
  if (values.refusal) {
    t.message = "  No sheet: " + *values.refusal;
    return;
  }
  const auto result = planSetup(cornerSetOf(s.leftFront, s.rightFront, s.leftRear, s.rightRear), values.targets,
                                values.car, values.tolerance);
  if (const auto* refusal = std::get_if<PlanRefusal>(&result)) {
    t.message = "  No sheet: " + refusal->message;
    return;
  }
  askInput(t);
  const std::string note = inputText(t.console, "  NOTE FOR THE SHEET");
  const std::string text = setupSheetText(std::get<SetupPlan>(result), values, s.units,
                                          t.cars.settings().lengthUnit, utf8OfPc(note, t.charset));
  const Status saved = saveWholeFile(t.ops, t.sheetPath, text, waitNotice(t.console, kInputRow, kSheetFileName));
  t.message = saved.ok() ? cutWithMark("  The setup sheet is in " + t.sheetPath, kToolsTextWidth)
                         : std::string("  Not saved to ") + kSheetFileName + ": " + saved.message();
}

void viewLog(ToolsScreen& t) {
  std::vector<Snapshot> log;
  if (const Status loaded = loadSetupsLog(t.ops, t.logPath, log); !loaded.ok()) {
    t.message = std::string("  ") + setupsLogName + " cannot be read: " + loaded.message();
    return;
  }
  const SnapshotSetup now = setupNow(t);
  const std::size_t chosen = showSetupsLog(t.console, t.sheet, log, t.charset, &now);
  if (chosen == 0) return;
  const Status deleted = deleteFromSetupsLog(t.ops, t.logPath, chosen, log[chosen - 1],
                                             waitNotice(t.console, kInputRow, setupsLogName));
  t.message = deleted.ok() ? "  Snapshot " + std::to_string(chosen) + " deleted from " + setupsLogName +
                                 "; later numbers one less"
                           : std::string("  Not deleted from ") + setupsLogName + ": " + deleted.message();
}

// What loading the tools' file has to say: why it is never written, or
// the values it held that the tools cannot use.
std::string loadMessage(const ToolsFileLoad& load) {
  if (!load.problem.empty()) return "  " + load.problem + ": never written";
  if (load.read.refused.empty()) return {};
  std::string message = std::string("  ") + toolsFileName + ": not used: " + load.read.refused.front();
  if (load.read.refused.size() > 1) message.append(" and ").append(std::to_string(load.read.refused.size() - 1));
  if (load.read.refused.size() > 1) message.append(" more");
  return message;
}

}  // namespace

void runSetupTools(Console& console, const WeightSheet& sheet, const SettingsFile& file, const LocalClock& clock,
                   const PcCharset& charset, const ToolsLive* live) {
  ToolsScreen t{console, sheet, file.ops, besideFile(file.path, toolsFileName),
                besideFile(file.path, setupsLogName), besideFile(file.path, kSheetFileName), clock, charset, {}, {}, {}, live};
  const ToolsFileLoad load = loadToolsFile(t.ops, t.toolsPath);
  t.cars = load.read;
  t.message = loadMessage(load);
  if (!load.writable()) t.unwritable = load.problem;
  for (;;) {
    auto labels = valueLabels(t.cars.settings());
    const std::vector<ToolsEntry> menu = toolsMenu(labels);
    drawToolsScreen(t, menu);
    // Live readings that changed the sheet: drawn again with it.
    if (live != nullptr && live->waitForChange && live->waitForChange()) continue;
    const Key key = console.takeKey();
    if (key.extended) continue;
    const auto entry = findMenuEntry(std::span<const ToolsEntry>(menu), key.code);
    if (!entry) continue;
    t.message.clear();
    switch (entry->action) {
      case ToolsAction::Value: askValue(t, key.code); break;
      case ToolsAction::LengthUnit: askLengthUnit(t); break;
      case ToolsAction::Car: askCar(t); break;
      case ToolsAction::LogSheet: logSheet(t); break;
      case ToolsAction::ViewLog: viewLog(t); break;
      case ToolsAction::PrintSheet: printSheet(t); break;
      case ToolsAction::Back: return;
    }
  }
}

}  // namespace balanzo
