// The setup sheet to print (balanzo plan --text): one page of plain text,
// 79 columns at most, with the car, the measured and target figures (those
// circle-track racers set among them: left side, rear, bite and the cross
// in weight as well as in percent, each with a mark for its tolerance), the
// ballast and wedge in the order they are done, the race's what-ifs, and a
// note.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "setup/setup_plan.h"
#include "setup/tools_fields.h"

namespace balanzo {

inline constexpr std::size_t kSheetWidth = 79;

// `values` are those the plan was made from (car, targets, tolerance),
// `units` the sheet's, `lengthUnit` the car's ("in", or empty).
std::string setupSheetText(const SetupPlan& plan, const PlanValues& values, std::int16_t units,
                           std::string_view lengthUnit, std::string_view note);

// The circle-track figures of a corner set: left side and rear in percent,
// bite (LR - RR) and the cross weight (RF + LR), both in weight.
struct TrackFigures {
  double left = 0, rear = 0, bite = 0, crossWeight = 0;
};
TrackFigures trackFigures(const CornerSet& corners);

}  // namespace balanzo
