/*
 * Checks what typing one value does to a weight sheet, in the two steps a caller takes:
 * storeTypedValue writes the value and what follows directly from it, then solveAfterTypedValue
 * works out the corners if enough is known. A table holds a sheet before, the typed value and the
 * sheet after both steps. The tests after it look at the first step alone, at the mark for a typed
 * total, and at overflow in either step.
 */
#include "sheet/value_entry.h"

#include <gtest/gtest.h>

#include <limits>

#include "core/program_errors.h"
#include "sheet/weight_sheet.h"

namespace balanzo {
namespace {

// Sheets written out field by field, in their order: units, right front,
// right rear, left rear, left front, total, front, rear, right, left, spare,
// the corner shares (right front, right rear, left rear, left front), the
// typed-total mark, cross. Every expected sheet is worked by hand.
const WeightSheet kEmpty{-1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
// The corners 90, 95, 88 and 82 and what follows from them: total 355,
// corner shares 25.4, 26.8, 24.8, 23.1, right 185/355 52.1, front 172/355
// 48.5, cross 178/355 50.1.
const WeightSheet kCorners{-1, 90, 95, 88, 82, 355, 48.5f, 51.5f, 52.1f, 47.9f, 7, 25.4f, 26.8f, 24.8f, 23.1f, 0, 50.1f};

// One entry on one sheet. Comparing whole sheets also catches a change to a field that the entry
// should leave alone.
struct Case {
  const char* name;
  WeightSheet before;
  TypedValue which;
  // Taken as typed, without a range check: a right share of 130 is stored and gives a left share
  // of -30.
  float value;
  WeightSheet after;  // after both steps
  // Tells whether the solve ran, not whether a corner changed: the row with the total -500 expects
  // true although only the mark is cleared.
  bool solved;
};

// In these rows a solve follows only a typed share, with total, front, right and cross all
// different from 0; a 0 counts as not entered. The mark is not needed: the later front share of 50
// solves with the mark at 0, giving 318, then 612 - 318 = 294, 624 - 318 = 306 and 600 - 318 =
// 282. A corner typed after a typed total still replaces that total, 1200 by 365, and the mark
// holds back only the shares.
const Case kCases[] = {
    {"right front into the corners 0, 95, 88, 82",
     {-1, 0, 95, 88, 82, 265, 0, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0},
     TypedValue::RightFront, 90, kCorners, false},
    {"left front alone: the right share 0 keeps the left share, the rear becomes 0",
     {-1, 0, 0, 0, 0, 0, 0, 44, 0, 33, 0, 0, 0, 0, 0, 0, 0},
     TypedValue::LeftFront, 100,
     {-1, 0, 0, 0, 100, 100, 100, 0, 0, 33, 0, 0, 0, 0, 100, 0, 0}, false},
    {"all corners 0: the total 0 and no share changes",
     {-1, 10, 0, 0, 0, 10, 0, 0, 100, 0, 0, 100, 0, 0, 0, 0, 100},
     TypedValue::RightFront, 0,
     {-1, 0, 0, 0, 0, 0, 0, 0, 100, 0, 0, 100, 0, 0, 0, 0, 100}, false},
    {"a corner after a typed total: the total is the corner sum, the shares stay",
     {-1, 90, 95, 88, 82, 1200, 48.5f, 51.5f, 52.1f, 47.9f, 7, 25.4f, 26.8f, 24.8f, 23.1f, 1, 50.1f},
     TypedValue::RightFront, 100,
     {-1, 100, 95, 88, 82, 365, 48.5f, 51.5f, 52.1f, 47.9f, 7, 25.4f, 26.8f, 24.8f, 23.1f, 1, 50.1f}, false},
    {"a corner with every share set solves nothing",
     {-1, 300, 300, 300, 300, 1200, 50, 50, 50, 50, 0, 25, 25, 25, 25, 0, 50},
     TypedValue::LeftFront, 100,
     {-1, 300, 300, 300, 100, 1000, 40, 60, 60, 40, 0, 30, 30, 30, 10, 0, 60}, false},
    {"the total: marked as typed, nothing else changes",
     kCorners, TypedValue::Total, 900,
     {-1, 90, 95, 88, 82, 900, 48.5f, 51.5f, 52.1f, 47.9f, 7, 25.4f, 26.8f, 24.8f, 23.1f, 1, 50.1f}, false},
    {"the front share and its rear share, a plain subtraction",
     kEmpty, TypedValue::FrontShare, 60.25f,
     {-1, 0, 0, 0, 0, 0, 60.25f, 39.75f, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false},
    {"the right share and its left share, without a range check",
     kEmpty, TypedValue::RightShare, 130,
     {-1, 0, 0, 0, 0, 0, 0, 0, 130, -30, 0, 0, 0, 0, 0, 0, 0}, false},
    {"the cross share has no complement",
     {-1, 0, 0, 0, 0, 0, 0, 11, 0, 22, 0, 0, 0, 0, 0, 0, 0},
     TypedValue::CrossShare, 51,
     {-1, 0, 0, 0, 0, 0, 0, 11, 0, 22, 0, 0, 0, 0, 0, 0, 51}, false},
    {"total, front and right typed, the cross share still 0: no solve",
     {-1, 0, 0, 0, 0, 1200, 48, 52, 0, 0, 0, 0, 0, 0, 0, 1, 0},
     TypedValue::RightShare, 52,
     {-1, 0, 0, 0, 0, 1200, 48, 52, 52, 48, 0, 0, 0, 0, 0, 1, 0}, false},
    {"the last share solves: 1200 x 51 / 200 = 306, 612 - 306, 624 - 306, 576 - 306",
     {-1, 0, 0, 0, 0, 1200, 48, 52, 52, 48, 0, 0, 0, 0, 0, 1, 0},
     TypedValue::CrossShare, 51,
     {-1, 306, 318, 306, 270, 1200, 48, 52, 52, 48, 0, 25.5f, 26.5f, 25.5f, 22.5f, 0, 51}, true},
    {"the shares without a total: no solve",
     {-1, 0, 0, 0, 0, 0, 48, 52, 52, 48, 0, 0, 0, 0, 0, 0, 0},
     TypedValue::CrossShare, 51,
     {-1, 0, 0, 0, 0, 0, 48, 52, 52, 48, 0, 0, 0, 0, 0, 0, 51}, false},
    {"a share of 0 after a solve leaves the corners",
     {-1, 306, 318, 306, 270, 1200, 48, 52, 52, 48, 0, 25.5f, 26.5f, 25.5f, 22.5f, 0, 51},
     TypedValue::CrossShare, 0,
     {-1, 306, 318, 306, 270, 1200, 48, 52, 52, 48, 0, 25.5f, 26.5f, 25.5f, 22.5f, 0, 0}, false},
    {"a later share solves again: right front (52 + 51 - 50) x 6 = 318",
     {-1, 306, 318, 306, 270, 1200, 48, 52, 52, 48, 0, 25.5f, 26.5f, 25.5f, 22.5f, 0, 51},
     TypedValue::FrontShare, 50,
     {-1, 318, 306, 294, 282, 1200, 50, 50, 52, 48, 0, 26.5f, 25.5f, 24.5f, 23.5f, 0, 51}, true},
    {"inconsistent shares give a negative corner",
     {-1, 0, 0, 0, 0, 1000, 90, 10, 90, 10, 0, 0, 0, 0, 0, 1, 0},
     TypedValue::CrossShare, 10,
     {-1, 450, 450, -350, 450, 1000, 90, 10, 90, 10, 0, 45, 45, -35, 45, 0, 10}, true},
    {"a negative total: the solve changes no corner, only the mark",
     {-1, 7, 0, 0, 0, -500, 50, 50, 50, 50, 0, 8, 0, 0, 0, 1, 0},
     TypedValue::CrossShare, 50,
     {-1, 7, 0, 0, 0, -500, 50, 50, 50, 50, 0, 8, 0, 0, 0, 0, 50}, true},
};

TEST(ValueEntry, EachValueWithItsFollowUp) {
  for (const Case& c : kCases) {
    WeightSheet sheet = c.before;
    // The order matters: the solve reads the value from the sheet, so it has to be stored first.
    // The second step is called for corners and totals too, where it has to return false.
    storeTypedValue(sheet, c.which, c.value);
    EXPECT_EQ(solveAfterTypedValue(sheet, c.which), c.solved) << c.name;
    EXPECT_EQ(sheet, c.after) << c.name;
  }
}

// The first step never solves: the screen blanks its input line before the
// solve.
TEST(ValueEntry, StoringAShareLeavesTheSolveForTheSecondStep) {
  // Everything but the cross share is in place, so this entry is the one that makes a solve
  // possible.
  WeightSheet sheet{-1, 0, 0, 0, 0, 1200, 48, 52, 52, 48, 0, 0, 0, 0, 0, 1, 0};
  storeTypedValue(sheet, TypedValue::CrossShare, 51);
  // A solve would have put 306 here and cleared the mark that the next line checks.
  EXPECT_EQ(sheet.rightFront, 0.0f);
  EXPECT_TRUE(totalWasTyped(sheet));
}

// Only the mark 1 stands for a typed total; a settings file may hold other
// numbers there, and they let a corner work out the shares.
TEST(ValueEntry, OnlyTheMarkOneKeepsTheShares) {
  for (float mark : {0.0f, 0.5f, 2.0f, -1.0f}) {
    // The total 1200 is stale on purpose. With a mark other than 1 the typed corner replaces it by
    // 355, fills in every share and sets the mark to 0, which gives kCorners; the spare 7 passes
    // through.
    WeightSheet sheet{-1, 0, 95, 88, 82, 1200, 0, 0, 0, 0, 7, 0, 0, 0, 0, mark, 0};
    storeTypedValue(sheet, TypedValue::RightFront, 90);
    EXPECT_EQ(sheet, kCorners) << mark;
  }
}

TEST(ValueEntry, ValuesBeyondSinglePrecisionOverflow) {
  const float big = std::numeric_limits<float>::max();
  WeightSheet corners{-1, big, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  // The typed weight fits a float by itself; the first step fails because it also stores the
  // corner sum, twice the largest float.
  EXPECT_THROW(storeTypedValue(corners, TypedValue::RightRear, big), FatalError);
  WeightSheet solve{-1, 0, 0, 0, 0, big, 100, 0, 200, 0, 0, 0, 0, 0, 0, 1, 0};
  // Storing the share has to succeed, since 200 is an ordinary value. Only the second step
  // overflows: (200 + 200 + 100 - 100) / 200 is 2, so right front would be twice the largest
  // float.
  storeTypedValue(solve, TypedValue::CrossShare, 200);
  EXPECT_THROW(solveAfterTypedValue(solve, TypedValue::CrossShare), FatalError);
}

}  // namespace
}  // namespace balanzo
