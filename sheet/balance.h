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

// Which two corners make each end, each side and each diagonal, written once
// for everything that adds them up: the shares worked out from the corners,
// the table's weights and the setup tools. The cross weight is the diagonal
// right front + left rear throughout the program.
struct CornerPairs {
  double frontEnd = 0;       // left front + right front
  double rearEnd = 0;        // left rear + right rear
  double leftSide = 0;       // left front + left rear
  double rightSide = 0;      // right front + right rear
  double cross = 0;          // right front + left rear
  double otherDiagonal = 0;  // left front + right rear
};

// The pairs of the four corners as the calculations take them: two weights
// added in double (stored float32 weights are held exactly in double).
CornerPairs cornerPairs(double leftFront, double rightFront, double leftRear, double rightRear);
CornerPairs cornerPairs(const WeightSheet& sheet);

// The same pairs each stored as float32, as the table shows them.
struct StoredPairs {
  float frontEnd, rearEnd, leftSide, rightSide, cross, otherDiagonal;
};
StoredPairs storedPairs(const WeightSheet& sheet);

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
