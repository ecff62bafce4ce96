// The setup sheet to print: the manual page's example with the race's
// what-ifs as a whole page, and the fitted ballast's move; no line wider
// than 79 columns whatever the figures.
#include "setup/setup_sheet.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

namespace balanzo {
namespace {

PlanValues exampleValues() {
  PlanValues values;
  values.targets = {1200, 50, 50, 50};
  values.car.wheelbase = 100;
  values.car.track = 60;
  values.car.weightPerTurn = 10;
  return values;
}

SetupPlan planFor(const CornerSet& measured, const PlanValues& values) {
  return std::get<SetupPlan>(planSetup(measured, values.targets, values.car, values.tolerance));
}

std::size_t widest(const std::string& text) {
  std::size_t most = 0, start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    most = std::max(most, end - start);
  }
  return most;
}

// The figures circle-track racers set with their targets and marks, the
// ballast and wedge as steps in order, the race's start and end (the plan
// worked by hand in the plan's tests), and a note wrapped at the margin.
TEST(SetupSheet, TheExampleAsAPage) {
  PlanValues values = exampleValues();
  values.car.whatIfs = {6, 90, 0, 5, 12, 2, PlacedMass{180, 55, -5}};
  const SetupPlan plan = planFor(cornerSetOf(270, 300, 310, 280), values);
  const std::string sheet = setupSheetText(plan, values, -1, "in",
                                           "Heat 2: soft right rear, tyres 12 psi cold; check the bite after the "
                                           "first five laps and again before the feature");
  EXPECT_EQ(sheet,
            "BALANZO SETUP SHEET   weights: lbs   lengths: in\n"
            "CAR: wheelbase 100, track 60, per turn 10 lbs, tolerance 0.5 %\n"
            "MINIMUM TOTAL: 1200 lbs\n"
            "\n"
            "                     LF       RF       LR       RR    TOTAL\n"
            "MEASURED          270.0    300.0    310.0    280.0   1160.0\n"
            "TARGET            300.0    300.0    300.0    300.0   1200.0\n"
            "CHANGE            +30.0      0.0    -10.0    +20.0    +40.0\n"
            "AFTER PLAN        300.0    300.0    300.0    300.0   1200.0\n"
            "\n"
            "%, WEIGHTS        FRONT     REAR     LEFT    RIGHT    CROSS CROSS WT     BITE\n"
            "MEASURED          49.14    50.86    50.00    50.00    52.59    610.0     30.0\n"
            "TARGET            50.00    50.00    50.00    50.00    50.00    600.0      0.0\n"
            "AFTER PLAN        50.00    50.00    50.00    50.00    50.00    600.0      0.0\n"
            "ON TARGET            NO       NO      yes      yes       NO       NO       NO\n"
            "\n"
            "STEPS\n"
            "1. Add 40.0 lbs of ballast: 25.0 in behind the front axle, on the centreline\n"
            "2. Fit the ballast, weigh again, then set the wedge.\n"
            "3. Wedge (an estimate until weighed again): 15.0 lbs onto LF+RR\n"
            "   1.50 turns of one bolt: in at LF or RR, or out at RF or LR\n"
            "\n"
            "RACE              FRONT     REAR     LEFT    RIGHT    CROSS CROSS WT     BITE\n"
            "START             48.19    51.81    51.05    48.95    50.11    712.5     16.5\n"
            "END               49.87    50.13    51.10    48.90    50.11    682.5     16.5\n"
            "\n"
            "NOTE: Heat 2: soft right rear, tyres 12 psi cold; check the bite after the\n"
            "      first five laps and again before the feature\n");
}

TEST(SetupSheet, TheFittedBallastsMoveAndTheEdges) {
  PlanValues values = exampleValues();
  values.targets.minimumTotal = 1150;
  values.car.weightPerTurn = 2;
  values.car.fitted = PlacedMass{50, 80, -10};
  const std::string moved = setupSheetText(planFor(cornerSetOf(300, 280, 320, 300), values), values, -1, "in", "");
  EXPECT_NE(moved.find("1. Move the fitted 50.0 lbs of ballast\n"
                       "   from 80.0 in behind the front axle, 10.0 in left of centre\n"
                       "   to 40.0 in behind the front axle, 14.0 in right of centre\n"
                       "2. Fit the ballast, weigh again, then set the wedge.\n"
                       "3. Wedge (an estimate until weighed again): 1.3 lbs onto RF+LR\n"
                       "   0.67 turns of one bolt: in at RF or LR, or out at LF or RR\n"),
            std::string::npos)
      << moved;
  // Out of reach, and figures far too large for their columns: filled
  // with "*", and every line within the margin.
  values.targets = {4.01e7, 70, 50, 50};
  values.car.fitted.reset();
  const std::string far = setupSheetText(planFor(cornerSetOf(1e7, 1e7, 1e7, 1e7), values), values, 1, "mm",
                                         std::string(300, 'n'));
  EXPECT_NE(far.find("   OUT OF REACH: front "), std::string::npos) << far;
  EXPECT_NE(far.find("MEASURED       ******** ******** ******** ******** ********\n"), std::string::npos) << far;
  EXPECT_LE(widest(far), kSheetWidth) << far;
}

}  // namespace
}  // namespace balanzo
