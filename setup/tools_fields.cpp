/*
 * Keeps the setup tools' values in one table and turns a set of them into the targets and the car
 * in the sheet's units. Each row carries a field's limits and its accessors into ToolsSettings, so
 * rangeRefusal, setField and fieldValue work on a field without knowing which one it is. setField
 * does not check the limits, so a value has to pass rangeRefusal before it is set. planValuesFor
 * walks the table to convert the weights, then builds the box, the fitted ballast and the what-ifs
 * out of the loose numbers.
 */
#include "setup/tools_fields.h"

#include <cmath>
#include <limits>

#include "numbers/number_text.h"
#include "setup/decimal_text.h"

namespace balanzo {

namespace {

// One null that fits all three accessor types. A row has either `plain` or `optional_`, not both
// and not neither: setField and fieldValue test only `optional_` and otherwise call `plain`
// unchecked.
constexpr auto kNone = nullptr;
// No car, and no kart in any unit, weighs more or is longer.
constexpr double kHeaviest = 1e6;
// Negated, it is also the lower limit of the places measured sideways from the centreline, which
// may be below 0.
constexpr double kLongest = 1e5;
// A turn that moves less than this is no bolt a car has: below it the turns
// would be too many to show or to count. No minimum total is lighter.
constexpr double kLightestTurn = 0.001;

}  // namespace

// The order counts: the first kScreenFields rows are the ones on the tools screen, and the file is
// written in table order. The size has to match the rows, since an array with too few is filled up
// with null accessors that fieldValue would call. Each weight row has a `units` accessor and
// zeroIsNone set; the places have zeroIsNone off, because 0 there is a real place (on the axle or
// the centreline).
const std::array<ToolsField, 25> kToolsFields = {{
    {"minimum total", "--total", "MINIMUM TOTAL", "  MINIMUM TOTAL WEIGHT",
     "the minimum total (default: the measured total)", FieldUnit::weight, true, true, false, kLightestTurn, kHeaviest, kNone,
     [](ToolsSettings& s) { return &s.targets.minimumTotal; }, [](ToolsSettings& s) { return &s.minimumTotalUnits; }},
    {"front", "--front", "FRONT TARGET", "  FRONT TARGET PERCENTAGE", "the wanted front share", FieldUnit::percent,
     false, false, true, 0, 100, [](ToolsSettings& s) { return &s.targets.front; }, kNone, kNone},
    {"right", "--right", "RIGHT TARGET", "  RIGHT TARGET PERCENTAGE", "the wanted right share", FieldUnit::percent,
     false, false, true, 0, 100, [](ToolsSettings& s) { return &s.targets.right; }, kNone, kNone},
    {"cross", "--cross", "CROSS TARGET", "  CROSS TARGET PERCENTAGE (RF+LR)",
     "the wanted cross share (right front + left rear)", FieldUnit::percent, false, false, true, 0, 100,
     [](ToolsSettings& s) { return &s.targets.cross; }, kNone, kNone},
    {"wheelbase", "--wheelbase", "WHEELBASE", "  WHEELBASE (FRONT TO REAR AXLE)", "front axle to rear axle",
     FieldUnit::length, false, false, true, 0, kLongest, [](ToolsSettings& s) { return &s.car.wheelbase; }, kNone, kNone},
    {"track", "--track", "TRACK WIDTH", "  TRACK WIDTH (WHEEL CENTRE TO CENTRE)",
     "between the wheels' centres, in the same unit", FieldUnit::length, false, false, true, 0, kLongest,
     [](ToolsSettings& s) { return &s.car.track; }, kNone, kNone},
    {"weight per turn", "--per-turn", "WEIGHT PER TURN", "  ONE CORNER'S CHANGE PER TURN OF ONE BOLT",
     "one corner's change for one turn of one jack bolt", FieldUnit::weight, true, true, false, kLightestTurn, kHeaviest,
     kNone, [](ToolsSettings& s) { return &s.car.weightPerTurn; },
     [](ToolsSettings& s) { return &s.weightPerTurnUnits; }},
    {"tolerance", "--tolerance", "TOLERANCE", "  TOLERANCE PERCENTAGE",
     "how near a share counts as met (default 0.5)", FieldUnit::percent, false, false, false, 0, 100,
     [](ToolsSettings& s) { return &s.tolerance; }, kNone, kNone},
    {"rear track", "--rear-track", "REAR TRACK", "  REAR TRACK (WHEEL CENTRE TO CENTRE)",
     "the rear track, where it differs from the front", FieldUnit::length, true, true, false, kLightestTurn,
     kLongest, kNone, [](ToolsSettings& s) { return &s.car.rearTrack; }, kNone},
    {"box from x", "--box-from-x", "BOX FROM X", "  BALLAST BOX FROM X", "the ballast box: its front edge",
     FieldUnit::length, true, false, false, 0, kLongest, kNone, [](ToolsSettings& s) { return &s.boxFromX; }, kNone},
    {"box to x", "--box-to-x", "BOX TO X", "  BALLAST BOX TO X", "  its rear edge, behind the front axle",
     FieldUnit::length, true, false, false, 0, kLongest, kNone, [](ToolsSettings& s) { return &s.boxToX; }, kNone},
    {"box from y", "--box-from-y", "BOX FROM Y", "  BALLAST BOX FROM Y", "  its left edge (left of centre: below 0)",
     FieldUnit::length, true, false, false, -kLongest, kLongest, kNone,
     [](ToolsSettings& s) { return &s.boxFromY; }, kNone},
    {"box to y", "--box-to-y", "BOX TO Y", "  BALLAST BOX TO Y", "  its right edge, right of the centreline",
     FieldUnit::length, true, false, false, -kLongest, kLongest, kNone,
     [](ToolsSettings& s) { return &s.boxToY; }, kNone},
    {"fitted ballast", "--fitted", "FITTED BALLAST", "  BALLAST FITTED", "ballast already in the car, to move",
     FieldUnit::weight, true, true, false, kLightestTurn, kHeaviest, kNone,
     [](ToolsSettings& s) { return &s.fittedMass; }, [](ToolsSettings& s) { return &s.fittedUnits; }},
    {"fitted x", "--fitted-x", "FITTED X", "  FITTED BALLAST X", "  its place behind the front axle",
     FieldUnit::length, true, false, false, 0, kLongest, kNone, [](ToolsSettings& s) { return &s.fittedX; }, kNone},
    {"fitted y", "--fitted-y", "FITTED Y", "  FITTED BALLAST Y", "  its place right of the centreline",
     FieldUnit::length, true, false, false, -kLongest, kLongest, kNone,
     [](ToolsSettings& s) { return &s.fittedY; }, kNone},
    {"fuel per volume", "--fuel-weight", "FUEL WEIGHT", "  FUEL WEIGHT PER LITRE OR GALLON",
     "what-if: fuel's weight per litre or gallon", FieldUnit::weight, true, true, false, kLightestTurn, kHeaviest,
     kNone, [](ToolsSettings& s) { return &s.fuelPerVolume; }, [](ToolsSettings& s) { return &s.fuelUnits; }},
    {"tank x", "--tank-x", "TANK X", "  FUEL TANK X", "  the tank's place behind the front axle",
     FieldUnit::length, true, false, false, 0, kLongest, kNone, [](ToolsSettings& s) { return &s.tankX; }, kNone},
    {"tank y", "--tank-y", "TANK Y", "  FUEL TANK Y", "  the tank's place right of the centreline",
     FieldUnit::length, true, false, false, -kLongest, kLongest, kNone, [](ToolsSettings& s) { return &s.tankY; },
     kNone},
    {"fuel weighed", "--fuel-weighed", "FUEL WEIGHED", "  FUEL IN THE TANK WHEN WEIGHED",
     "  in the tank when weighed (default 0)", FieldUnit::volume, true, false, false, 0, kHeaviest, kNone,
     [](ToolsSettings& s) { return &s.fuelWeighed; }, kNone},
    {"fuel full", "--fuel-full", "FUEL FULL", "  FUEL AT THE START", "  in the tank at the start",
     FieldUnit::volume, true, false, false, 0, kHeaviest, kNone, [](ToolsSettings& s) { return &s.fuelFull; }, kNone},
    {"fuel empty", "--fuel-empty", "FUEL LEFT", "  FUEL LEFT AT THE END", "  left at the end (default 0)",
     FieldUnit::volume, true, false, false, 0, kHeaviest, kNone, [](ToolsSettings& s) { return &s.fuelEmpty; },
     kNone},
    {"driver", "--driver", "DRIVER", "  DRIVER'S WEIGHT", "what-if: the driver (weighed without)",
     FieldUnit::weight, true, true, false, kLightestTurn, kHeaviest, kNone,
     [](ToolsSettings& s) { return &s.driverMass; }, [](ToolsSettings& s) { return &s.driverUnits; }},
    {"seat x", "--seat-x", "SEAT X", "  SEAT X", "  the seat's place behind the front axle", FieldUnit::length, true,
     false, false, 0, kLongest, kNone, [](ToolsSettings& s) { return &s.seatX; }, kNone},
    {"seat y", "--seat-y", "SEAT Y", "  SEAT Y", "  the seat's place right of the centreline", FieldUnit::length,
     true, false, false, -kLongest, kLongest, kNone, [](ToolsSettings& s) { return &s.seatY; }, kNone},
}};

// These words are also what the tools' file holds after a weight, and reading matches them
// exactly, so a changed word would no longer be recognised in files already written.
std::string_view unitsName(WeightUnits units) {
  switch (units) {
    case WeightUnits::lbs: return "lbs";
    case WeightUnits::kg: return "kg";
    case WeightUnits::none: break;
  }
  return "";
}

WeightUnits unitsOfSheet(std::int16_t units) {
  if (units == -1) return WeightUnits::lbs;
  if (units == 1) return WeightUnits::kg;
  return WeightUnits::none;
}

double convertWeight(double value, WeightUnits from, WeightUnits to) {
  // Past this line both units are known and differ, so looking at `from` alone settles the
  // direction: 1200 lbs becomes 1200 * 0.45359237 = 544.310844 kg, and kg is divided by the same
  // factor.
  if (from == to || from == WeightUnits::none || to == WeightUnits::none) return value;
  return from == WeightUnits::lbs ? value * kKilogramsPerPound : value / kKilogramsPerPound;
}

std::string valueWords(double value) {
  // ".5" and "-.5" in words are "0.5" and "-0.5".
  const std::string text = numberToText(static_cast<float>(value));
  if (text.starts_with('.')) return std::string(1, '0').append(text);
  // `text` is a std::string, so the 1 is the position to start from, not a count: "-.5" gives "-0"
  // and then ".5".
  if (text.starts_with("-.")) return std::string("-0").append(text, 1);
  return text;
}

std::optional<std::string> rangeRefusal(const ToolsField& field, double value) {
  // Has to come before the limits: the fields where 0 means none start at 0.001, so their 0 would
  // be refused below.
  if (field.zeroIsNone && value == 0) return std::nullopt;
  if (value < field.least || value > field.most) {
    return std::string(field.label) + " must be from " + valueWords(field.least) + " to " + valueWords(field.most) +
           (field.zeroIsNone ? " (0: none)" : "");
  }
  // Nearer 0 than the smallest normal float, a value loses digits each time
  // it is written and read (1E-38 comes back as 9.999999E-39): no length or
  // share of a car is that small.
  if (value != 0 && std::fabs(value) < std::numeric_limits<float>::min()) {
    // Matters for the fields whose range takes in 0; where the least is 0.001 so small a value was
    // refused above.
    return std::string(field.label) + " must be 0 or further from it";
  }
  return std::nullopt;
}

// For an optional field with zeroIsNone, 0 clears the value; for an optional field without it,
// such as a box edge, 0 is stored as a number. `units` is ignored for a field that has no units
// accessor.
void setField(const ToolsField& field, ToolsSettings& settings, double value, WeightUnits units) {
  const bool none = field.optional_ != nullptr && field.zeroIsNone && value == 0;
  if (field.optional_ != nullptr) {
    *field.optional_(settings) = none ? std::nullopt : std::optional<double>(value);
  } else {
    *field.plain(settings) = value;
  }
  // A weight that is none has no units either.
  if (field.units != nullptr) *field.units(settings) = none ? WeightUnits::none : units;
}

// Takes the settings as non-const only because the accessors hand out pointers that can be written
// through; nothing is changed here. A caller with const settings works on a copy, as planValuesFor
// does.
std::optional<double> fieldValue(const ToolsField& field, ToolsSettings& settings) {
  if (field.optional_ != nullptr) return *field.optional_(settings);
  return *field.plain(settings);
}

// Only weights are converted. Lengths, percentages and fuel volumes pass through as given. When
// `refusal` is set, the targets and the car are still the unconverted ones and the box, ballast
// and what-ifs have not been built, so look at it before using the rest.
PlanValues planValuesFor(const ToolsSettings& settings, WeightUnits sheetUnits) {
  ToolsSettings copy = settings;
  PlanValues values{copy.targets, copy.car, copy.tolerance, {}, {}};
  // Conversions are written here while `copy` keeps the numbers and units as given, which the loop
  // reads and the words in `values.converted` quote.
  ToolsSettings converted = copy;
  for (const ToolsField& field : kToolsFields) {
    if (field.units == nullptr) continue;
    const std::optional<double> value = fieldValue(field, copy);
    const WeightUnits units = *field.units(copy);
    // Nothing to convert: no value, already in the sheet's units, or a weight without units, which
    // is taken as the sheet's.
    if (!value || units == sheetUnits || units == WeightUnits::none) continue;
    // A weight with known units cannot be compared with a sheet that has none. The first such
    // field in table order is named and the rest are not looked at.
    if (sheetUnits == WeightUnits::none) {
      values.refusal = "The " + std::string(field.fileName) + " is in " + std::string(unitsName(units)) +
                       ", the sheet has no units: set them with U";
      return values;
    }
    const double inSheet = convertWeight(*value, units, sheetUnits);
    setField(field, converted, inSheet, sheetUnits);
    // Builds a list such as "minimum total 1200 lbs = 544.31", with a comma between entries. Only
    // the words are rounded to two decimals; the value set above keeps its full precision.
    values.converted.append(values.converted.empty() ? "" : ", ").append(field.fileName).append(" ");
    values.converted.append(valueWords(*value)).append(" ").append(unitsName(units)).append(" = ");
    values.converted.append(*shortFixedText(inSheet, 2));
  }
  // Taken over once the loop has finished, so all converted weights arrive together. The box,
  // ballast and what-ifs have to be filled in after this, as the assignment to `values.car` would
  // overwrite them.
  values.targets = converted.targets;
  values.car = converted.car;
  // Asks whether each edge was given, not whether it is nonzero, so an edge at 0 counts. With one
  // edge missing, the car's box stays as it came in the settings.
  if (copy.boxFromX && copy.boxToX && copy.boxFromY && copy.boxToY) {
    values.car.box = BallastBox{*copy.boxFromX, *copy.boxToX, *copy.boxFromY, *copy.boxToY};
  }
  // The mass decides whether there is fitted ballast at all: a place without a mass is dropped,
  // and a mass without a place sits at 0, 0, on the front axle and the centreline. The mass comes
  // from `converted`, the lengths from `copy`, where they are the same.
  if (converted.fittedMass) {
    values.car.fitted = PlacedMass{*converted.fittedMass, copy.fittedX.value_or(0), copy.fittedY.value_or(0)};
  }
  WhatIfs& w = values.car.whatIfs;
  // Replaces the what-ifs whole, so the order has to follow the members of WhatIfs. Tank places
  // and fuel amounts that were not given stay none here instead of becoming 0; the driver starts
  // out empty.
  w = {converted.fuelPerVolume, copy.tankX, copy.tankY, copy.fuelWeighed, copy.fuelFull, copy.fuelEmpty, {}};
  // As for the fitted ballast, a seat's place counts only with a driver's weight, and a missing
  // coordinate becomes 0.
  if (converted.driverMass) {
    w.driver = PlacedMass{*converted.driverMass, copy.seatX.value_or(0), copy.seatY.value_or(0)};
  }
  return values;
}

}  // namespace balanzo
