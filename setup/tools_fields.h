// The setup tools' values (targets, car, tolerance) and the one table that
// describes them: the name each has in balanzo-tools.ini, its option of
// balanzo plan, its label and question on the tools screen, its unit, the
// range the tools can use, and whether it may be left out. The file, the
// screen, the command line and its help all read the table.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "setup/setup_plan.h"

namespace balanzo {

// The units a weight of the tools was given in; none for a value from a
// file written before they were kept (taken as the sheet's).
enum class WeightUnits : std::uint8_t { none, lbs, kg };

inline constexpr double kKilogramsPerPound = 0.45359237;

// "lbs", "kg" or "".
std::string_view unitsName(WeightUnits units);
// The units of a sheet's `units` value (-1 lbs, 1 kg, anything else none).
WeightUnits unitsOfSheet(std::int16_t units);
// `value` in `from` as a weight in `to` (as it is where either is none).
double convertWeight(double value, WeightUnits from, WeightUnits to);

struct ToolsSettings {
  SetupTargets targets;
  CarGeometry car;
  double tolerance = kDefaultTolerance;
  WeightUnits minimumTotalUnits = WeightUnits::none;
  WeightUnits weightPerTurnUnits = WeightUnits::none;
  std::string lengthUnit;  // one of kLengthUnits, or empty
  // The ballast box's edges (car.box is made of them where all four are
  // given): x behind the front axle, y right of the centreline.
  std::optional<double> boxFromX, boxToX, boxFromY, boxToY;
  // The ballast already fitted (its pieces as one mass at their centre),
  // and the race's fuel and driver (car.fitted and car.whatIfs are made of
  // them).
  std::optional<double> fittedMass, fittedX, fittedY;
  std::optional<double> fuelPerVolume, tankX, tankY, fuelWeighed, fuelFull, fuelEmpty;
  std::optional<double> driverMass, seatX, seatY;
  WeightUnits fittedUnits = WeightUnits::none, fuelUnits = WeightUnits::none, driverUnits = WeightUnits::none;
  bool operator==(const ToolsSettings&) const = default;
};

// The words a length unit may be.
inline constexpr std::array<std::string_view, 4> kLengthUnits = {"in", "cm", "mm", "m"};

enum class FieldUnit { weight, percent, length, volume, none };

// One value of the tools. `plain` reaches a value that is always there,
// `optional` one that may be none (0 typed, an empty value in the file, an
// option left out); `units` the units of a weight.
struct ToolsField {
  std::string_view fileName;  // in balanzo-tools.ini
  std::string_view option;    // of balanzo plan
  std::string_view label;     // in the tools' menu
  std::string_view prompt;    // the question, before its unit
  std::string_view help;      // the option's line in --help
  FieldUnit unit;
  bool optional;
  bool zeroIsNone;            // an optional value typed as 0 is none
  bool neededByPlan;          // balanzo plan refuses to go without it
  double least, most;         // what the tools can use
  double* (*plain)(ToolsSettings&);
  std::optional<double>* (*optional_)(ToolsSettings&);
  WeightUnits* (*units)(ToolsSettings&);
};

// The first eight are on the tools screen (keys 1 to 8); the rest are kept
// in the file and taken by balanzo plan.
inline constexpr std::size_t kScreenFields = 8;
extern const std::array<ToolsField, 25> kToolsFields;

// Why `value` cannot be used for `field` ("WEIGHT PER TURN must be from
// 0.001 to 100000"), or none.
std::optional<std::string> rangeRefusal(const ToolsField& field, double value);

// Sets the field to `value` in `units` (a weight's), none for an optional
// field where `value` is 0.
void setField(const ToolsField& field, ToolsSettings& settings, double value, WeightUnits units);

// The field's value, none where an optional one is not given.
std::optional<double> fieldValue(const ToolsField& field, ToolsSettings& settings);

// The value as the menu and the file show it in the program's number form,
// with a leading 0 before a point ("0.5", "1200").
std::string valueWords(double value);

// The targets and the car in the sheet's units: each weight converted from
// the units it was given in, with a line saying so ("minimum total 1200 lbs
// = 544.31", in the sheet's units); or why there is none (a weight in units
// where the sheet has none).
struct PlanValues {
  SetupTargets targets;
  CarGeometry car;
  double tolerance = kDefaultTolerance;
  std::string converted;  // empty when nothing was converted
  std::optional<std::string> refusal;
};
PlanValues planValuesFor(const ToolsSettings& settings, WeightUnits sheetUnits);

}  // namespace balanzo
