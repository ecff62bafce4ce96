// The setup plan: target corners, the ballast by the lever rule, the wedge,
// and the input it refuses.
#include "setup/setup_plan.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

namespace balanzo {
namespace {

constexpr double kExact = 1e-3;  // the target corners are the float32 solution

CornerSet corners(double lf, double rf, double lr, double rr) { return cornerSetOf(lf, rf, lr, rr); }

CarGeometry carOf(double wheelbase, double track, std::optional<double> perTurn = {}) {
  CarGeometry car;
  car.wheelbase = wheelbase;
  car.track = track;
  car.weightPerTurn = perTurn;
  return car;
}

SetupPlan planOf(const CornerSet& measured, const SetupTargets& targets, const CarGeometry& car) {
  auto result = planSetup(measured, targets, car);
  if (auto* refusal = std::get_if<PlanRefusal>(&result)) {
    ADD_FAILURE() << "refused: " << refusal->message;
    return {};
  }
  return std::get<SetupPlan>(result);
}

std::string refusalOf(const CornerSet& measured, const SetupTargets& targets, const CarGeometry& car) {
  auto result = planSetup(measured, targets, car);
  if (auto* refusal = std::get_if<PlanRefusal>(&result)) return refusal->message;
  return "(a plan)";
}

// The ballast's four corners by the lever rule, from its place.
CornerSet ballastCorners(const SetupPlan& plan, const CarGeometry& car) {
  const double m = plan.ballast.mass;
  if (m == 0) return corners(0, 0, 0, 0);
  const double front = (car.wheelbase - *plan.ballast.behindFrontAxle) / car.wheelbase;
  const double right = (car.track / 2 + *plan.ballast.rightOfCentre) / car.track;
  return corners(m * front * (1 - right), m * front * right, m * (1 - front) * (1 - right),
                 m * (1 - front) * right);
}

// What the racer ends with: measured + ballast + wedge, corner by corner.
CornerSet afterPlan(const SetupPlan& plan, const CarGeometry& car) {
  const CornerSet b = ballastCorners(plan, car);
  const double d = plan.wedge.diagonal;
  const CornerSet& m = plan.measured;
  return corners(m.leftFront + b.leftFront - d, m.rightFront + b.rightFront + d, m.leftRear + b.leftRear + d,
                 m.rightRear + b.rightRear - d);
}

void expectCorners(const CornerSet& got, const CornerSet& want, const std::string& what) {
  EXPECT_NEAR(got.leftFront, want.leftFront, kExact) << what;
  EXPECT_NEAR(got.rightFront, want.rightFront, kExact) << what;
  EXPECT_NEAR(got.leftRear, want.leftRear, kExact) << what;
  EXPECT_NEAR(got.rightRear, want.rightRear, kExact) << what;
}

// The example of the manual page, worked by hand there: 1160 on the scales,
// 1200 to make; 40 ballast 25 behind the front axle on the centreline, then
// 15 moved onto the left front and right rear.
TEST(SetupPlan, TheManualPagesExample) {
  const CarGeometry car = carOf(100, 60, 10);
  const SetupPlan plan = planOf(corners(270, 300, 310, 280), {1200, 50, 50, 50}, car);
  expectCorners(plan.target, corners(300, 300, 300, 300), "target");
  expectCorners(plan.change, corners(30, 0, -10, 20), "change");
  EXPECT_NEAR(plan.change.total, 40, kExact);
  EXPECT_NEAR(plan.change.front, 50 - 570.0 / 1160 * 100, kExact);
  EXPECT_NEAR(plan.ballast.mass, 40, kExact);
  EXPECT_NEAR(*plan.ballast.behindFrontAxle, 25, kExact);
  EXPECT_NEAR(*plan.ballast.rightOfCentre, 0, kExact);
  EXPECT_TRUE(plan.ballast.reachable());
  EXPECT_NEAR(plan.wedge.diagonal, -15, kExact);
  EXPECT_NEAR(*plan.wedge.turns, -1.5, kExact);
}

// Wherever the ballast can be placed, the plan lands on the target corners:
// ballast fixes the total, the front and the right share, and the wedge the
// rest of the cross share, the ballast's own part of the cross included.
TEST(SetupPlan, MeasuredPlusBallastPlusWedgeIsTheTarget) {
  struct Case {
    const char* name;
    CornerSet measured;
    SetupTargets targets;
    CarGeometry car;
  };
  const Case cases[] = {
      {"example", corners(270, 300, 310, 280), {1200, 50, 50, 50}, carOf(100, 60)},
      {"off centre", corners(150, 160, 170, 180), {700, 48, 52, 51}, carOf(2.6, 1.5)},
      {"ballast left and rear", corners(300, 250, 260, 290), {1200, 46, 45, 50.5}, carOf(108, 64, 12)},
      {"no ballast, wedge only", corners(290, 310, 310, 290), {{}, 50, 50, 49}, carOf(100, 60)},
      {"minimum below the car", corners(290, 310, 310, 290), {900, 50, 50, 50}, carOf(100, 60)},
      {"kilograms on a kart", corners(38.2, 41.5, 44.9, 40.1), {170, 48, 51, 49}, carOf(1.05, 1.2, 0.4)},
  };
  for (const Case& c : cases) {
    const SetupPlan plan = planOf(c.measured, c.targets, c.car);
    ASSERT_TRUE(plan.ballast.reachable()) << c.name;
    expectCorners(afterPlan(plan, c.car), plan.target, c.name);
    expectCorners(plan.measured, c.measured, c.name);
    EXPECT_NEAR(plan.target.front, c.targets.front, kExact) << c.name;
    EXPECT_NEAR(plan.target.right, c.targets.right, kExact) << c.name;
    EXPECT_NEAR(plan.target.cross, c.targets.cross, kExact) << c.name;
    EXPECT_NEAR(plan.ballast.frontReached, c.targets.front, kExact) << c.name;
  }
}

// The lever rule's edges: the ballast all on the front at the front axle,
// half on each end at mid-wheelbase; on the centreline half on each side.
TEST(SetupPlan, LeverRuleEdges) {
  const CarGeometry car = carOf(100, 60);
  const CornerSet measured = corners(100, 100, 100, 100);  // 400, every share 50
  struct Case {
    double front;          // wanted with 100 of ballast to 500
    double behind;         // where the ballast goes
  };
  const Case cases[] = {{60, 0}, {50, 50}, {40, 100}};
  for (const Case& c : cases) {
    const SetupPlan plan = planOf(measured, {500, c.front, 50, 50}, car);
    EXPECT_TRUE(plan.ballast.reachable()) << c.front;
    EXPECT_NEAR(*plan.ballast.behindFrontAxle, c.behind, kExact) << c.front;
    EXPECT_NEAR(*plan.ballast.rightOfCentre, 0, kExact) << c.front;
    const CornerSet b = ballastCorners(plan, car);
    EXPECT_NEAR(b.leftFront + b.rightFront, 100 * (100 - c.behind) / 100, kExact) << c.front;
    EXPECT_NEAR(b.leftFront, b.rightFront, kExact) << c.front;
  }
  // All on the right: at the right wheels, half the track right of centre.
  const SetupPlan right = planOf(measured, {500, 50, 60, 50}, car);
  EXPECT_NEAR(*right.ballast.rightOfCentre, 30, kExact);
}

TEST(SetupPlan, AMetTargetNeedsNothing) {
  const SetupPlan plan = planOf(corners(300, 300, 300, 300), {{}, 50, 50, 50}, carOf(100, 60, 10));
  expectCorners(plan.change, corners(0, 0, 0, 0), "change");
  EXPECT_EQ(plan.change.total, 0);
  EXPECT_NEAR(plan.change.front, 0, kExact);
  EXPECT_NEAR(plan.change.cross, 0, kExact);
  EXPECT_EQ(plan.ballast.mass, 0);
  EXPECT_FALSE(plan.ballast.behindFrontAxle.has_value());
  EXPECT_TRUE(plan.ballast.reachable());
  EXPECT_NEAR(plan.wedge.diagonal, 0, kExact);
  EXPECT_NEAR(*plan.wedge.turns, 0, kExact);
  // A minimum below the car's weight adds nothing either.
  EXPECT_EQ(planOf(corners(300, 300, 300, 300), {1000, 50, 50, 50}, carOf(100, 60)).ballast.mass, 0);
}

// Beyond the car the place is clamped to its edge, and the plan says so with
// the shares it reaches.
TEST(SetupPlan, BallastBeyondTheCarIsClampedAndSaysSo) {
  const CarGeometry car = carOf(100, 60);
  const SetupPlan plan = planOf(corners(100, 100, 100, 100), {500, 70, 45, 50}, car);
  EXPECT_FALSE(plan.ballast.reachable());
  EXPECT_NEAR(*plan.ballast.behindFrontAxle, 0, kExact);   // at the front axle
  EXPECT_NEAR(*plan.ballast.rightOfCentre, -15, kExact);  // left, within the track: that one is met
  EXPECT_NEAR(plan.ballast.frontReached, 60, kExact);
  EXPECT_NEAR(plan.ballast.rightReached, 45, kExact);
}

// All of the ballast on one axle is a place on the car, also where the
// typed share is the edge's only to its last digit (1200 to make from 1162,
// 38 lbs on the rear axle: front 571 of 1200, 47.5833333 %).
TEST(SetupPlan, BallastOnAnAxleIsOnTheCar) {
  const CarGeometry car = carOf(100, 60);
  const CornerSet measured = corners(270.3f, 300.7f, 310.1f, 280.9f);
  const SetupPlan rear = planOf(measured, {1200, 47.5833333, 50, 50}, car);
  EXPECT_TRUE(rear.ballast.reachable());
  EXPECT_NEAR(*rear.ballast.behindFrontAxle, 100, kExact);
  const SetupPlan front = planOf(measured, {1200, 50.75, 50, 50}, car);
  EXPECT_TRUE(front.ballast.reachable());
  EXPECT_NEAR(*front.ballast.behindFrontAxle, 0, kExact);
  EXPECT_FALSE(rear.ballast.clamped);
  // A hundredth beyond the axle is beyond it: clamped, and met only within
  // the tolerance.
  const SetupPlan beyond = planOf(measured, {1200, 47.57, 50, 50}, car);
  EXPECT_TRUE(beyond.ballast.clamped);
  EXPECT_TRUE(beyond.ballast.frontMet);
  const auto strict = std::get<SetupPlan>(planSetup(measured, {1200, 47.57, 50, 50}, car, 0.001));
  EXPECT_TRUE(strict.ballast.clamped);
  EXPECT_FALSE(strict.ballast.frontMet);
  EXPECT_TRUE(strict.ballast.rightMet);
}

// Without ballast to place, the shares the wedge cannot fix stay off.
TEST(SetupPlan, NoBallastTellsWhetherFrontAndRightAreMet) {
  const CarGeometry car = carOf(100, 60);
  const SetupPlan off = planOf(corners(300, 300, 300, 300), {{}, 52, 50, 50}, car);
  EXPECT_EQ(off.ballast.mass, 0);
  EXPECT_FALSE(off.ballast.reachable());
  EXPECT_NEAR(off.ballast.frontReached, 50, kExact);
  EXPECT_TRUE(planOf(corners(300, 300, 300, 300), {{}, 50.4, 49.6, 50}, car).ballast.reachable());
  EXPECT_FALSE(planOf(corners(300, 300, 300, 300), {{}, 50, 49.4, 50}, car).ballast.reachable());
}

// The wedge's sign: positive puts weight on the cross diagonal (RF + LR).
TEST(SetupPlan, WedgeMovesWeightOntoTheDiagonalThatIsShort) {
  const CarGeometry car = carOf(100, 60, 8);
  const SetupPlan more = planOf(corners(300, 300, 300, 300), {{}, 50, 50, 52}, car);
  EXPECT_NEAR(more.wedge.diagonal, 12, kExact);
  EXPECT_NEAR(*more.wedge.turns, 1.5, kExact);
  const SetupPlan less = planOf(corners(300, 300, 300, 300), {{}, 50, 50, 48}, carOf(100, 60));
  EXPECT_NEAR(less.wedge.diagonal, -12, kExact);
  EXPECT_FALSE(less.wedge.turns.has_value());
}

// Between the frame rails: the place is held to the box, and the shares it
// misses are told. The example's 40 lbs want x 25 on the centreline.
TEST(SetupPlan, TheBallastBoxHoldsThePlace) {
  CarGeometry car = carOf(100, 60);
  car.box = BallastBox{30, 70, -10, 10};
  const SetupPlan plan = planOf(corners(270, 300, 310, 280), {1200, 50, 50, 50}, car);
  EXPECT_NEAR(*plan.ballast.behindFrontAxle, 30, kExact);
  EXPECT_NEAR(*plan.ballast.rightOfCentre, 0, kExact);
  EXPECT_TRUE(plan.ballast.clamped);
  // 40 at x 30: 28 on the front, 598 of 1200 = 49.83 %, within 0.5.
  EXPECT_NEAR(plan.ballast.frontReached, 598.0 / 12, kExact);
  EXPECT_TRUE(plan.ballast.frontMet);
  const auto strict = std::get<SetupPlan>(planSetup(corners(270, 300, 310, 280), {1200, 50, 50, 50}, car, 0.1));
  EXPECT_FALSE(strict.ballast.frontMet);
  EXPECT_TRUE(strict.ballast.rightMet);
  // What the plan gives is what the corners add up to.
  expectCorners(plan.reached, afterPlan(plan, car), "reached");
  // Inside the box nothing is clamped.
  car.box = BallastBox{0, 100, -30, 30};
  EXPECT_FALSE(planOf(corners(270, 300, 310, 280), {1200, 50, 50, 50}, car).ballast.clamped);
}

// A kart's tracks differ: the lever rule at each axle. 20 kg to add, half
// on each axle (x 50 of 100), 15 of it wanted on the right (95 of 180): at
// the front track 100 an axle's part goes 0.5 + y/100 to the right, at the
// rear track 120 0.5 + y/120; 0.75 of it needs y (1/200 + 1/240) = 0.25,
// y = 27.27.
TEST(SetupPlan, ARearTrackOfItsOwnTakesTheLeverRuleAtEachAxle) {
  CarGeometry car = carOf(100, 100);
  car.rearTrack = 120;
  const CornerSet measured = corners(40, 40, 40, 40);
  const SetupPlan plan = planOf(measured, {180, 50, 95.0 / 180 * 100, 50}, car);
  const double y = *plan.ballast.rightOfCentre;
  EXPECT_NEAR(y, 0.25 / (1.0 / 200 + 1.0 / 240), kExact);
  EXPECT_NEAR(plan.ballast.frontReached, 50, kExact);
  const double right = 10 * (0.5 + y / 100) + 10 * (0.5 + y / 120);
  EXPECT_NEAR(80 + right, 180 * plan.ballast.rightReached / 100, kExact);
  EXPECT_NEAR(plan.withBallast.rightFront, 40 + 10 * (0.5 + y / 100), kExact);
  EXPECT_NEAR(plan.withBallast.rightRear, 40 + 10 * (0.5 + y / 120), kExact);
  EXPECT_TRUE(plan.ballast.reachable());
  EXPECT_FALSE(plan.ballast.clamped);
  // Measured + ballast + wedge is the target.
  expectCorners(plan.reached, plan.target, "reached");
}

// Worked by hand: 1200 lbs on the scales (LF 300, RF 280, LR 320, RR 300),
// the minimum 1150, so nothing to add; 50 lbs fitted 80 behind the front
// axle and 10 left of centre (0.2 of it on the front, 1/3 on the right).
// Front and right want 20 lbs more each: 0.2 + 20/50 = 0.6 on the front
// (x 40) and 1/3 + 20/50 = 0.7333 on the right (y = 0.2333 * 60 = 14). The
// corners then LF 301.33, RF 298.67, LR 298.67, RR 301.33, cross 597.33,
// and 1.33 onto RF+LR gives 300 at every corner.
TEST(SetupPlan, FittedBallastIsMovedWhereNoneIsAdded) {
  CarGeometry car = carOf(100, 60, 2);
  car.fitted = PlacedMass{50, 80, -10};
  const SetupPlan plan = planOf(corners(300, 280, 320, 300), {1150, 50, 50, 50}, car);
  EXPECT_EQ(plan.ballast.mass, 0);
  ASSERT_TRUE(plan.move.has_value());
  EXPECT_NEAR(plan.move->mass, 50, kExact);
  EXPECT_NEAR(plan.move->fromX, 80, kExact);
  EXPECT_NEAR(plan.move->fromY, -10, kExact);
  EXPECT_NEAR(plan.move->toX, 40, kExact);
  EXPECT_NEAR(plan.move->toY, 14, kExact);
  expectCorners(plan.withBallast, corners(301 + 1 / 3.0, 298 + 2 / 3.0, 298 + 2 / 3.0, 301 + 1 / 3.0), "moved");
  EXPECT_NEAR(plan.wedge.diagonal, 4 / 3.0, kExact);
  EXPECT_NEAR(*plan.wedge.turns, 2 / 3.0, kExact);
  expectCorners(plan.reached, corners(300, 300, 300, 300), "reached");
  EXPECT_TRUE(plan.ballast.reachable());
  EXPECT_FALSE(plan.ballast.clamped);
  // Front and right already within the tolerance: nothing moves.
  EXPECT_FALSE(planOf(corners(300, 300, 300, 300), {1150, 50, 50, 50}, car).move.has_value());
  // Beyond the car the place is held to its edge and said so.
  const SetupPlan far = planOf(corners(300, 280, 320, 300), {1150, 70, 50, 50}, car);
  ASSERT_TRUE(far.move.has_value());
  EXPECT_NEAR(far.move->toX, 0, kExact);
  EXPECT_TRUE(far.ballast.clamped);
  EXPECT_FALSE(far.ballast.frontMet);
}

// Worked by hand: the manual page's example planned (300 at every corner,
// 1200 lbs), 6 lbs of fuel a gallon in a tank 90 behind the front axle on
// the centreline, 5 gallons in it when weighed, 12 at the start, 2 left at
// the end; a driver of 180 lbs at a seat 55 behind and 5 left.
//   start: +42 lbs of fuel, 4.2 of it on the front; the driver 81 on the
//   front (47.25 LF, 33.75 RF), 99 on the rear (57.75 LR, 41.25 RR):
//   LF 349.35, RF 335.85, LR 376.65, RR 360.15 = 1422, front 48.19 %,
//   right 48.95 %, cross 50.11 %.
//   end: -18 lbs of fuel (2 - 5 gallons): LF 346.35, RF 332.85, LR 349.65,
//   RR 333.15 = 1362, front 49.87 %, right 48.90 %, cross 50.11 %.
TEST(SetupPlan, FuelAndDriverWhatIfsGiveTheStartAndTheEndOfTheRace) {
  CarGeometry car = carOf(100, 60);
  car.whatIfs = {6, 90, 0, 5, 12, 2, PlacedMass{180, 55, -5}};
  const SetupPlan plan = planOf(corners(270, 300, 310, 280), {1200, 50, 50, 50}, car);
  expectCorners(plan.reached, corners(300, 300, 300, 300), "planned");
  ASSERT_TRUE(plan.race.has_value());
  expectCorners(plan.race->start, corners(349.35, 335.85, 376.65, 360.15), "start");
  expectCorners(plan.race->end, corners(346.35, 332.85, 349.65, 333.15), "end");
  EXPECT_NEAR(plan.race->start.total, 1422, kExact);
  EXPECT_NEAR(plan.race->start.front, 685.2 / 14.22, kExact);
  EXPECT_NEAR(plan.race->end.front, 679.2 / 13.62, kExact);
  // Fuel alone, without the tank's place: no what-if.
  car.whatIfs = {6, {}, 0, 5, 12, 2, {}};
  EXPECT_FALSE(planOf(corners(270, 300, 310, 280), {1200, 50, 50, 50}, car).race.has_value());
}

TEST(SetupPlan, RefusesImpossibleInput) {
  struct Case {
    CornerSet measured;
    SetupTargets targets;
    CarGeometry car;
    const char* message;
  };
  const CornerSet car400 = corners(100, 100, 100, 100);
  const Case cases[] = {
      {car400, {}, carOf(0, 60), "The wheelbase must be more than 0"},
      {car400, {}, carOf(-100, 60), "The wheelbase must be more than 0"},
      {car400, {}, carOf(100, 0), "The track width must be more than 0"},
      {car400, {}, carOf(100, -1), "The track width must be more than 0"},
      {car400, {}, carOf(100, 60, 0), "The weight per turn must be more than 0"},
      {corners(0, 0, 0, 0), {}, carOf(100, 60), "No corner weights: the measured total must be more than 0"},
      // The solver's own inconsistent example: left rear -350.
      {car400, {1000, 90, 90, 10}, carOf(100, 60), "These shares give a corner below 0: no car can be set to them"},
      {car400, {{}, 50, 50, 101}, carOf(100, 60), "These shares give a corner below 0: no car can be set to them"},
      // Beyond what the sheet's solver can hold: a refusal, never the end of
      // the program.
      {car400, {3e38, 1000, 1000, 1000}, carOf(100, 60), "These targets give a weight too large to hold"},
      {corners(3e38, 3e38, 3e38, 3e38), {}, carOf(100, 60), "These targets give a weight too large to hold"},
  };
  for (const Case& c : cases) EXPECT_EQ(refusalOf(c.measured, c.targets, c.car), c.message);
  CarGeometry car = carOf(100, 60);
  car.rearTrack = 0;
  EXPECT_EQ(refusalOf(car400, {}, car), "The rear track must be more than 0");
  CarGeometry seated = carOf(100, 60);
  seated.whatIfs.driver = PlacedMass{80, 120, 0};
  EXPECT_EQ(refusalOf(car400, {}, seated), "The fitted ballast and the seat must lie between the axles and the wheels");
  seated = carOf(100, 60);
  seated.fitted = PlacedMass{20, 50, -31};
  EXPECT_EQ(refusalOf(car400, {}, seated), "The fitted ballast and the seat must lie between the axles and the wheels");
  for (const BallastBox box : {BallastBox{50, 40, -10, 10}, BallastBox{-1, 40, -10, 10}, BallastBox{0, 101, -10, 10},
                               BallastBox{0, 100, -31, 10}, BallastBox{0, 100, 10, -10}}) {
    CarGeometry boxed = carOf(100, 60);
    boxed.box = box;
    EXPECT_EQ(refusalOf(car400, {}, boxed), "The ballast box must lie between the axles and the wheels");
  }
}

}  // namespace
}  // namespace balanzo
