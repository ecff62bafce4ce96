/*
 * Draws the menu as fixed text. The keys named here are acted on by the main loop's own switch, so
 * the two must be changed together.
 */
#include "screens/menu.h"

#include <array>

namespace balanzo {

namespace {

// Ten rows starting at row 13 end on row 22; another would move onto row 23.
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

}  // namespace

void drawMenu(Console& console) {
  console.moveCursor(13, 1);
  for (const char* row : kMenuRows) console.printLine(row);
}

}  // namespace balanzo
