// The two calculations on the weight sheet: forwards from the corner weights,
// backwards from a total and three wanted shares.
#pragma once

#include "sheet/weight_sheet.h"

namespace balanzo {

// Every result is rounded to the float32 that is stored; one beyond the
// float32 range throws FatalError("Overflow").

// The share of part in whole, in percent with one decimal, halves upwards:
// floor(part / whole * 1000 + 0.5) / 10, stored as float32.
float roundToTenth(double part, double whole);

// The total of the four corner weights, added in corner order ((right
// front + right rear) + left rear) + left front, stored.
float cornerSum(const WeightSheet& sheet);

// The weight of a side, an end or the cross weight: two stored weights added,
// stored.
float storedSum(float a, float b);

// The share of the other end or side: 100 minus `share`, stored.
float complementShare(float share);

// Total and every percentage from the four corner weights, and the
// typed-total mark off; does nothing at all while the total was typed
// directly (totalWasTyped).
void recomputeFromCorners(WeightSheet& sheet);

// The four corner weights (and their shares) that give the stored total with
// the stored front, right and cross shares, and the typed-total mark off.
void solveCorners(WeightSheet& sheet);

}  // namespace balanzo
