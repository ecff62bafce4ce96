/*
 * Turns four corner weights into a total and percentages, and turns a total with three shares back
 * into corner weights. Both directions write their results into the caller's sheet, working in
 * double and narrowing at each store, so later steps read values already rounded to float32. Both
 * finish by rewriting the corner shares and clearing the typed-total mark.
 */
#include "sheet/balance.h"

#include <cmath>

#include "core/program_errors.h"

namespace balanzo {

namespace {

// Rounds a double to the float32 that is stored.
float storeSingle(double value) {
  const auto stored = static_cast<float>(value);
  if (std::isinf(stored)) throw FatalError("Overflow", "sheet");
  return stored;
}

void recomputeCornerShares(WeightSheet& s) {
  s.rightFrontPercent = roundToTenth(s.rightFront, s.totalWeight);
  s.rightRearPercent = roundToTenth(s.rightRear, s.totalWeight);
  s.leftRearPercent = roundToTenth(s.leftRear, s.totalWeight);
  s.leftFrontPercent = roundToTenth(s.leftFront, s.totalWeight);
}

// A sum of two stored values, as the calculations pass it on: in double.
double sum(float a, float b) { return double{a} + double{b}; }

}  // namespace

float roundToTenth(double part, double whole) {
  // 1 of 16 gives 0.0625, then 62.5, then 63 after adding 0.5 and flooring, so 6.3.
  double share = part / whole;
  share = share * 1000;
  share = share + 0.5;
  share = std::floor(share);
  share = share / 10;
  return storeSingle(share);
}

float cornerSum(const WeightSheet& s) {
  return storeSingle(sum(s.rightFront, s.rightRear) + s.leftRear + s.leftFront);
}

CornerPairs cornerPairs(double leftFront, double rightFront, double leftRear, double rightRear) {
  return {leftFront + rightFront, leftRear + rightRear,  leftFront + leftRear,
          rightFront + rightRear, rightFront + leftRear, leftFront + rightRear};
}

CornerPairs cornerPairs(const WeightSheet& s) { return cornerPairs(s.leftFront, s.rightFront, s.leftRear, s.rightRear); }

StoredPairs storedPairs(const WeightSheet& s) {
  const CornerPairs p = cornerPairs(s);
  return {storeSingle(p.frontEnd), storeSingle(p.rearEnd),  storeSingle(p.leftSide),
          storeSingle(p.rightSide), storeSingle(p.cross), storeSingle(p.otherDiagonal)};
}

float complementShare(float share) { return storeSingle(100.0 - share); }

void recomputeFromCorners(WeightSheet& s) {
  if (totalWasTyped(s)) return;
  s.totalWeight = cornerSum(s);
  if (s.totalWeight > 0) {
    recomputeCornerShares(s);
    const CornerPairs pairs = cornerPairs(s);
    s.rightPercent = roundToTenth(pairs.rightSide, s.totalWeight);
    // Taken from the rounded share rather than from the left weights, so that rounding cannot make
    // the two add up to 100.1.
    if (s.rightPercent > 0) s.leftPercent = complementShare(s.rightPercent);
    s.frontPercent = roundToTenth(pairs.frontEnd, s.totalWeight);
    if (s.frontPercent > 0) s.rearPercent = complementShare(s.frontPercent);
    s.crossPercent = roundToTenth(pairs.cross, s.totalWeight);
  }
  // Any mark other than 1 gets this far and becomes 0 here.
  markTotalTyped(s, false);
}

void solveCorners(WeightSheet& s) {
  if (s.totalWeight > 0) {
    const double total = s.totalWeight;
    // The three shares together count the right front three times and the others once, hence minus
    // 100 and half. Total 2000 with right 50, cross 51, front 52 gives 53 * 2000 / 200 = 530.
    s.rightFront = storeSingle((sum(s.rightPercent, s.crossPercent) + (double{s.frontPercent} - 100)) *
                               total / 200);
    // The rest subtract the stored right front, so it must come first: here 1020 - 530 = 490.
    s.leftRear = storeSingle(double{s.crossPercent} * total / 100 - s.rightFront);
    s.rightRear = storeSingle(double{s.rightPercent} * total / 100 - s.rightFront);
    s.leftFront = storeSingle(double{s.frontPercent} * total / 100 - s.rightFront);
    recomputeCornerShares(s);
  }
  markTotalTyped(s, false);
}

}  // namespace balanzo
