/*
 * Sets groups of sheet fields to 0 for the clearing keys, without recalculating anything.
 */
#include "sheet/weight_sheet.h"

namespace balanzo {

void clearWeights(WeightSheet& sheet) {
  sheet.rightFront = sheet.rightRear = sheet.leftRear = sheet.leftFront = 0;
  sheet.rightFrontPercent = sheet.leftFrontPercent = 0;
  sheet.rightRearPercent = sheet.leftRearPercent = 0;
}

void clearPercentages(WeightSheet& sheet) {
  sheet.frontPercent = sheet.rearPercent = 0;
  sheet.rightPercent = sheet.leftPercent = 0;
  sheet.crossPercent = 0;
}

// The rear, left and corner shares and the typed-total mark keep their values, as do the units.
void clearEnteredValues(WeightSheet& sheet) {
  sheet.rightFront = sheet.rightRear = sheet.leftRear = sheet.leftFront = 0;
  sheet.totalWeight = 0;
  sheet.frontPercent = sheet.rightPercent = sheet.crossPercent = 0;
}

}  // namespace balanzo
