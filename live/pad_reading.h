// One reading of one pad, as the formats read it from a line: the corner,
// the weight, the unit the line named (if any) and what the pad said of it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "sheet/weight_sheet.h"

namespace balanzo {

// The four corners in the order the program's own line and JSON name them.
enum class Corner : std::uint8_t { LF, RF, LR, RR };
inline constexpr std::array<Corner, 4> kCorners = {Corner::LF, Corner::RF, Corner::LR, Corner::RR};
inline constexpr std::size_t cornerIndex(Corner corner) { return static_cast<std::size_t>(corner); }

// "LF", "RF", "LR", "RR".
std::string_view cornerName(Corner corner);
// A corner from its name in any case, FL, FR and RL as aliases.
std::optional<Corner> cornerFromName(std::string_view name);

enum class WeightUnit : std::uint8_t { Kg, Lb };
// Exactly, by definition of the pound.
inline constexpr double kKgPerLb = 0.45359237;

// "kg" or "lb".
std::string_view unitName(WeightUnit unit);
// kg, kgs, lb, lbs in any case.
std::optional<WeightUnit> unitFromName(std::string_view name);
double convertWeight(double weight, WeightUnit from, WeightUnit to);
// The sheet's unit: lb for English, kg for Metric, nothing while unset.
std::optional<WeightUnit> unitOfSheet(const WeightSheet& sheet);

// What the pad said of a reading: stable or moving when it said so, unknown
// when the line has no flag; overload when it said so; invalid for a
// reading that is not a weight (not a number, infinite).
enum class PadState : std::uint8_t { Stable, Moving, Unknown, Overload, Invalid };

struct PadReading {
  Corner corner = Corner::LF;
  double weight = 0;
  std::optional<WeightUnit> unit;  // as the line named it, else the default unit
  PadState state = PadState::Unknown;

  bool operator==(const PadReading&) const = default;
};

}  // namespace balanzo
