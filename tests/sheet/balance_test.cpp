#include "sheet/balance.h"

#include <gtest/gtest.h>

#include <limits>

#include "core/program_errors.h"
#include "sheet/weight_sheet.h"

namespace balanzo {
namespace {

// The quotient is scaled by 1000, raised by 0.5, floored and divided by 10. 1/16 gives 62.5, then
// 63 and 6.3, while -1/16 gives -62.5, then -62 and -6.2. The pair -1 and 1 needs a true floor:
// -999.5 goes to -1000, where cutting off the fraction would give -99.9.
TEST(RoundToTenth, RoundsHalvesUpwardsOnBothSidesOfZero) {
  struct Case {
    double part, whole;
    float expected;
  };
  const Case cases[] = {
      {1, 16, 6.3f},   {-1, 16, -6.2f}, {3, 8, 37.5f},    {-0.00025, 1, 0.0f},
      {82, 355, 23.1f}, {1, 3, 33.3f},  {2, 3, 66.7f},     {511, 2000, 25.6f},
      {100, 100, 100.0f}, {0, 100, 0.0f}, {-1, 1, -100.0f},
      // -0.0005 * 1000 rounds to -0.5, and -0.5 + 0.5 is 0; a fused
      // multiply-add (aarch64's default) keeps the product's tiny excess
      // and gives -0.1.
      {-0.5, 1000, 0.0f},
  };
  for (const Case& c : cases) EXPECT_EQ(roundToTenth(c.part, c.whole), c.expected) << c.part << "/" << c.whole;
}

WeightSheet corners(float rf, float rr, float lr, float lf) {
  WeightSheet s;
  s.units = -1;
  s.rightFront = rf;
  s.rightRear = rr;
  s.leftRear = lr;
  s.leftFront = lf;
  return s;
}

// The cross share is right front plus left rear: 178/355 gives 50.1. Corner shares are rounded one
// by one and need not add up to 100; here they make 100.1.
TEST(RecomputeFromCorners, DerivesTotalAndEveryShare) {
  WeightSheet s = corners(90, 95, 88, 82);
  s.totalTyped = 0;
  recomputeFromCorners(s);
  EXPECT_EQ(s.totalWeight, 355.0f);
  EXPECT_EQ(s.rightFrontPercent, 25.4f);
  EXPECT_EQ(s.rightRearPercent, 26.8f);
  EXPECT_EQ(s.leftRearPercent, 24.8f);
  EXPECT_EQ(s.leftFrontPercent, 23.1f);
  EXPECT_EQ(s.rightPercent, 52.1f);
  EXPECT_EQ(s.leftPercent, 47.9f);
  EXPECT_EQ(s.frontPercent, 48.5f);
  EXPECT_EQ(s.rearPercent, 51.5f);
  EXPECT_EQ(s.crossPercent, 50.1f);
  // 100 - 52.1 is taken from the stored 52.1, then stored itself.
  EXPECT_EQ(s.leftPercent, static_cast<float>(100.0 - double{52.1f}));
}

// With a total of 0 there is nothing to divide by, so the old shares stay, but the total itself
// still goes from 900 to 0.
TEST(RecomputeFromCorners, AllCornersZeroChangesNoShare) {
  WeightSheet s = corners(0, 0, 0, 0);
  s.frontPercent = 40;
  s.rearPercent = 60;
  s.crossPercent = 51;
  s.rightFrontPercent = 12;
  s.totalWeight = 900;
  WeightSheet expected = s;
  expected.totalWeight = 0;
  recomputeFromCorners(s);
  EXPECT_EQ(s, expected);
}

// A complement is written only beside a share that is not 0. Right is 0, so left keeps 33; front
// is 100, so rear becomes 100 - 100 = 0.
TEST(RecomputeFromCorners, OnlyLeftFrontKeepsLeftShare) {
  WeightSheet s = corners(0, 0, 0, 100);
  s.leftPercent = 33;
  recomputeFromCorners(s);
  EXPECT_EQ(s.totalWeight, 100.0f);
  EXPECT_EQ(s.leftFrontPercent, 100.0f);
  EXPECT_EQ(s.rightPercent, 0.0f);
  EXPECT_EQ(s.leftPercent, 33.0f);
  EXPECT_EQ(s.frontPercent, 100.0f);
  EXPECT_EQ(s.rearPercent, 0.0f);
  EXPECT_EQ(s.crossPercent, 0.0f);
}

TEST(RecomputeFromCorners, DoesNothingWhileTotalWasTyped) {
  WeightSheet s = corners(90, 95, 88, 82);
  s.totalTyped = 1;
  s.totalWeight = 1234;
  const WeightSheet before = s;
  recomputeFromCorners(s);
  EXPECT_EQ(s, before);
}

// The mark 0.5 is not 1, so the recompute runs and stores -20. A negative total gives no shares:
// -10/-20 would be 50, yet the right front share stays 0. The mark is cleared all the same.
TEST(RecomputeFromCorners, NegativeTotalStillClearsTheFlag) {
  WeightSheet s = corners(-10, -10, 0, 0);
  s.totalTyped = 0.5f;
  recomputeFromCorners(s);
  EXPECT_EQ(s.totalWeight, -20.0f);
  EXPECT_EQ(s.rightFrontPercent, 0.0f);
  EXPECT_EQ(s.totalTyped, 0.0f);
}

// Rear and left stay unset because the solve needs only front, right and cross. The mark starts at
// 1 so that a test can see it cleared.
WeightSheet shares(float total, float front, float right, float cross) {
  WeightSheet s;
  s.totalWeight = total;
  s.frontPercent = front;
  s.rightPercent = right;
  s.crossPercent = cross;
  s.totalTyped = 1;
  return s;
}

// Right front is (cross + right + front - 100) * total / 200; each other corner is a pair's weight
// less right front. In the second row 51 * 6 = 306, then 612 - 306, 624 - 306 and 576 - 306. The
// third row shows that a negative corner is kept, not clamped to 0.
TEST(SolveCorners, WorkedExamples) {
  struct Case {
    float total, front, right, cross;
    // The weights put left rear before right rear, while the shares below have them the other way
    // round.
    float rf, lr, rr, lf;
    float rfp, rrp, lrp, lfp;
  };
  const Case cases[] = {
      {1200, 50, 50, 50, 300, 300, 300, 300, 25, 25, 25, 25},
      {1200, 48, 52, 51, 306, 306, 318, 270, 25.5f, 26.5f, 25.5f, 22.5f},
      {1000, 90, 90, 10, 450, -350, 450, 450, 45, 45, -35, 45},
  };
  for (const Case& c : cases) {
    WeightSheet s = shares(c.total, c.front, c.right, c.cross);
    solveCorners(s);
    EXPECT_EQ(s.rightFront, c.rf);
    EXPECT_EQ(s.leftRear, c.lr);
    EXPECT_EQ(s.rightRear, c.rr);
    EXPECT_EQ(s.leftFront, c.lf);
    EXPECT_EQ(s.rightFrontPercent, c.rfp);
    EXPECT_EQ(s.rightRearPercent, c.rrp);
    EXPECT_EQ(s.leftRearPercent, c.lrp);
    EXPECT_EQ(s.leftFrontPercent, c.lfp);
    EXPECT_EQ(s.totalTyped, 0.0f);
    EXPECT_EQ(s.totalWeight, c.total);
    EXPECT_EQ(s.frontPercent, c.front);
  }
}

// Worked in double from the float32 inputs, each corner rounded to float32
// when stored. Right front (55.3 + 45.1 + 56.9 - 100) * 355.3 / 200 is
// 101.7934... and is stored as 101.79344177246094; the left rear is
// 45.1 * 355.3 / 100 less that stored value, 58.44684600830078 (less the
// unrounded right front it would be 58.446842193603516).
TEST(SolveCorners, LaterStepsUseTheStoredRightFront) {
  WeightSheet s = shares(355.3f, 56.9f, 55.3f, 45.1f);
  solveCorners(s);
  EXPECT_EQ(s.rightFront, 101.79344177246094f);
  EXPECT_EQ(s.leftRear, 58.44684600830078f);
  EXPECT_EQ(s.rightRear, 94.68744659423828f);
  EXPECT_EQ(s.leftFront, 100.37225341796875f);
  EXPECT_EQ(s.rightFrontPercent, 28.6f);
  EXPECT_EQ(s.rightRearPercent, 26.6f);
  EXPECT_EQ(s.leftRearPercent, 16.4f);
  EXPECT_EQ(s.leftFrontPercent, 28.3f);
}

// The corner 7 and its share 8 are arbitrary markers that would be overwritten if the solve
// touched the corners.
TEST(SolveCorners, NegativeTotalChangesOnlyTheFlag) {
  WeightSheet s = shares(-500, 50, 50, 50);
  s.rightFront = 7;
  s.rightFrontPercent = 8;
  WeightSheet expected = s;
  expected.totalTyped = 0;
  solveCorners(s);
  EXPECT_EQ(s, expected);
}

TEST(BalanceCalculations, ResultBeyondSinglePrecisionIsOverflow) {
  const float big = std::numeric_limits<float>::max();
  // Each corner fits a float and their sum fits a double; the overflow arises when the total is
  // stored as float.
  WeightSheet s = corners(big, big, 0, 0);
  try {
    recomputeFromCorners(s);
    FAIL() << "no overflow";
  } catch (const FatalError& e) {
    EXPECT_STREQ(e.what(), "Overflow");
  }
  WeightSheet solve = shares(big, 100, 200, 200);  // right front = 2 * big
  EXPECT_THROW(solveCorners(solve), FatalError);
}

TEST(ClearingOperations, TouchExactlyTheirFields) {
  // Fields in their order: units, the four corners (right front, right rear,
  // left rear, left front), total, front, rear, right, left, spare, the four
  // corner shares, the typed-total mark, cross.
  const WeightSheet full{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};
  struct Case {
    const char* key;
    void (*clear)(WeightSheet&);
    WeightSheet expected;
  };
  // The values 1 to 17 are all different from 0, so a field cleared by mistake shows up. W keeps
  // the total and the pair shares, P keeps the corner shares, and U keeps the rear and left
  // shares, which are complements, as well as the mark.
  const Case cases[] = {
      {"W", clearWeights, {1, 0, 0, 0, 0, 6, 7, 8, 9, 10, 11, 0, 0, 0, 0, 16, 17}},
      {"P", clearPercentages, {1, 2, 3, 4, 5, 6, 0, 0, 0, 0, 11, 12, 13, 14, 15, 16, 0}},
      {"U", clearEnteredValues, {1, 0, 0, 0, 0, 0, 0, 8, 0, 10, 11, 12, 13, 14, 15, 16, 0}},
  };
  for (const Case& c : cases) {
    WeightSheet sheet = full;
    c.clear(sheet);
    EXPECT_EQ(sheet, c.expected) << c.key;
  }
}

// Each pair is its own two corners: distinct powers of two show which went in.
TEST(CornerPairs, EachEndSideAndDiagonalAddsItsTwoCorners) {
  const WeightSheet s = corners(/*rf*/ 2, /*rr*/ 4, /*lr*/ 8, /*lf*/ 1);
  const CornerPairs p = cornerPairs(s);
  EXPECT_EQ(p.frontEnd, 3);
  EXPECT_EQ(p.rearEnd, 12);
  EXPECT_EQ(p.leftSide, 9);
  EXPECT_EQ(p.rightSide, 6);
  EXPECT_EQ(p.cross, 10);
  EXPECT_EQ(p.otherDiagonal, 5);
  // Stored, a sum is rounded once to float32: 2^24 + 1 is not a float32.
  const StoredPairs stored = storedPairs(corners(16777216.0f, 0, 1, 0));
  EXPECT_EQ(stored.cross, 16777216.0f);
  EXPECT_EQ(cornerPairs(corners(16777216.0f, 0, 1, 0)).cross, 16777217.0);
}

}  // namespace
}  // namespace balanzo
