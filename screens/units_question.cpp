/*
 * Redraws the whole question page after each answer until the sheet holds one of the two unit
 * systems, then blanks the question's row.
 */
#include "screens/units_question.h"

#include <string>

#include "screens/line_input.h"
#include "screens/page_header.h"

namespace balanzo {

namespace {

constexpr int kQuestionRow = 10;
constexpr int kQuestionWidth = 49;

bool unitsChosen(const WeightSheet& sheet) {
  return hasUnits(sheet, UnitSystem::English) || hasUnits(sheet, UnitSystem::Metric);
}

}  // namespace

void askUnits(Console& console, WeightSheet& sheet) {
  // The test looks at the sheet, not at the answer: other letters leave the units as they were, so
  // units already valid on entry end the loop whatever is typed.
  do {
    console.clearScreen();
    drawPageHeader(console);
    console.moveCursor(kQuestionRow, 1);
    const std::string answer = inputWord(console, "  ENTER 'm' FOR METRIC OR 'i' FOR ENGLISH?");
    const char first = answer.empty() ? '\0' : answer.front();
    if (first == 'M' || first == 'm') sheet.units = static_cast<std::int16_t>(UnitSystem::Metric);
    if (first == 'I' || first == 'i') sheet.units = static_cast<std::int16_t>(UnitSystem::English);
  } while (!unitsChosen(sheet));
  console.moveCursor(kQuestionRow, 1);
  console.printLine(std::string(kQuestionWidth, ' '));
}

}  // namespace balanzo
