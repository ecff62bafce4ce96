#include "sheet/balance.h"

#include <gtest/gtest.h>

#include <limits>

#include "core/program_errors.h"
#include "sheet/weight_sheet.h"

namespace balanzo {
namespace {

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

TEST(RecomputeFromCorners, NegativeTotalStillClearsTheFlag) {
  WeightSheet s = corners(-10, -10, 0, 0);
  s.totalTyped = 0.5f;
  recomputeFromCorners(s);
  EXPECT_EQ(s.totalWeight, -20.0f);
  EXPECT_EQ(s.rightFrontPercent, 0.0f);
  EXPECT_EQ(s.totalTyped, 0.0f);
}

WeightSheet shares(float total, float front, float right, float cross) {
  WeightSheet s;
  s.totalWeight = total;
  s.frontPercent = front;
  s.rightPercent = right;
  s.crossPercent = cross;
  s.totalTyped = 1;
  return s;
}

TEST(SolveCorners, WorkedExamples) {
  struct Case {
    float total, front, right, cross;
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

TEST(SolveCorners, LaterStepsUseTheStoredRightFront) {
  WeightSheet s = shares(1000.3f, 47.3f, 52.1f, 50.7f);
  solveCorners(s);
  const double total = s.totalWeight;
  const float rf = static_cast<float>((double{52.1f} + double{50.7f} + (double{47.3f} - 100)) * total / 200);
  EXPECT_EQ(s.rightFront, rf);
  EXPECT_EQ(s.leftRear, static_cast<float>(double{50.7f} * total / 100 - double{rf}));
  EXPECT_EQ(s.rightRear, static_cast<float>(double{52.1f} * total / 100 - double{rf}));
  EXPECT_EQ(s.leftFront, static_cast<float>(double{47.3f} * total / 100 - double{rf}));
  EXPECT_EQ(s.leftFrontPercent, roundToTenth(s.leftFront, total));
}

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
  WeightSheet full;
  float* fields[] = {&full.rightFront, &full.rightRear, &full.leftRear, &full.leftFront,
                     &full.totalWeight, &full.frontPercent, &full.rearPercent, &full.rightPercent,
                     &full.leftPercent, &full.spare, &full.rightFrontPercent, &full.rightRearPercent,
                     &full.leftRearPercent, &full.leftFrontPercent, &full.totalTyped, &full.crossPercent};
  float value = 1;
  for (float* f : fields) *f = value++;
  full.units = 1;

  WeightSheet w = full;
  clearWeights(w);
  WeightSheet expectW = full;
  expectW.rightFront = expectW.rightRear = expectW.leftRear = expectW.leftFront = 0;
  expectW.rightFrontPercent = expectW.rightRearPercent = expectW.leftRearPercent = expectW.leftFrontPercent = 0;
  EXPECT_EQ(w, expectW);

  WeightSheet p = full;
  clearPercentages(p);
  WeightSheet expectP = full;
  expectP.frontPercent = expectP.rearPercent = expectP.rightPercent = expectP.leftPercent = 0;
  expectP.crossPercent = 0;
  EXPECT_EQ(p, expectP);

  WeightSheet u = full;
  clearEnteredValues(u);
  WeightSheet expectU = full;
  expectU.rightFront = expectU.rightRear = expectU.leftRear = expectU.leftFront = 0;
  expectU.totalWeight = expectU.frontPercent = expectU.rightPercent = expectU.crossPercent = 0;
  EXPECT_EQ(u, expectU);
}

}  // namespace
}  // namespace balanzo
