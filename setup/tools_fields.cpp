#include "setup/tools_fields.h"

#include <cmath>

#include "numbers/number_text.h"
#include "setup/decimal_text.h"

namespace balanzo {

namespace {

constexpr auto kNone = nullptr;
// No car, and no kart in any unit, weighs more or is longer.
constexpr double kHeaviest = 1e6;
constexpr double kLongest = 1e5;
// A turn that moves less than this is no bolt a car has: below it the turns
// would be too many to show or to count. No minimum total is lighter.
constexpr double kLightestTurn = 0.001;

}  // namespace

const std::array<ToolsField, 13> kToolsFields = {{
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
}};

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
  if (from == to || from == WeightUnits::none || to == WeightUnits::none) return value;
  return from == WeightUnits::lbs ? value * kKilogramsPerPound : value / kKilogramsPerPound;
}

std::string valueWords(double value) {
  std::string text = numberToText(static_cast<float>(value));
  if (text.starts_with('.')) text.insert(0, "0");
  if (text.starts_with("-.")) text.insert(1, "0");
  return text;
}

std::optional<std::string> rangeRefusal(const ToolsField& field, double value) {
  if ((field.zeroIsNone && value == 0) || (value >= field.least && value <= field.most)) return std::nullopt;
  return std::string(field.label) + " must be from " + valueWords(field.least) + " to " + valueWords(field.most) +
         (field.zeroIsNone ? " (0: none)" : "");
}

void setField(const ToolsField& field, ToolsSettings& settings, double value, WeightUnits units) {
  if (field.optional_ != nullptr) {
    *field.optional_(settings) = field.zeroIsNone && value == 0 ? std::nullopt : std::optional<double>(value);
  } else {
    *field.plain(settings) = value;
  }
  if (field.units != nullptr) *field.units(settings) = units;
}

std::optional<double> fieldValue(const ToolsField& field, ToolsSettings& settings) {
  if (field.optional_ != nullptr) return *field.optional_(settings);
  return *field.plain(settings);
}

PlanValues planValuesFor(const ToolsSettings& settings, WeightUnits sheetUnits) {
  ToolsSettings copy = settings;
  PlanValues values{copy.targets, copy.car, copy.tolerance, {}, {}};
  ToolsSettings converted = copy;
  for (const ToolsField& field : kToolsFields) {
    if (field.units == nullptr) continue;
    const std::optional<double> value = fieldValue(field, copy);
    const WeightUnits units = *field.units(copy);
    if (!value || units == sheetUnits || units == WeightUnits::none) continue;
    if (sheetUnits == WeightUnits::none) {
      values.refusal = "The " + std::string(field.fileName) + " is in " + std::string(unitsName(units)) +
                       ", the sheet has no units: set them with U";
      return values;
    }
    const double inSheet = convertWeight(*value, units, sheetUnits);
    setField(field, converted, inSheet, sheetUnits);
    values.converted.append(values.converted.empty() ? "" : ", ").append(field.fileName).append(" ");
    values.converted.append(valueWords(*value)).append(" ").append(unitsName(units)).append(" = ");
    values.converted.append(*shortFixedText(inSheet, 2));
  }
  values.targets = converted.targets;
  values.car = converted.car;
  if (copy.boxFromX && copy.boxToX && copy.boxFromY && copy.boxToY) {
    values.car.box = BallastBox{*copy.boxFromX, *copy.boxToX, *copy.boxFromY, *copy.boxToY};
  }
  return values;
}

}  // namespace balanzo
