#pragma once

#include "console/console.h"
#include "sheet/weight_sheet.h"

namespace balanzo {

// Rows 4 to 9: the six-row table laid out like the car seen from above, in
// pounds or kilograms; nothing while the units are neither.
void drawWeightTable(Console& console, const WeightSheet& sheet);

}  // namespace balanzo
