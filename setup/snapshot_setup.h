// What a snapshot of the setups log holds besides the sheet: the car it was
// of, the targets, the plan the tools showed (ballast to add, fitted
// ballast to move, the wedge), and the ride heights and tyre pressures the
// racer typed for each corner. Its values in one table, the order of their
// columns in the log; their units with them: weights in the row's units,
// lengths (the plan's places, the heights) in its length unit, pressures in
// its pressure unit.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "setup/setup_plan.h"
#include "setup/tools_fields.h"

namespace balanzo {

enum class SetupKind { weight, share, length, turns, pressure };

// The snapshot's numbers, in their columns' order.
enum SetupValue : std::size_t {
  minimumTotal, frontTarget, rightTarget, crossTarget,
  ballastAdded, ballastX, ballastY,
  movedMass, movedFromX, movedFromY, movedToX, movedToY,
  wedgeOntoCross, turnsOntoCross,
  heightLF, heightRF, heightLR, heightRR,
  pressureLF, pressureRF, pressureLR, pressureRR,
  kSetupValues
};

struct SetupColumn {
  std::string_view name;   // in the log's header
  std::string_view label;  // on the comparison screen
  SetupKind kind;
};
extern const std::array<SetupColumn, kSetupValues> kSetupColumns;

// The words a tyre pressure's unit may be.
inline constexpr std::array<std::string_view, 3> kPressureUnits = {"psi", "bar", "kPa"};

struct SnapshotSetup {
  std::string car;           // its name; empty for a car not named
  std::string lengthUnit;    // one of kLengthUnits, or empty
  std::string pressureUnit;  // one of kPressureUnits, or empty
  std::array<std::optional<float>, kSetupValues> values{};
  bool operator==(const SnapshotSetup&) const = default;
};

// The header's names of the columns, each after a comma: car, length unit,
// pressure unit, then the values in order.
std::string setupColumnNames();

// The car, the targets and the plan as the tools show them for
// `measured` (weights in the sheet's units); nothing of the plan where
// there is none.
SnapshotSetup setupOfPlan(const std::string& car, const ToolsSettings& settings, WeightUnits sheetUnits,
                          const CornerSet& measured);

// Four numbers typed for LF, RF, LR and RR, separated by blanks or commas,
// none below 0, optionally followed by a unit's word out of `units` (in
// any case): the numbers and the word as `units` spells it (empty when
// none was typed); or why the text is refused.
struct CornerLine {
  std::array<float, 4> values{};
  std::string unit;
};
std::variant<CornerLine, std::string> cornerLine(std::string_view text, std::span<const std::string_view> units);

// `value` in the unit `from` as a value in `to`: as it is for the same unit
// (empty for both too), converted between two known units (1 in = 25.4
// mm, 1 psi = 6.894757 kPa, 1 bar = 100 kPa); none where only one has a
// unit or either is not known.
std::optional<double> lengthIn(double value, std::string_view from, std::string_view to);
std::optional<double> pressureIn(double value, std::string_view from, std::string_view to);

}  // namespace balanzo
