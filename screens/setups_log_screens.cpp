#include "screens/setups_log_screens.h"

#include <cmath>
#include <string>

#include "screens/line_input.h"
#include "screens/page_header.h"
#include "screens/setup_tools_text.h"

namespace balanzo {

namespace {

constexpr int kTitleRow = 4;
constexpr int kListHeaderRow = 5;
constexpr int kFirstListRow = 6;
constexpr std::size_t kListRows = 15;  // rows 6 to 20
constexpr int kQuestionRow = 22;
constexpr int kComparisonRow = 7;

void waitForKey(Console& console) {
  console.moveCursor(23, 23);
  console.printLine("Press any key to continue");
  console.waitAnyKey();
}

std::string listRow(std::size_t number, const Snapshot& s) {
  std::string row = "  ";
  const std::string n = std::to_string(number);
  row.append(fitted(std::string(n.size() < 4 ? 4 - n.size() : 0, ' ') + n, 4)).append("  ");
  return row.append(fitted(s.date, 16)).append("  ").append(fitted(s.name, 20)).append("  ").append(s.note);
}

std::string comparisonRow(const char* label, double now, double then, bool share) {
  std::string row = fitted(label, 14);
  for (const double value : {now, then, now - then}) {
    row.append("  ").append(share ? shareField(value, 10) : weightField(value, 10));
  }
  return row;
}

}  // namespace

void showSetupsLog(Console& console, const WeightSheet& sheet, std::span<const Snapshot> log) {
  console.clearScreen();
  drawPageHeader(console);
  writeRow(console, kTitleRow,
           std::string("  SETUPS LOG ") + setupsLogName + ": " + std::to_string(log.size()) +
               (log.size() == 1 ? " snapshot" : " snapshots"));
  if (log.empty()) {
    writeRow(console, kFirstListRow, "  The log is empty: L on the tools screen puts the sheet in it.");
    waitForKey(console);
    return;
  }
  writeRow(console, kListHeaderRow, "   No.  DATE              NAME                  NOTE");
  const std::size_t first = log.size() > kListRows ? log.size() - kListRows : 0;
  for (std::size_t i = first; i < log.size(); ++i) {
    writeRow(console, kFirstListRow + static_cast<int>(i - first), listRow(i + 1, log[i]));
  }
  console.moveCursor(kQuestionRow, 1);
  const double chosen = inputNumber(console, "  SNAPSHOT TO COMPARE WITH THE SHEET (0: BACK)");
  if (chosen < 1 || chosen > static_cast<double>(log.size()) || chosen != std::floor(chosen)) return;
  const auto number = static_cast<std::size_t>(chosen);
  showComparison(console, sheet, log[number - 1], number);
}

void showComparison(Console& console, const WeightSheet& sheet, const Snapshot& s, std::size_t number) {
  console.clearScreen();
  drawPageHeader(console);
  writeRow(console, kTitleRow, "  SNAPSHOT " + std::to_string(number) + ": " + s.name + ", " + s.date);
  writeRow(console, kTitleRow + 1, "  NOTE: " + s.note);  // a note of several lines on one row
  writeRow(console, kComparisonRow - 1, "                     THE SHEET    SNAPSHOT  DIFFERENCE");
  int row = kComparisonRow;
  const auto line = [&](const char* label, double now, double then, bool share) {
    writeRow(console, row++, comparisonRow(label, now, then, share));
  };
  line("  LF", sheet.leftFront, s.leftFront, false);
  line("  RF", sheet.rightFront, s.rightFront, false);
  line("  LR", sheet.leftRear, s.leftRear, false);
  line("  RR", sheet.rightRear, s.rightRear, false);
  line("  TOTAL", sheet.totalWeight, s.total, false);
  line("  FRONT %", sheet.frontPercent, s.front, true);
  line("  RIGHT %", sheet.rightPercent, s.right, true);
  line("  CROSS %", sheet.crossPercent, s.cross, true);
  const std::string units = unitsWord(sheet);
  if (s.units != units) {
    writeRow(console, row + 1,
             "  The snapshot is in " + (s.units.empty() ? std::string("no units") : s.units) + ", the sheet in " +
                 (units.empty() ? std::string("none") : units) + ": weights are never converted.");
  }
  waitForKey(console);
}

}  // namespace balanzo
