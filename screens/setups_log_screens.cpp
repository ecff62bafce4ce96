#include "screens/setups_log_screens.h"

#include <array>
#include <cctype>
#include <cmath>
#include <string>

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

}  // namespace

std::size_t showSetupsLog(Console& console, const WeightSheet& sheet, std::span<const Snapshot> log,
                          const PcCharset& charset) {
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
      other == 0 ? showComparison(console, sheet, log[number - 1], number, charset, "THE SHEET", true)
                 : showComparison(console, sheetOf(log[other - 1]), log[number - 1], number, charset,
                                  "SNAPSHOT " + std::to_string(other), true);
  return deleted ? number : 0;
}

bool showComparison(Console& console, const WeightSheet& sheet, const Snapshot& s, std::size_t number,
                    const PcCharset& charset, const std::string& against, bool offerDelete) {
  std::string againstWords = against;  // "THE SHEET" as "the sheet"
  for (char& c : againstWords) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  console.clearScreen();
  drawPageHeader(console);
  writeRow(console, kTitleRow,
           cutWithMark("  SNAPSHOT " + std::to_string(number) + ": " + pcOfFileText(s.name, charset) + ", " + s.date,
                       kToolsTextWidth));
  // A note of several lines on one row, "~" at its end where it is cut.
  writeRow(console, kTitleRow + 1, cutWithMark(shownText("  NOTE: " + pcOfFileText(s.note, charset)), kToolsTextWidth));
  // The snapshot's weights in the sheet's units: converted where both have
  // units, not compared where one has none.
  const WeightUnits sheetUnits = unitsOfSheet(sheet.units);
  const WeightUnits snapshotUnits = unitsOfWord(s.units);
  const bool converted = sheetUnits != snapshotUnits && sheetUnits != WeightUnits::none &&
                         snapshotUnits != WeightUnits::none;
  const bool weightsCompared = sheetUnits == snapshotUnits || converted;
  const auto weight = [&](double value) { return convertWeight(value, snapshotUnits, sheetUnits); };
  std::string header = fitted("  " + unitsOrNone(sheetUnits), kLabelWidth);
  header.append(rightAligned(against, kFieldWidth + 2));
  header.append(rightAligned("SNAPSHOT " + std::to_string(number), kFieldWidth + 2));
  header.append(rightAligned("DIFFERENCE", kFieldWidth + 2));
  writeRow(console, kComparisonRow - 1, header);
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
  const std::string snapshotWords = "SNAPSHOT " + std::to_string(number);
  if (offerDelete) writeRow(console, kDeleteRow, "  D: delete snapshot " + std::to_string(number) + " from the log");
  console.moveCursor(23, 23);
  console.printLine("Press any key to continue");
  const Key key = console.takeKey();
  if (!offerDelete || key.extended || std::toupper(key.code) != 'D') return false;
  writeRow(console, kQuestionRow, "  DELETE " + snapshotWords + " FROM THE LOG (Y: YES)?");
  const Key answer = console.takeKey();
  return !answer.extended && std::toupper(answer.code) == 'Y';
}

}  // namespace balanzo
