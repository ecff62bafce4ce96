// The setup plan as one JSON object, for scripts (balanzo plan).
#pragma once

#include <cstdint>
#include <string>

#include "setup/setup_plan.h"

namespace balanzo {

// A number rounded half away from zero to two decimals, in its shortest
// JSON form ("306", "25.5", "-0.25"; never "-0"): the rounding of its 15
// significant decimal digits, so 1.005 gives 1.01 as 0.005 gives 0.01.
// From 1e15 on, 17 significant digits in scientific form; null when not
// finite.
std::string hundredthsText(double value);

// {"units":..,"measured":{..},"target":{..},"change":{..},"ballast":{..},
//  "wedge":{..}} on one line: "units" "lbs", "kg" or null after the sheet's
// units; each corner set with LF, RF, LR, RR, total, front, right, cross;
// ballast mass, x (behind the front axle), y (right of the centreline),
// both null without ballast, front and right (the shares reached with it),
// frontMet and rightMet (within the tolerance), clamped (the place held to
// the car's or the box's edge) and reachable (both met); wedge diagonal
// (onto RF and LR) and turns, null without a weight per turn; move (the
// fitted ballast moved where none is added: mass, fromX, fromY, toX, toY)
// and race (the corner sets at the start and the end of the race, with
// fuel and driver), each null without.
std::string planJson(const SetupPlan& plan, std::int16_t units);

}  // namespace balanzo
