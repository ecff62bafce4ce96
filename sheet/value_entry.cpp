/*
 * Puts one typed value into the sheet and brings the fields that depend on it up to date.
 * storeTypedValue comes first, then solveAfterTypedValue, which reads the shares and total just
 * stored. The typed-total mark links the two: typing a total sets it, and a solve clears it again.
 */
#include "sheet/value_entry.h"

#include "sheet/balance.h"

namespace balanzo {

namespace {

void storeCorner(WeightSheet& s, float WeightSheet::*corner, float weight) {
  s.*corner = weight;
  // The mark stays on in this branch, so further corners keep changing only the total;
  // recomputeFromCorners would return without doing anything.
  if (totalWasTyped(s)) {
    s.totalWeight = cornerSum(s);  // the shares stay as they are
  } else {
    recomputeFromCorners(s);
  }
}

void storeShare(WeightSheet& s, float WeightSheet::*share, float WeightSheet::*complement, float value) {
  s.*share = value;
  if (complement != nullptr) s.*complement = complementShare(value);
}

bool isShare(TypedValue which) {
  return which == TypedValue::FrontShare || which == TypedValue::RightShare || which == TypedValue::CrossShare;
}

}  // namespace

void storeTypedValue(WeightSheet& s, TypedValue which, float value) {
  switch (which) {
    case TypedValue::RightFront: storeCorner(s, &WeightSheet::rightFront, value); return;
    case TypedValue::RightRear: storeCorner(s, &WeightSheet::rightRear, value); return;
    case TypedValue::LeftRear: storeCorner(s, &WeightSheet::leftRear, value); return;
    case TypedValue::LeftFront: storeCorner(s, &WeightSheet::leftFront, value); return;
    case TypedValue::Total:
      s.totalWeight = value;
      markTotalTyped(s, true);
      return;
    case TypedValue::FrontShare: storeShare(s, &WeightSheet::frontPercent, &WeightSheet::rearPercent, value); return;
    case TypedValue::RightShare: storeShare(s, &WeightSheet::rightPercent, &WeightSheet::leftPercent, value); return;
    case TypedValue::CrossShare: storeShare(s, &WeightSheet::crossPercent, nullptr, value); return;
  }
}

bool solveAfterTypedValue(WeightSheet& s, TypedValue which) {
  if (!isShare(which)) return false;
  // A 0 counts as not entered yet: with total 2000, front 55 and right 50, nothing is solved until
  // the cross share is typed.
  if (s.crossPercent == 0 || s.rightPercent == 0 || s.frontPercent == 0 || s.totalWeight == 0) return false;
  solveCorners(s);
  return true;
}

}  // namespace balanzo
