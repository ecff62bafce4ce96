#include "setup/setup_plan.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/program_errors.h"
#include "sheet/balance.h"
#include "sheet/weight_sheet.h"

namespace balanzo {

namespace {

double shareOf(double part, double whole) { return whole > 0 ? part / whole * 100 : 0; }

CornerSet difference(const CornerSet& to, const CornerSet& from) {
  return {to.leftFront - from.leftFront, to.rightFront - from.rightFront, to.leftRear - from.leftRear,
          to.rightRear - from.rightRear,  to.total - from.total,           to.front - from.front,
          to.right - from.right,           to.cross - from.cross};
}

constexpr char kTooLarge[] = "These targets give a weight too large to hold";

// The corners that meet the targets at `total`: the main screen's own
// solution (solveCorners), from the values as the sheet stores them; none
// where a corner lies beyond what a weight can hold (the sheet's overflow).
std::optional<CornerSet> targetCorners(double total, const SetupTargets& targets) {
  if (!(total <= std::numeric_limits<float>::max())) return std::nullopt;
  WeightSheet sheet;
  sheet.totalWeight = static_cast<float>(total);
  sheet.frontPercent = static_cast<float>(targets.front);
  sheet.rightPercent = static_cast<float>(targets.right);
  sheet.crossPercent = static_cast<float>(targets.cross);
  try {
    solveCorners(sheet);
  } catch (const FatalError&) {
    return std::nullopt;
  }
  return cornerSetOf(sheet.leftFront, sheet.rightFront, sheet.leftRear, sheet.rightRear);
}

std::optional<PlanRefusal> refusalOf(const CornerSet& measured, const CarGeometry& car) {
  if (auto refusal = carRefusal(car)) return refusal;
  if (!(measured.total > 0)) return PlanRefusal{"No corner weights: the measured total must be more than 0"};
  return std::nullopt;
}

// A share the ballast misses by less than this is met: half the last place
// the plan's shares are shown to (0.01), so that a place on the very edge of
// the car (all of the ballast on one axle or one side) is on it whatever the
// rounding of the targets.
constexpr double kShareMargin = 0.005;

// The ballast's place by the lever rule at each axle: `front` of its mass on
// the front axle, and `y` right of the centreline, which puts y / track of
// each axle's part more on its right wheel than on its left.
struct Place {
  double front = 0, y = 0;
};

double rearTrackOf(const CarGeometry& car) { return car.rearTrack.value_or(car.track); }

// How much of the ballast's mass one unit of y moves onto the right side.
double rightPerUnit(const CarGeometry& car, double front) {
  return front / car.track + (1 - front) / rearTrackOf(car);
}

CornerSet withBallast(const CornerSet& m, double mass, const CarGeometry& car, const Place& p) {
  const double frontRight = 0.5 + p.y / car.track;
  const double rearRight = 0.5 + p.y / rearTrackOf(car);
  return cornerSetOf(m.leftFront + mass * p.front * (1 - frontRight), m.rightFront + mass * p.front * frontRight,
                     m.leftRear + mass * (1 - p.front) * (1 - rearRight),
                     m.rightRear + mass * (1 - p.front) * rearRight);
}

// The range of the front fraction and of y that the car (or its box)
// allows.
struct Limits {
  double leastFront, mostFront, leastY, mostY;
};

Limits limitsOf(const CarGeometry& car) {
  const double halfTrack = std::min(car.track, rearTrackOf(car)) / 2;
  Limits limits{0, 1, -halfTrack, halfTrack};
  if (car.box) {
    limits.leastFront = std::clamp(1 - car.box->toX / car.wheelbase, 0.0, 1.0);
    limits.mostFront = std::clamp(1 - car.box->fromX / car.wheelbase, 0.0, 1.0);
    limits.leastY = std::clamp(car.box->fromY, -halfTrack, halfTrack);
    limits.mostY = std::clamp(car.box->toY, -halfTrack, halfTrack);
  }
  return limits;
}

// A place for `mass` that adds `wantedFront` to the front and `wantedRight`
// to the right side, beyond what it gives at `from` (nothing: a mass not on
// the car yet), held to the car or its box; and the shares it misses by.
struct Placing {
  Place place;
  double frontMissed = 0, rightMissed = 0;  // percentage points
};

Placing placeMass(const CarGeometry& car, double mass, double wantedFront, double wantedRight,
                  const std::optional<Place>& from, double total) {
  const Limits limits = limitsOf(car);
  const double fromFront = from ? from->front : 0;
  const double fromRight = from ? 0.5 + from->y * rightPerUnit(car, from->front) : 0;
  Placing placing;
  const double exactFront = fromFront + wantedFront / mass;
  placing.place.front = std::clamp(exactFront, limits.leastFront, limits.mostFront);
  const double perUnit = rightPerUnit(car, placing.place.front);
  const double exactY = (fromRight + wantedRight / mass - 0.5) / perUnit;
  placing.place.y = std::clamp(exactY, limits.leastY, limits.mostY);
  placing.frontMissed = shareOf(std::fabs(exactFront - placing.place.front) * mass, total);
  placing.rightMissed = shareOf(std::fabs(exactY - placing.place.y) * perUnit * mass, total);
  return placing;
}

void metAndClamped(Ballast& ballast, const Placing& placing, const CornerSet& placed, const SetupTargets& targets,
                   double tolerance) {
  ballast.clamped = placing.frontMissed > kShareMargin || placing.rightMissed > kShareMargin;
  ballast.frontMet = placing.frontMissed <= kShareMargin || withinTolerance(placed.front, targets.front, tolerance);
  ballast.rightMet = placing.rightMissed <= kShareMargin || withinTolerance(placed.right, targets.right, tolerance);
}

// The corners with the race's fuel and driver, from those the plan leaves.
std::optional<RaceShares> raceShares(const CornerSet& planned, const CarGeometry& car) {
  const WhatIfs& w = car.whatIfs;
  const bool fuel = w.fuelPerVolume && w.fuelFull && w.tankX;
  if (!fuel && !w.driver) return std::nullopt;
  CornerSet withDriver = planned;
  if (w.driver) withDriver = withBallast(planned, w.driver->mass, car, {1 - w.driver->x / car.wheelbase, w.driver->y});
  if (!fuel) return RaceShares{withDriver, withDriver};
  const Place tank{1 - *w.tankX / car.wheelbase, w.tankY.value_or(0)};
  const double weighed = w.fuelWeighed.value_or(0);
  const double start = *w.fuelPerVolume * (*w.fuelFull - weighed);
  const double end = *w.fuelPerVolume * (w.fuelEmpty.value_or(0) - weighed);
  return RaceShares{withBallast(withDriver, start, car, tank), withBallast(withDriver, end, car, tank)};
}

}  // namespace

std::optional<PlanRefusal> carRefusal(const CarGeometry& car) {
  if (!(car.wheelbase > 0)) return PlanRefusal{"The wheelbase must be more than 0"};
  if (!(car.track > 0)) return PlanRefusal{"The track width must be more than 0"};
  if (car.weightPerTurn && !(*car.weightPerTurn > 0)) return PlanRefusal{"The weight per turn must be more than 0"};
  if (car.rearTrack && !(*car.rearTrack > 0)) return PlanRefusal{"The rear track must be more than 0"};
  const double halfTrackOfCar = std::min(car.track, rearTrackOf(car)) / 2;
  for (const std::optional<PlacedMass>& mass : {car.fitted, car.whatIfs.driver}) {
    if (mass && !(mass->x >= 0 && mass->x <= car.wheelbase && std::fabs(mass->y) <= halfTrackOfCar)) {
      return PlanRefusal{"The fitted ballast and the seat must lie between the axles and the wheels"};
    }
  }
  if (car.box) {
    const BallastBox& b = *car.box;
    const double halfTrack = std::min(car.track, rearTrackOf(car)) / 2;
    if (!(b.fromX <= b.toX && b.fromY <= b.toY && b.fromX >= 0 && b.toX <= car.wheelbase && b.fromY >= -halfTrack &&
          b.toY <= halfTrack)) {
      return PlanRefusal{"The ballast box must lie between the axles and the wheels"};
    }
  }
  return std::nullopt;
}

CornerSet cornerSetOf(double leftFront, double rightFront, double leftRear, double rightRear) {
  CornerSet s{leftFront, rightFront, leftRear, rightRear};
  const CornerPairs pairs = cornerPairs(leftFront, rightFront, leftRear, rightRear);
  s.total = pairs.rightSide + leftRear + leftFront;  // in the sheet's order of the corner sum
  s.front = shareOf(pairs.frontEnd, s.total);
  s.right = shareOf(pairs.rightSide, s.total);
  s.cross = shareOf(pairs.cross, s.total);
  return s;
}

bool withinTolerance(double share, double target, double tolerance) {
  return std::fabs(share - target) <= tolerance;
}

std::variant<SetupPlan, PlanRefusal> planSetup(const CornerSet& measured, const SetupTargets& targets,
                                               const CarGeometry& car, double tolerance) {
  if (auto refusal = refusalOf(measured, car)) return *refusal;
  const double total = std::max(measured.total, targets.minimumTotal.value_or(measured.total));
  SetupPlan plan;
  plan.measured = measured;
  const std::optional<CornerSet> target = targetCorners(total, targets);
  if (!target) return PlanRefusal{kTooLarge};
  plan.target = *target;
  const CornerSet& t = plan.target;
  if (t.leftFront < 0 || t.rightFront < 0 || t.leftRear < 0 || t.rightRear < 0) {
    return PlanRefusal{"These shares give a corner below 0: no car can be set to them"};
  }
  plan.change = difference(t, measured);

  Ballast& ballast = plan.ballast;
  ballast.mass = total - measured.total;
  CornerSet placed = measured;
  const CornerPairs pairs = cornerPairs(measured.leftFront, measured.rightFront, measured.leftRear, measured.rightRear);
  const double wantedFront = total * targets.front / 100 - pairs.frontEnd;  // still to put on the front
  const double wantedRight = total * targets.right / 100 - pairs.rightSide;
  if (ballast.mass > 0) {
    const Placing placing = placeMass(car, ballast.mass, wantedFront, wantedRight, {}, total);
    ballast.behindFrontAxle = car.wheelbase * (1 - placing.place.front);
    ballast.rightOfCentre = placing.place.y;
    placed = withBallast(measured, ballast.mass, car, placing.place);
    metAndClamped(ballast, placing, placed, targets, tolerance);
  } else if (car.fitted && car.fitted->mass > 0 && !(withinTolerance(measured.front, targets.front, tolerance) &&
                                                     withinTolerance(measured.right, targets.right, tolerance))) {
    // Moving the fitted mass from its place to another changes the front
    // and the right by what that place gives more than the old one.
    const PlacedMass& f = *car.fitted;
    const Place from{1 - f.x / car.wheelbase, f.y};
    const Placing placing = placeMass(car, f.mass, wantedFront, wantedRight, from, total);
    placed = withBallast(withBallast(measured, -f.mass, car, from), f.mass, car, placing.place);
    plan.move = FittedMove{f.mass, f.x, f.y, car.wheelbase * (1 - placing.place.front), placing.place.y};
    metAndClamped(ballast, placing, placed, targets, tolerance);
  } else {
    ballast.frontMet = withinTolerance(measured.front, targets.front, tolerance);
    ballast.rightMet = withinTolerance(measured.right, targets.right, tolerance);
  }
  ballast.frontReached = placed.front;
  ballast.rightReached = placed.right;
  plan.withBallast = placed;

  // A transfer d onto the cross diagonal changes the cross weight by 2d and
  // leaves the total, both ends and both sides as they are.
  const double crossWeight = cornerPairs(placed.leftFront, placed.rightFront, placed.leftRear, placed.rightRear).cross;
  plan.wedge.diagonal = (total * targets.cross / 100 - crossWeight) / 2;
  if (car.weightPerTurn) plan.wedge.turns = plan.wedge.diagonal / *car.weightPerTurn;
  const double d = plan.wedge.diagonal;
  plan.reached = cornerSetOf(placed.leftFront - d, placed.rightFront + d, placed.leftRear + d, placed.rightRear - d);
  plan.race = raceShares(plan.reached, car);
  return plan;
}

}  // namespace balanzo
