#include "screens/menu.h"

#include <array>

#include "console/line_input.h"
#include "screens/page_header.h"
#include "screens/weight_table.h"
#include "sheet/balance.h"

namespace balanzo {

namespace {

constexpr std::array<const char*, 10> kMenuRows = {
    "  PRESS KEY TO SELECT",
    "  (1)  RIGHT FRONT WEIGHT                      (A)  ABOUT",
    "  (2)  RIGHT REAR WEIGHT                       (C)  CONTACTING THE AUTHOR",
    "  (3)  LEFT REAR WEIGHT                        (H)  HELP FILE",
    "  (4)  LEFT FRONT WEIGHT",
    "  (5)  TOTAL WEIGHT                            (S)  SAVE AS CONFIG",
    "  (6)                                          (U)  UNITS",
    "  (7)  FRONT WEIGHT PERCENTAGE                 (W)  CLEAR WEIGHTS",
    "  (8)  RIGHT SIDE WEIGHT PERCENTAGE            (P)  CLEAR PERCENTAGES",
    "  (9)  CROSSWEIGHT PERCENTAGE                 (ESC) QUIT",
};

constexpr int kInputRow = 11;
constexpr int kInputLineWidth = 42;

float ask(Console& console, const char* prompt) {
  console.moveCursor(kInputRow, 1);
  return inputNumber(console, prompt);
}

void blankInputLine(Console& console) {
  console.moveCursor(kInputRow, 1);
  console.printLine(std::string(kInputLineWidth, ' '));
}

void cornerFollowUp(Console& console, WeightSheet& s) {
  s.totalWeight = storeSingle(double{s.rightFront} + s.rightRear + s.leftRear + s.leftFront);
  recomputeFromCorners(s);
  blankInputLine(console);
}

void solveFollowUp(Console& console, WeightSheet& s) {
  if (s.crossPercent == 0 || s.rightPercent == 0 || s.frontPercent == 0 || s.totalWeight == 0) return;
  solveCorners(s);
  console.clearScreen();
  drawPageHeader(console);
  drawWeightTable(console, s);
  drawMenu(console);
}

// A weight or share typed at one of the value prompts.
void promptCorner(Console& console, WeightSheet& s, const char* prompt, float WeightSheet::*field) {
  s.*field = ask(console, prompt);
  cornerFollowUp(console, s);
}

}  // namespace

void drawMenu(Console& console) {
  console.moveCursor(13, 1);
  for (const char* row : kMenuRows) console.printLine(row);
}

bool runValuePrompt(Console& console, WeightSheet& s, int key) {
  switch (key) {
    case 1:
      promptCorner(console, s, "  RIGHT FRONT WEIGHT", &WeightSheet::rightFront);
      return true;
    case 2:
      promptCorner(console, s, "  RIGHT REAR WEIGHT", &WeightSheet::rightRear);
      return true;
    case 3:
      promptCorner(console, s, "  LEFT REAR WEIGHT", &WeightSheet::leftRear);
      return true;
    case 4:
      promptCorner(console, s, "  LEFT FRONT WEIGHT", &WeightSheet::leftFront);
      return true;
    case 5:
      s.totalWeight = ask(console, "  TOTAL WEIGHT");
      s.totalTyped = 1;
      recomputeFromCorners(s);
      blankInputLine(console);
      return true;
    case 7:
      s.frontPercent = ask(console, "       FRONT WEIGHT PERCENTAGE");
      s.rearPercent = storeSingle(100.0 - s.frontPercent);
      blankInputLine(console);
      solveFollowUp(console, s);
      return true;
    case 8:
      s.rightPercent = ask(console, "       RIGHT WEIGHT PERCENTAGE");
      s.leftPercent = storeSingle(100.0 - s.rightPercent);
      blankInputLine(console);
      solveFollowUp(console, s);
      return true;
    case 9:
      s.crossPercent = ask(console, "       CROSS WEIGHT PERCENTAGE");
      blankInputLine(console);
      solveFollowUp(console, s);
      return true;
    default:
      return false;
  }
}

}  // namespace balanzo
