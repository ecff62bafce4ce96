#include "screens/setups_log_screens.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "console/key.h"
#include "screens/line_input.h"
#include "screens/page_header.h"
#include "screens/setup_tools_text.h"
#include "setup/decimal_text.h"
#include "setup/setup_plan.h"
#include "setup/tools_fields.h"

namespace balanzo {

namespace {

constexpr int kTitleRow = 4;
constexpr int kListHeaderRow = 5;
constexpr int kFirstListRow = 6;
constexpr std::size_t kListRows = 15;  // rows 6 to 20
constexpr int kQuestionRow = 22;
constexpr int kComparisonRow = 7;
constexpr int kDeleteRow = 20;
constexpr std::size_t kLabelWidth = 14;
constexpr int kFieldWidth = 10;
constexpr std::size_t kNameWidth = 20;

void waitForKey(Console& console) {
  console.moveCursor(23, 23);
  console.printLine("Press any key to continue");
  console.waitAnyKey();
}

std::string rightAligned(std::string_view text, std::size_t width) {
  return std::string(text.size() < width ? width - text.size() : 0, ' ').append(text);
}

std::string listRow(std::size_t number, const Snapshot& s, const PcCharset& charset) {
  std::string row = "  ";
  row.append(rightAligned(std::to_string(number), 4)).append("  ");
  row.append(fitted(cutWithMark(s.date, 16), 16)).append("  ");
  row.append(fitted(cutWithMark(shownText(pcOfFileText(s.name, charset)), kNameWidth), kNameWidth)).append("  ");
  return row.append(cutWithMark(shownText(pcOfFileText(s.note, charset)), kToolsTextWidth - row.size()));
}

// One row of the comparison: the sheet, the snapshot and their difference
// (blank where the weights cannot be compared).
std::string comparisonRow(const char* label, double now, double then, bool share, bool compared) {
  std::string row = fitted(label, kLabelWidth);
  row.append("  ").append(share ? shareField(now, kFieldWidth) : weightField(now, kFieldWidth));
  row.append("  ").append(share ? shareField(then, kFieldWidth) : weightField(then, kFieldWidth));
  if (compared) {
    row.append("  ").append(share ? shareChangeField(now - then, kFieldWidth)
                                  : weightChangeField(now - then, kFieldWidth));
  }
  return row;
}

WeightUnits unitsOfWord(std::string_view word) {
  if (word == unitsName(WeightUnits::lbs)) return WeightUnits::lbs;
  if (word == unitsName(WeightUnits::kg)) return WeightUnits::kg;
  return WeightUnits::none;
}

// A share as the tools show it: at 0.01, so that the difference is that of
// the figures shown.
double atHundredths(double share) { return wholeNumber(fixedText(share, 2).value_or("")).value_or(share); }

std::string unitsOrNone(WeightUnits units) {
  return units == WeightUnits::none ? std::string("no units") : std::string(unitsName(units));
}

// The number typed for a snapshot of the log, 0 for none.
std::size_t chosenSnapshot(double chosen, std::span<const Snapshot> log) {
  if (chosen < 1 || chosen > static_cast<double>(log.size()) || chosen != std::floor(chosen)) return 0;
  return static_cast<std::size_t>(chosen);
}

// A snapshot as a sheet, to compare another with.
WeightSheet sheetOf(const Snapshot& s) {
  WeightSheet sheet;
  sheet.units = s.units == unitsName(WeightUnits::lbs) ? -1 : s.units == unitsName(WeightUnits::kg) ? 1 : 0;
  sheet.leftFront = s.leftFront;
  sheet.rightFront = s.rightFront;
  sheet.leftRear = s.leftRear;
  sheet.rightRear = s.rightRear;
  sheet.totalWeight = s.total;
  sheet.frontPercent = s.front;
  sheet.rightPercent = s.right;
  sheet.crossPercent = s.cross;
  return sheet;
}

// What a comparison is of: the snapshot against the sheet or another
// snapshot, each with its setup where it has one.
struct Comparison {
  const WeightSheet& sheet;
  const Snapshot& snapshot;
  std::size_t number;
  const PcCharset& charset;
  const std::string& against;
  const SnapshotSetup* againstSetup;
};

// "THE SHEET" as "the sheet" in running text.
std::string lowered(std::string text) {
  for (char& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return text;
}

void drawTitle(Console& console, const Comparison& c) {
  console.clearScreen();
  drawPageHeader(console);
  writeRow(console, kTitleRow,
           cutWithMark("  SNAPSHOT " + std::to_string(c.number) + ": " + pcOfFileText(c.snapshot.name, c.charset) +
                           ", " + c.snapshot.date,
                       kToolsTextWidth));
}

void drawHeader(Console& console, const Comparison& c, const std::string& units) {
  std::string header = fitted("  " + units, kLabelWidth);
  header.append(rightAligned(c.against, kFieldWidth + 2));
  header.append(rightAligned("SNAPSHOT " + std::to_string(c.number), kFieldWidth + 2));
  header.append(rightAligned("DIFFERENCE", kFieldWidth + 2));
  writeRow(console, kComparisonRow - 1, header);
}

// The first page: corners, total and shares.
void drawWeights(Console& console, const Comparison& c) {
  const WeightSheet& sheet = c.sheet;
  const Snapshot& s = c.snapshot;
  const std::string againstWords = lowered(c.against);
  // A note of several lines on one row, "~" at its end where it is cut.
  writeRow(console, kTitleRow + 1, cutWithMark(shownText("  NOTE: " + pcOfFileText(s.note, c.charset)), kToolsTextWidth));
  // The snapshot's weights in the sheet's units: converted where both have
  // units, not compared where one has none.
  const WeightUnits sheetUnits = unitsOfSheet(sheet.units);
  const WeightUnits snapshotUnits = unitsOfWord(s.units);
  const bool converted = sheetUnits != snapshotUnits && sheetUnits != WeightUnits::none &&
                         snapshotUnits != WeightUnits::none;
  const bool weightsCompared = sheetUnits == snapshotUnits || converted;
  const auto weight = [&](double value) { return convertWeight(value, snapshotUnits, sheetUnits); };
  drawHeader(console, c, unitsOrNone(sheetUnits));
  // The shares of both from their corners, at 0.01.
  const CornerSet now = cornerSetOf(sheet.leftFront, sheet.rightFront, sheet.leftRear, sheet.rightRear);
  const CornerSet then = cornerSetOf(s.leftFront, s.rightFront, s.leftRear, s.rightRear);
  int row = kComparisonRow;
  const auto line = [&](const char* label, double sheetValue, double snapshotValue, bool share) {
    const bool compared = share || weightsCompared;
    writeRow(console, row++,
             comparisonRow(label, sheetValue, share || !compared ? snapshotValue : weight(snapshotValue), share,
                           compared));
  };
  line("  LF", sheet.leftFront, s.leftFront, false);
  line("  RF", sheet.rightFront, s.rightFront, false);
  line("  LR", sheet.leftRear, s.leftRear, false);
  line("  RR", sheet.rightRear, s.rightRear, false);
  line("  TOTAL", sheet.totalWeight, s.total, false);
  const auto shares = [](const CornerSet& corners, double front, double right, double cross) {
    if (corners.total > 0) return std::array<double, 3>{corners.front, corners.right, corners.cross};
    return std::array<double, 3>{front, right, cross};
  };
  const auto sheetShares = shares(now, sheet.frontPercent, sheet.rightPercent, sheet.crossPercent);
  const auto snapshotShares = shares(then, s.front, s.right, s.cross);
  const char* labels[] = {"  FRONT %", "  RIGHT %", "  CROSS %"};
  for (std::size_t i = 0; i < sheetShares.size(); ++i) {
    line(labels[i], atHundredths(sheetShares[i]), atHundredths(snapshotShares[i]), true);
  }
  if (converted) {
    writeRow(console, row + 1,
             "  The snapshot's weights converted from " + unitsOrNone(snapshotUnits) + " to " +
                 unitsOrNone(sheetUnits) + " (1 lb = 0.45359237 kg)");
  } else if (!weightsCompared) {
    writeRow(console, row + 1,
             "  Weights not compared: the snapshot is in " + unitsOrNone(snapshotUnits) + ", " + againstWords +
                 " in " + unitsOrNone(sheetUnits));
  }
}

std::string unitWords(const std::string& unit) { return unit.empty() ? std::string("no unit") : unit; }

// How a setup page shows the snapshot's values of one kind: in the unit
// the page names, converted where the snapshot's unit and that one are
// both known, as they are (and not compared) where not. Weights are in the
// other side's units, as on the first page; lengths and pressures in the
// other side's unit where it has any of them on the page, else in the
// snapshot's own.
struct KindOnPage {
  SetupKind kind;
  std::string snapshotUnit, shownUnit;  // as stored: "" for none
  bool convertible = true;
  bool snapshotHas = false;
};

KindOnPage kindOnPage(SetupKind kind, std::span<const SetupValue> values, const Comparison& c) {
  const SnapshotSetup& then = *c.snapshot.setup;
  const SnapshotSetup* now = c.againstSetup;
  KindOnPage k{kind, {}, {}, true, false};
  bool againstHas = false;
  for (const SetupValue v : values) {
    if (kSetupColumns[v].kind != kind) continue;
    k.snapshotHas = k.snapshotHas || then.values[v].has_value();
    againstHas = againstHas || (now != nullptr && now->values[v].has_value());
  }
  switch (kind) {
    case SetupKind::share:
    case SetupKind::turns: break;
    case SetupKind::weight: {
      const WeightUnits from = unitsOfWord(c.snapshot.units);
      const WeightUnits to = unitsOfSheet(c.sheet.units);
      k.snapshotUnit = unitsName(from);
      k.shownUnit = unitsName(to);
      k.convertible = from == to || (from != WeightUnits::none && to != WeightUnits::none);
      break;
    }
    case SetupKind::length:
    case SetupKind::pressure: {
      const bool length = kind == SetupKind::length;
      k.snapshotUnit = length ? then.lengthUnit : then.pressureUnit;
      k.shownUnit = !againstHas ? k.snapshotUnit : length ? now->lengthUnit : now->pressureUnit;
      k.convertible = (length ? lengthIn(1, k.snapshotUnit, k.shownUnit) : pressureIn(1, k.snapshotUnit, k.shownUnit))
                          .has_value();
      break;
    }
  }
  return k;
}

// The snapshot's `value` of the kind as the page shows it.
double shownValue(const KindOnPage& k, double value, const Comparison& c) {
  if (!k.convertible) return value;
  switch (k.kind) {
    case SetupKind::weight: return convertWeight(value, unitsOfWord(c.snapshot.units), unitsOfSheet(c.sheet.units));
    case SetupKind::length: return lengthIn(value, k.snapshotUnit, k.shownUnit).value_or(value);
    case SetupKind::pressure: return pressureIn(value, k.snapshotUnit, k.shownUnit).value_or(value);
    case SetupKind::share:
    case SetupKind::turns: break;
  }
  return value;
}

std::string setupField(SetupKind kind, const std::optional<double>& value, bool change) {
  if (!value) return std::string(kFieldWidth, ' ');
  if (kind == SetupKind::weight) return change ? weightChangeField(*value, kFieldWidth) : weightField(*value, kFieldWidth);
  return change ? shareChangeField(*value, kFieldWidth) : shareField(*value, kFieldWidth);
}

// The kinds of the values a setup page shows, each as the page shows it.
using PageKinds = std::vector<KindOnPage>;

PageKinds kindsOnPage(std::span<const SetupValue> values, const Comparison& c) {
  PageKinds kinds;
  for (const SetupKind kind : {SetupKind::weight, SetupKind::share, SetupKind::length, SetupKind::turns,
                               SetupKind::pressure}) {
    kinds.push_back(kindOnPage(kind, values, c));
  }
  return kinds;
}

const KindOnPage& kindOf(const PageKinds& kinds, SetupKind kind) {
  return *std::find_if(kinds.begin(), kinds.end(), [kind](const KindOnPage& k) { return k.kind == kind; });
}

// One row of a setup page: the other side's value, the snapshot's as the
// page shows it, and their difference where both are there and compared.
std::string setupRow(SetupValue value, const Comparison& c, const PageKinds& kinds) {
  const SetupColumn& column = kSetupColumns[value];
  const KindOnPage& kind = kindOf(kinds, column.kind);
  const auto& nowValue = c.againstSetup != nullptr ? c.againstSetup->values[value] : std::optional<float>();
  const auto& thenValue = c.snapshot.setup->values[value];
  std::optional<double> now, then, difference;
  if (nowValue.has_value()) now = static_cast<double>(*nowValue);
  if (thenValue.has_value()) then = shownValue(kind, *thenValue, c);
  if (now && then && kind.convertible) difference = *now - *then;
  std::string row = fitted(column.label, kLabelWidth);
  row.append("  ").append(setupField(column.kind, now, false));
  row.append("  ").append(setupField(column.kind, then, false));
  if (difference) row.append("  ").append(setupField(column.kind, difference, true));
  return row;
}

bool hasAny(const Comparison& c, SetupValue value) {
  return c.snapshot.setup->values[value] || (c.againstSetup != nullptr && c.againstSetup->values[value]);
}

// What a page converted (one line for every kind: it must fit below the
// second page's twelve rows), then what it did not compare, in words.
std::vector<std::string> unitNotes(const PageKinds& kinds, const Comparison& c) {
  std::string converted;
  std::vector<std::string> notes;
  for (const KindOnPage& k : kinds) {
    if (!k.snapshotHas || k.snapshotUnit == k.shownUnit) continue;
    const bool weight = k.kind == SetupKind::weight;
    const char* what = weight ? "weights" : k.kind == SetupKind::length ? "lengths" : "pressures";
    const auto words = [weight](const std::string& unit) {
      return weight ? unitsOrNone(unitsOfWord(unit)) : unitWords(unit);
    };
    if (k.convertible) {
      converted.append(converted.empty() ? "  Converted: the snapshot's " : ", ");
      converted.append(what).append(" from ").append(words(k.snapshotUnit)).append(" to ").append(words(k.shownUnit));
    } else {
      notes.push_back(std::string("  Not compared: the snapshot's ") + what + " are in " + words(k.snapshotUnit) +
                      ", " + lowered(c.against) + "'s in " + words(k.shownUnit));
    }
  }
  if (!converted.empty()) notes.insert(notes.begin(), converted);
  for (std::string& note : notes) note = cutWithMark(note, kToolsTextWidth);
  return notes;
}

// A setup page's rows from row 7 on, then its notes after a blank row
// where they fit above the keys' rows.
void drawSetupRows(Console& console, const Comparison& c, std::span<const SetupValue> values,
                   std::vector<std::string> notes) {
  const PageKinds kinds = kindsOnPage(values, c);
  int row = kComparisonRow;
  for (const SetupValue value : values) writeRow(console, row++, setupRow(value, c, kinds));
  std::vector<std::string> all = unitNotes(kinds, c);
  all.insert(all.end(), notes.begin(), notes.end());
  if (!all.empty() && row + static_cast<int>(all.size()) < kDeleteRow) ++row;
  for (const std::string& text : all) {
    if (row < kDeleteRow) writeRow(console, row++, text);
  }
}

// The values of the second page: the targets, the ballast to add or the
// fitted ballast to move where either side has any, and the wedge.
std::vector<SetupValue> planValues(const Comparison& c) {
  std::vector<SetupValue> values = {minimumTotal, frontTarget, rightTarget, crossTarget};
  if (hasAny(c, ballastAdded)) values.insert(values.end(), {ballastAdded, ballastX, ballastY});
  if (hasAny(c, movedMass)) values.insert(values.end(), {movedMass, movedToX, movedToY});
  values.insert(values.end(), {wedgeOntoCross, turnsOntoCross});
  return values;
}

// The second page: the cars, their targets and their plans; its units
// (weights, lengths) head the table.
void drawPlans(Console& console, const Comparison& c) {
  const auto carName = [&](const SnapshotSetup* setup) {
    if (setup == nullptr) return std::string("none");
    return setup->car.empty() ? std::string("not named") : pcOfFileText(setup->car, c.charset);
  };
  writeRow(console, kTitleRow + 1,
           cutWithMark(shownText("  CAR: " + carName(c.againstSetup) + " (" + c.against + "), " +
                                 carName(c.snapshot.setup.get()) + " (SNAPSHOT " + std::to_string(c.number) + ")"),
                       kToolsTextWidth));
  const std::vector<SetupValue> values = planValues(c);
  const PageKinds kinds = kindsOnPage(values, c);
  std::string units;
  for (const std::string& unit : {kindOf(kinds, SetupKind::weight).shownUnit, kindOf(kinds, SetupKind::length).shownUnit}) {
    if (!unit.empty()) units.append(units.empty() ? "" : ", ").append(unit);
  }
  drawHeader(console, c, units.empty() ? "no units" : units);
  // The wedge's sign in words where one side's is below 0.
  std::vector<std::string> notes;
  const auto below = [](const SnapshotSetup* setup) {
    return setup != nullptr && setup->values[wedgeOntoCross] && *setup->values[wedgeOntoCross] < 0;
  };
  if (below(c.againstSetup) || below(c.snapshot.setup.get())) notes.push_back("  WEDGE RF+LR below 0: onto LF+RR");
  drawSetupRows(console, c, values, notes);
}

// The third page: ride heights and tyre pressures at each corner.
void drawCorners(Console& console, const Comparison& c) {
  const SetupValue values[] = {heightLF,   heightRF,   heightLR,   heightRR,
                               pressureLF, pressureRF, pressureLR, pressureRR};
  const PageKinds kinds = kindsOnPage(values, c);
  writeRow(console, kTitleRow + 1,
           "  RIDE HEIGHTS IN " + unitWords(kindOf(kinds, SetupKind::length).shownUnit) + ", TYRE PRESSURES IN " +
               unitWords(kindOf(kinds, SetupKind::pressure).shownUnit));
  drawHeader(console, c, "");
  drawSetupRows(console, c, values, {});
}

}  // namespace

std::size_t showSetupsLog(Console& console, const WeightSheet& sheet, std::span<const Snapshot> log,
                          const PcCharset& charset, const SnapshotSetup* now) {
  console.clearScreen();
  drawPageHeader(console);
  std::string title = std::string("  SETUPS LOG ") + setupsLogName + ": " + std::to_string(log.size()) +
                      (log.size() == 1 ? " snapshot" : " snapshots");
  if (log.size() > kListRows) title.append(", the last ").append(std::to_string(kListRows)).append(" shown");
  writeRow(console, kTitleRow, title);
  if (log.empty()) {
    writeRow(console, kFirstListRow, "  The log is empty: L on the tools screen puts the sheet in it.");
    waitForKey(console);
    return 0;
  }
  writeRow(console, kListHeaderRow, "   No.  DATE              NAME                  NOTE");
  const std::size_t first = log.size() > kListRows ? log.size() - kListRows : 0;
  for (std::size_t i = first; i < log.size(); ++i) {
    writeRow(console, kFirstListRow + static_cast<int>(i - first), listRow(i + 1, log[i], charset));
  }
  if (first > 0) {
    writeRow(console, kQuestionRow - 1, "  Older snapshots are there too: type any number from 1 to " +
                                            std::to_string(log.size()));
  }
  console.moveCursor(kQuestionRow, 1);
  const auto number = chosenSnapshot(inputNumber(console, "  SNAPSHOT TO COMPARE WITH THE SHEET (0: BACK)"), log);
  if (number == 0) return 0;
  writeRow(console, kQuestionRow, "");
  console.moveCursor(kQuestionRow, 1);
  const auto other = chosenSnapshot(inputNumber(console, "  WITH SNAPSHOT (0 OR ENTER: THE SHEET)"), log);
  const bool deleted =
      other == 0 ? showComparison(console, sheet, log[number - 1], number, charset, "THE SHEET", true, now)
                 : showComparison(console, sheetOf(log[other - 1]), log[number - 1], number, charset,
                                  "SNAPSHOT " + std::to_string(other), true, log[other - 1].setup.get());
  return deleted ? number : 0;
}

bool showComparison(Console& console, const WeightSheet& sheet, const Snapshot& s, std::size_t number,
                    const PcCharset& charset, const std::string& against, bool offerDelete,
                    const SnapshotSetup* againstSetup) {
  const Comparison c{sheet, s, number, charset, against, againstSetup};
  // With a setup in the snapshot, N turns the pages: the weights, the plans,
  // the corners, and the weights again.
  static constexpr const char* kNextPage[] = {"  N: next page: the car, the targets and the plan",
                                              "  N: next page: ride heights and tyre pressures",
                                              "  N: next page: the weights"};
  const std::size_t pages = s.setup ? 3 : 1;
  for (std::size_t page = 0;;) {
    drawTitle(console, c);
    if (page == 0) drawWeights(console, c);
    if (page == 1) drawPlans(console, c);
    if (page == 2) drawCorners(console, c);
    if (offerDelete) writeRow(console, kDeleteRow, "  D: delete snapshot " + std::to_string(number) + " from the log");
    if (pages > 1) writeRow(console, kDeleteRow + 1, kNextPage[page]);
    console.moveCursor(23, 23);
    console.printLine("Press any key to continue");
    const Key key = console.takeKey();
    const int letter = key.extended ? 0 : std::toupper(key.code);
    if (pages > 1 && letter == 'N') {
      page = (page + 1) % pages;
      continue;
    }
    if (!offerDelete || letter != 'D') return false;
    writeRow(console, kQuestionRow, "  DELETE SNAPSHOT " + std::to_string(number) + " FROM THE LOG (Y: YES)?");
    const Key answer = console.takeKey();
    return !answer.extended && std::toupper(answer.code) == 'Y';
  }
}

}  // namespace balanzo
