#include "screens/menu.h"

#include <array>

#include "screens/line_input.h"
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

void solveFollowUp(Console& console, WeightSheet& s) {
  if (s.crossPercent == 0 || s.rightPercent == 0 || s.frontPercent == 0 || s.totalWeight == 0) return;
  solveCorners(s);
  console.clearScreen();
  drawPageHeader(console);
  drawWeightTable(console, s);
  drawMenu(console);
}

// A corner weight: the total becomes the corner sum, also while the total
// was typed (the shares then stay as they are).
void promptCorner(Console& console, WeightSheet& s, const char* prompt, float WeightSheet::*corner) {
  s.*corner = ask(console, prompt);
  s.totalWeight = cornerSum(s);
  recomputeFromCorners(s);
  blankInputLine(console);
}

// A wanted share, and the share of the other end or side when it has one.
void promptShare(Console& console, WeightSheet& s, const char* prompt, float WeightSheet::*share,
                 float WeightSheet::*complement = nullptr) {
  s.*share = ask(console, prompt);
  if (complement != nullptr) s.*complement = complementShare(s.*share);
  blankInputLine(console);
  solveFollowUp(console, s);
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
      promptShare(console, s, "       FRONT WEIGHT PERCENTAGE", &WeightSheet::frontPercent, &WeightSheet::rearPercent);
      return true;
    case 8:
      promptShare(console, s, "       RIGHT WEIGHT PERCENTAGE", &WeightSheet::rightPercent, &WeightSheet::leftPercent);
      return true;
    case 9:
      promptShare(console, s, "       CROSS WEIGHT PERCENTAGE", &WeightSheet::crossPercent);
      return true;
    default:
      return false;
  }
}

}  // namespace balanzo
