#pragma once

#include "console/console.h"
#include "sheet/weight_sheet.h"

namespace balanzo {

// Rows 13 to 22: the one-key menu.
void drawMenu(Console& console);

// The value prompt of digit key `key` on the input line (row 11), with its
// follow-up; false for the digits that select nothing (0 and 6).
bool runValuePrompt(Console& console, WeightSheet& sheet, int key);

}  // namespace balanzo
