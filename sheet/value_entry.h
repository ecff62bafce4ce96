// The rules of a typed value: what entering a corner weight, the total or a
// wanted share does to the rest of the sheet.
#pragma once

#include "sheet/weight_sheet.h"

namespace balanzo {

// The values the user types on the main screen, one menu key each.
enum class TypedValue {
  RightFront,
  RightRear,
  LeftRear,
  LeftFront,
  Total,
  FrontShare,
  RightShare,
  CrossShare,
};

// An entry has two steps, and the main screen blanks its input line between
// them: an overflow in a corner's calculations is told below the answer,
// one in the solve on a blanked input line. Both throw FatalError("Overflow")
// like the calculations.
//
// First, the value is stored with what follows from it at once:
// - a corner weight: the total becomes the corner sum and every share is
//   worked out from the corners; while the total was typed, only the total
//   changes.
// - the total: stored as typed and marked so, which keeps the shares.
// - the front or right share: stored, with the rear or left share as 100
//   minus it; the cross share is stored alone.
void storeTypedValue(WeightSheet& sheet, TypedValue which, float value);

// Then, after a share only: once the cross, right and front shares and the
// total are all other than 0, the corners are solved for them
// (solveCorners). Returns whether it solved.
bool solveAfterTypedValue(WeightSheet& sheet, TypedValue which);

}  // namespace balanzo
