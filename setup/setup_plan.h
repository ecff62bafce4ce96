// The setup plan: from the four measured corner weights to what to change on
// the car to meet a minimum weight and the wanted front, right and cross
// shares. Ballast brings the total to the minimum and, placed by the lever
// rule, the front and right shares to their targets; a wedge (a diagonal
// transfer) then brings the cross share to its target. Pure arithmetic in
// double; nothing here draws or reads a file.
#pragma once

#include <optional>
#include <string>
#include <variant>

namespace balanzo {

// Four corner weights with their total and the front, right and cross
// shares (cross: right front + left rear) in percent.
struct CornerSet {
  double leftFront = 0, rightFront = 0, leftRear = 0, rightRear = 0;
  double total = 0;
  double front = 0, right = 0, cross = 0;
};

// The corners as they are, with their total and shares (the shares 0 when
// the total is not positive).
CornerSet cornerSetOf(double leftFront, double rightFront, double leftRear, double rightRear);

// What the racer wants and the car it is for. Lengths in any one unit.
struct SetupTargets {
  std::optional<double> minimumTotal;  // none: the measured total
  double front = 50, right = 50, cross = 50;
  bool operator==(const SetupTargets&) const = default;
};

// Where ballast may go: x behind the front axle from-to, y right of the
// centreline from-to (left when negative); between the frame rails, not
// the whole wheelbase by track.
struct BallastBox {
  double fromX = 0, toX = 0, fromY = 0, toY = 0;
  bool operator==(const BallastBox&) const = default;
};

// A mass at a place on the car: x behind the front axle, y right of the
// centreline.
struct PlacedMass {
  double mass = 0, x = 0, y = 0;
  bool operator==(const PlacedMass&) const = default;
};

// The race's what-ifs: fuel (its weight per litre or gallon, the tank's
// place, the volume in the tank when weighed, full at the start and left at
// the end) and the driver at the seat's place (not in the car when it was
// weighed).
struct WhatIfs {
  std::optional<double> fuelPerVolume, tankX, tankY, fuelWeighed, fuelFull, fuelEmpty;
  std::optional<PlacedMass> driver;
  bool operator==(const WhatIfs&) const = default;
};

struct CarGeometry {
  double wheelbase = 0;               // front axle to rear axle
  double track = 0;                   // between the front wheels' centres
  std::optional<double> weightPerTurn;  // one corner's change for one turn of one jack bolt
  std::optional<double> rearTrack;    // between the rear wheels' centres, where it differs
  std::optional<BallastBox> box;      // none: anywhere between the wheels
  // Ballast already in the car, its pieces as one mass at their centre.
  std::optional<PlacedMass> fitted;
  WhatIfs whatIfs;
  bool operator==(const CarGeometry&) const = default;
};

struct Ballast {
  double mass = 0;
  // Where it goes: behind the front axle and right of the centreline (left
  // when negative); none without ballast.
  std::optional<double> behindFrontAxle, rightOfCentre;
  // Whether the front and the right share meet their targets: with
  // ballast, at its place (a share missed by less than 0.005, or by no
  // more than the tolerance, counts as met); without, as they are, within
  // the tolerance.
  bool frontMet = true, rightMet = true;
  // Whether the place was clamped to the edge of the car or of the box.
  bool clamped = false;
  bool reachable() const { return frontMet && rightMet; }
  // The front and right shares the car has after the ballast.
  double frontReached = 0, rightReached = 0;
};

struct Wedge {
  // Moved onto the right front and left rear, off the left front and right
  // rear; negative: the other way.
  double diagonal = 0;
  std::optional<double> turns;  // diagonal / weight per turn, with it
};

// Where nothing is added (the car weighs its minimum or more), the ballast
// already fitted moved as one to meet the front and right targets (or as
// near as the car or the box lets it): all of its mass, from its place to
// the new one.
struct FittedMove {
  double mass = 0;
  double fromX = 0, fromY = 0, toX = 0, toY = 0;
};

// The shares the planned car has at the start of the race (full tank,
// driver in) and at its end (the fuel burnt down to what is left).
struct RaceShares {
  CornerSet start, end;
};

struct SetupPlan {
  // The target, and what the car's corners are with the ballast by the
  // lever rule, and then with the wedge too (the target where it is in
  // reach).
  CornerSet measured, target, change, withBallast, reached;
  Ballast ballast;
  std::optional<FittedMove> move;
  Wedge wedge;
  std::optional<RaceShares> race;  // with fuel or a driver given
};

// Input the plan refuses, with the message that says why.
struct PlanRefusal {
  std::string message;
};

// Shares within `tolerance` percentage points of their targets count as met.
inline constexpr double kDefaultTolerance = 0.5;

// Why a car cannot be planned for: a wheelbase, track, rear track or weight
// per turn not above 0, or a ballast box not on the car; none when it can.
std::optional<PlanRefusal> carRefusal(const CarGeometry& car);

// The plan, or why there is none: the car's refusal, a measured total not
// above 0, or targets whose corners would not all be positive or zero, or
// would be too large to hold as a weight.
std::variant<SetupPlan, PlanRefusal> planSetup(const CornerSet& measured, const SetupTargets& targets,
                                               const CarGeometry& car, double tolerance = kDefaultTolerance);

// Whether a share is within the tolerance of its target.
bool withinTolerance(double share, double target, double tolerance);

}  // namespace balanzo
