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

// The fraction of the ballast on the front (or the right) that brings the
// end (or side) from `measured` to `wanted` at `total`; clamped to 0..1, the
// car's length (or width), and out of reach where that misses the share.
struct Fraction {
  double value;
  bool outOfReach;
};

Fraction fractionFor(double wanted, double measured, double mass, double total) {
  const double exact = (wanted - measured) / mass;
  const double value = std::clamp(exact, 0.0, 1.0);
  return {value, shareOf(std::fabs(exact - value) * mass, total) > kShareMargin};
}

// Ballast `mass` with `front` of it on the front axle and `right` of it on
// the right, by the lever rule: each corner the product of its two shares.
CornerSet withBallast(const CornerSet& m, double mass, double front, double right) {
  return cornerSetOf(m.leftFront + mass * front * (1 - right), m.rightFront + mass * front * right,
                     m.leftRear + mass * (1 - front) * (1 - right), m.rightRear + mass * (1 - front) * right);
}

}  // namespace

std::optional<PlanRefusal> carRefusal(const CarGeometry& car) {
  if (!(car.wheelbase > 0)) return PlanRefusal{"The wheelbase must be more than 0"};
  if (!(car.track > 0)) return PlanRefusal{"The track width must be more than 0"};
  if (car.weightPerTurn && !(*car.weightPerTurn > 0)) return PlanRefusal{"The weight per turn must be more than 0"};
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
  if (ballast.mass > 0) {
    const CornerPairs pairs = cornerPairs(measured.leftFront, measured.rightFront, measured.leftRear,
                                          measured.rightRear);
    const Fraction front = fractionFor(total * targets.front / 100, pairs.frontEnd, ballast.mass, total);
    const Fraction right = fractionFor(total * targets.right / 100, pairs.rightSide, ballast.mass, total);
    ballast.behindFrontAxle = car.wheelbase * (1 - front.value);
    ballast.rightOfCentre = car.track * (right.value - 0.5);
    ballast.reachable = !front.outOfReach && !right.outOfReach;
    placed = withBallast(measured, ballast.mass, front.value, right.value);
  } else {
    ballast.reachable = withinTolerance(measured.front, targets.front, tolerance) &&
                        withinTolerance(measured.right, targets.right, tolerance);
  }
  ballast.frontReached = placed.front;
  ballast.rightReached = placed.right;

  // A transfer d onto the cross diagonal changes the cross weight by 2d and
  // leaves the total, both ends and both sides as they are.
  const double crossWeight = cornerPairs(placed.leftFront, placed.rightFront, placed.leftRear, placed.rightRear).cross;
  plan.wedge.diagonal = (total * targets.cross / 100 - crossWeight) / 2;
  if (car.weightPerTurn) plan.wedge.turns = plan.wedge.diagonal / *car.weightPerTurn;
  return plan;
}

}  // namespace balanzo
