#pragma once

#include "console/console.h"
#include "sheet/weight_sheet.h"

namespace balanzo {

// Asks for kilograms or pounds on a cleared screen until the units are one of
// the two; sets sheet.units.
void askUnits(Console& console, WeightSheet& sheet);

}  // namespace balanzo
