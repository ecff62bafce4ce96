// The value prompts behind the digit keys of the menu, on the input line
// (row 11) between the table and the menu.
#pragma once

#include "console/console.h"
#include "sheet/weight_sheet.h"

namespace balanzo {

// The prompt of digit key `digit` (1 to 5, 7 to 9): asks for the value,
// enters it into the sheet (sheet/value_entry.h) and blanks the input line.
// Returns whether the entry solved the corners. Digits 0 and 6 select
// nothing and do nothing.
bool runValuePrompt(Console& console, WeightSheet& sheet, int digit);

}  // namespace balanzo
