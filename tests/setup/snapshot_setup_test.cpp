// What a snapshot holds besides the sheet: the plan the tools show, the
// corners' values typed for it, and their units converted.
#include "setup/snapshot_setup.h"

#include <gtest/gtest.h>

namespace balanzo {
namespace {

// An empty unit list for cornerLine: with nothing to match, a line may hold only its four numbers.
constexpr std::array<std::string_view, 0> kNoUnits{};

// The text starts with a comma because these names are appended straight after the log header's
// earlier fields. Their order is also the order of a row's cells, so a name moved here would
// mislabel values already logged.
TEST(SnapshotSetup, TheColumnsAreNamedInTheirOrder) {
  EXPECT_EQ(setupColumnNames(),
            ",car,length unit,pressure unit,minimum total,front target,right target,cross target,ballast,ballast x,"
            "ballast y,moved,moved from x,moved from y,moved to x,moved to y,wedge onto RF+LR,turns onto RF+LR,"
            "LF height,RF height,LR height,RR height,LF pressure,RF pressure,LR pressure,RR pressure");
}

// The manual page's car: 1160 lbs on the scales, 1200 to make, 100 by 60,
// 10 lbs a turn: 40 lbs 25 in behind the front axle on the centreline,
// then 15 lbs onto LF+RR, 1.5 turns.
ToolsSettings exampleSettings() {
  ToolsSettings s;
  s.targets = {1200, 50, 50, 50};
  // The minimum carries its own unit, apart from the sheet's, so the tests below can pair it with
  // a sheet in kg or in none.
  s.minimumTotalUnits = WeightUnits::lbs;
  s.car.wheelbase = 100;
  s.car.track = 60;
  s.car.weightPerTurn = 10;
  s.weightPerTurnUnits = WeightUnits::lbs;
  s.lengthUnit = "in";
  return s;
}

const CornerSet kExampleCorners = cornerSetOf(270, 300, 310, 280);

// Hands back the optional itself, so a test can tell a value that is absent from one that is zero.
std::optional<float> value(const SnapshotSetup& setup, SetupValue v) { return setup.values[v]; }

TEST(SnapshotSetup, HoldsTheCarTheTargetsAndThePlanShown) {
  const SnapshotSetup setup = setupOfPlan("Late model", exampleSettings(), WeightUnits::lbs, kExampleCorners);
  EXPECT_EQ(setup.car, "Late model");
  EXPECT_EQ(setup.lengthUnit, "in");
  EXPECT_EQ(setup.pressureUnit, "");
  EXPECT_EQ(value(setup, minimumTotal), 1200);
  EXPECT_EQ(value(setup, frontTarget), 50);
  EXPECT_EQ(value(setup, crossTarget), 50);
  // 40 lbs at 25 of 100 in puts 30 on the front and 10 on the rear: 570 + 30 and 590 + 10 both
  // make 600.
  EXPECT_NEAR(*value(setup, ballastAdded), 40, 1e-4);
  EXPECT_NEAR(*value(setup, ballastX), 25, 1e-4);
  EXPECT_NEAR(*value(setup, ballastY), 0, 1e-4);
  // The sign gives the diagonal: positive is onto RF+LR. With the ballast in, the corners are 285,
  // 315, 315, 285, so each must change by 15 lbs to reach 300; at 10 lbs a turn that is 1.5 turns,
  // negative likewise.
  EXPECT_NEAR(*value(setup, wedgeOntoCross), -15, 1e-4);  // onto LF+RR
  EXPECT_NEAR(*value(setup, turnsOntoCross), -1.5, 1e-5);
  EXPECT_FALSE(value(setup, movedMass));
  // Relies on the heights and pressures being the last values of the enumeration; a plan fills
  // none of them.
  for (std::size_t i = heightLF; i < kSetupValues; ++i) EXPECT_FALSE(setup.values[i]) << i;
  // A sheet in kg: the minimum in the sheet's units, as the plan used it.
  const SnapshotSetup inKg = setupOfPlan("", exampleSettings(), WeightUnits::kg, kExampleCorners);
  EXPECT_NEAR(*value(inKg, minimumTotal), 1200 * kKilogramsPerPound, 1e-3);
}

TEST(SnapshotSetup, FittedBallastMovedIsHeldWithWhereFromAndWhereTo) {
  ToolsSettings s = exampleSettings();
  // The car already weighs 1200, above this minimum, so the plan moves the fitted ballast and adds
  // none.
  s.targets = {1150, 50, 50, 50};
  s.car.weightPerTurn = 2;
  s.fittedMass = 50;
  s.fittedUnits = WeightUnits::lbs;
  s.fittedX = 80;
  s.fittedY = -10;
  const SnapshotSetup setup = setupOfPlan("", s, WeightUnits::lbs, cornerSetOf(300, 280, 320, 300));
  EXPECT_FALSE(value(setup, ballastAdded));
  EXPECT_FALSE(value(setup, ballastX));
  // Front needs 20 lbs more: 50 lbs moved 40 in forward over a 100 in wheelbase, so 80 becomes 40.
  // The right needs 20 too: 24 in across a 60 in track, so -10 becomes 14. That leaves RF and LR
  // at 298.67, 4/3 lbs short of 300 each, and at 2 lbs a turn 2/3 of a turn.
  const std::pair<SetupValue, double> expected[] = {{movedMass, 50},  {movedFromX, 80}, {movedFromY, -10},
                                                    {movedToX, 40},   {movedToY, 14},   {wedgeOntoCross, 4 / 3.0},
                                                    {turnsOntoCross, 2 / 3.0}};
  for (const auto& [v, number] : expected) {
    ASSERT_TRUE(value(setup, v)) << kSetupColumns[v].name;
    EXPECT_NEAR(*value(setup, v), number, 1e-4) << kSetupColumns[v].name;
  }
}

TEST(SnapshotSetup, WithoutAPlanOnlyTheTargetsAreHeld) {
  ToolsSettings noCar = exampleSettings();
  // A wheelbase of zero leaves no plan to make, yet the targets are still recorded.
  noCar.car.wheelbase = 0;
  const SnapshotSetup setup = setupOfPlan("", noCar, WeightUnits::lbs, kExampleCorners);
  EXPECT_EQ(value(setup, minimumTotal), 1200);
  EXPECT_EQ(value(setup, rightTarget), 50);
  // Everything from ballastAdded on comes after the four targets, so this covers the whole plan
  // and the corner values.
  for (std::size_t i = ballastAdded; i < kSetupValues; ++i) EXPECT_FALSE(setup.values[i]) << kSetupColumns[i].name;
  // A minimum in lbs for a sheet without units is none of the plan's.
  const SnapshotSetup noUnits = setupOfPlan("", exampleSettings(), WeightUnits::none, kExampleCorners);
  EXPECT_FALSE(value(noUnits, minimumTotal));
  EXPECT_FALSE(value(noUnits, ballastAdded));
  // A percentage needs no unit, so it stays where the minimum weight is dropped.
  EXPECT_EQ(value(noUnits, frontTarget), 50);
}

TEST(SnapshotSetup, CornerLinesAreFourNumbersAndAUnit) {
  struct Case {
    const char* text;
    std::array<float, 4> values;
    const char* unit;
  };
  // Commas and spaces both separate, alone or mixed. A unit matches in any case but comes back in
  // the list's spelling, so KPA gives kPa; with none typed it is empty.
  const Case taken[] = {
      {"26 26 24.5 24.5", {26, 26, 24.5f, 24.5f}, ""},
      {"  1.8,1.8 , 1.6,1.6  bar", {1.8f, 1.8f, 1.6f, 1.6f}, "bar"},
      {"180 180 170 170 KPA", {180, 180, 170, 170}, "kPa"},
      {"0 .5 1E1 26 Psi", {0, 0.5f, 10, 26}, "psi"},
  };
  for (const Case& c : taken) {
    const auto line = cornerLine(c.text, kPressureUnits);
    // The message's std::get runs only when the assertion fails, and then the line does hold the
    // string.
    ASSERT_TRUE(std::holds_alternative<CornerLine>(line)) << c.text << ": " << std::get<std::string>(line);
    EXPECT_EQ(std::get<CornerLine>(line).values, c.values) << c.text;
    EXPECT_EQ(std::get<CornerLine>(line).unit, c.unit) << c.text;
  }
  // A fifth word is judged as a unit, even if it is a number; a sixth makes the count wrong. 1e40
  // is beyond a float's range and is refused in the same words as 1e6, which is merely over the
  // limit.
  const std::pair<const char*, const char*> refused[] = {
      {"26 26 24.5", "Four numbers, LF RF LR RR"},
      {"26 26 24 24 24", "24: the unit is one of psi, bar, kPa"},
      {"26 26 24 24 atm", "atm: the unit is one of psi, bar, kPa"},
      {"26 26 24 24 psi psi", "Four numbers, LF RF LR RR"},
      {"26 -1 24 24", "-1 is no number from 0 to 100000"},
      {"26 26 24 1e6", "1e6 is no number from 0 to 100000"},
      {"26 26 24 x", "x is no number from 0 to 100000"},
      {"26 26 24 1e40", "1e40 is no number from 0 to 100000"},
  };
  for (const auto& [text, why] : refused) {
    const auto line = cornerLine(text, kPressureUnits);
    ASSERT_TRUE(std::holds_alternative<std::string>(line)) << text;
    EXPECT_EQ(std::get<std::string>(line), why) << text;
  }
  // Where no unit may follow, a fifth word is never one.
  EXPECT_EQ(std::get<std::string>(cornerLine("1 2 3 4 psi", kNoUnits)), "Four numbers, LF RF LR RR");
}

TEST(SnapshotSetup, LengthsAndPressuresConvertBetweenKnownUnitsOnly) {
  struct Case {
    double (*convert)(double, std::string_view, std::string_view);
    double value;
    const char* from;
    const char* to;
    double expected;
  };
  // No conversion becomes -1, which no case here expects as a real result. The lambdas capture
  // nothing, so they convert to the table's plain function pointer.
  const auto length = [](double v, std::string_view f, std::string_view t) { return lengthIn(v, f, t).value_or(-1); };
  const auto pressure = [](double v, std::string_view f, std::string_view t) {
    return pressureIn(v, f, t).value_or(-1);
  };
  // Equal units pass the value through, even two empty ones, but an empty unit never converts to a
  // named one. Unlike a typed corner line, names here must match in case: IN is unknown.
  const Case cases[] = {
      {length, 10, "in", "cm", 25.4},     {length, 254, "mm", "in", 10},   {length, 1.5, "m", "mm", 1500},
      {length, 7, "", "", 7},             {length, 7, "in", "in", 7},      {length, 7, "in", "", -1},
      {length, 7, "", "cm", -1},          {length, 7, "IN", "cm", -1},     {pressure, 1, "bar", "kPa", 100},
      {pressure, 14.503773773, "psi", "bar", 1.0}, {pressure, 1, "bar", "", -1}, {pressure, 2, "psi", "psi", 2},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(c.convert(c.value, c.from, c.to), c.expected, 1e-8) << c.value << " " << c.from << " to " << c.to;
  }
}

}  // namespace
}  // namespace balanzo
