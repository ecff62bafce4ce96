/*
 * Fills the setup part of a log row, and reads and converts typed corner values. setupOfPlan makes
 * a plan from the settings and the measured corners and stores its results by index; kSetupColumns
 * names the values in the same order for the header. cornerLine turns one line of text into four
 * values or a refusal, and lengthIn and pressureIn share one conversion that goes through a common
 * unit.
 */
#include "setup/snapshot_setup.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <vector>

#include "setup/decimal_text.h"

namespace balanzo {

// The order here is the order of the fields in a log row: setups_log.cpp writes and reads the
// values by position, and setupOfPlan fills them by index. Moving an entry would give the values
// in existing logs another meaning; one added at the end reads as empty in older rows.
const std::array<SetupColumn, kSetupValues> kSetupColumns = {{
    {"minimum total", "  MINIMUM", SetupKind::weight},
    {"front target", "  FRONT TARGET", SetupKind::share},
    {"right target", "  RIGHT TARGET", SetupKind::share},
    {"cross target", "  CROSS TARGET", SetupKind::share},
    {"ballast", "  BALLAST", SetupKind::weight},
    {"ballast x", "  BALLAST X", SetupKind::length},
    {"ballast y", "  BALLAST Y", SetupKind::length},
    {"moved", "  MOVED", SetupKind::weight},
    {"moved from x", "  MOVED FROM X", SetupKind::length},
    {"moved from y", "  MOVED FROM Y", SetupKind::length},
    {"moved to x", "  MOVED TO X", SetupKind::length},
    {"moved to y", "  MOVED TO Y", SetupKind::length},
    {"wedge onto RF+LR", "  WEDGE RF+LR", SetupKind::weight},
    {"turns onto RF+LR", "  TURNS RF+LR", SetupKind::turns},
    {"LF height", "  HEIGHT LF", SetupKind::length},
    {"RF height", "  HEIGHT RF", SetupKind::length},
    {"LR height", "  HEIGHT LR", SetupKind::length},
    {"RR height", "  HEIGHT RR", SetupKind::length},
    {"LF pressure", "  PRESSURE LF", SetupKind::pressure},
    {"RF pressure", "  PRESSURE RF", SetupKind::pressure},
    {"LR pressure", "  PRESSURE LR", SetupKind::pressure},
    {"RR pressure", "  PRESSURE RR", SetupKind::pressure},
}};

namespace {

// A value the log can hold: finite and within single precision.
std::optional<float> asValue(double value) {
  // The range is checked before the cast, because converting a double beyond the range of float is
  // undefined.
  if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max()) return std::nullopt;
  return static_cast<float>(value);
}

std::optional<float> asValue(const std::optional<double>& value) {
  return value ? asValue(*value) : std::nullopt;
}

bool sameWord(std::string_view a, std::string_view b) {
  // The casts to unsigned char are needed: tolower is undefined for a negative char, which a
  // letter outside ASCII can be.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Millimetres in one of each length unit, kilopascals in one of each
// pressure unit; none for a unit not known.
std::optional<double> lengthScale(std::string_view unit) {
  if (unit == "in") return 25.4;
  if (unit == "cm") return 10.0;
  if (unit == "mm") return 1.0;
  if (unit == "m") return 1000.0;
  return std::nullopt;
}

std::optional<double> pressureScale(std::string_view unit) {
  if (unit == "psi") return 6.894757293168361;  // 0.45359237 kgf / (0.0254 m)^2
  if (unit == "bar") return 100.0;
  if (unit == "kPa") return 1.0;
  return std::nullopt;
}

std::optional<double> converted(double value, std::string_view from, std::string_view to,
                                std::optional<double> (*scale)(std::string_view)) {
  // Equal units give the value back unrounded, even when the scale does not know them. Otherwise
  // both must be known: 2 in to cm is 2 * 25.4 / 10 = 5.08.
  if (from == to) return value;
  const std::optional<double> fromScale = scale(from);
  const std::optional<double> toScale = scale(to);
  if (!fromScale || !toScale) return std::nullopt;
  return value * *fromScale / *toScale;
}

// No car's height or pressure is larger.
constexpr double kLargestCornerValue = 1e5;

}  // namespace

std::string setupColumnNames() {
  std::string names = ",car,length unit,pressure unit";
  for (const SetupColumn& column : kSetupColumns) names.append(",").append(column.name);
  return names;
}

SnapshotSetup setupOfPlan(const std::string& car, const ToolsSettings& settings, WeightUnits sheetUnits,
                          const CornerSet& measured) {
  SnapshotSetup setup{car, settings.lengthUnit, {}, {}};
  auto& v = setup.values;
  const PlanValues values = planValuesFor(settings, sheetUnits);
  v[frontTarget] = asValue(settings.targets.front);
  v[rightTarget] = asValue(settings.targets.right);
  v[crossTarget] = asValue(settings.targets.cross);
  // The three targets are already stored, so a row keeps them even when no plan can be made; the
  // values not reached stay empty.
  if (values.refusal) return setup;
  v[minimumTotal] = asValue(values.targets.minimumTotal);
  const auto result = planSetup(measured, values.targets, values.car, values.tolerance);
  const auto* plan = std::get_if<SetupPlan>(&result);
  if (plan == nullptr) return setup;
  if (plan->ballast.mass > 0) {
    v[ballastAdded] = asValue(plan->ballast.mass);
    v[ballastX] = asValue(plan->ballast.behindFrontAxle);
    v[ballastY] = asValue(plan->ballast.rightOfCentre);
  }
  if (plan->move) {
    const FittedMove& m = *plan->move;
    v[movedMass] = asValue(m.mass);
    v[movedFromX] = asValue(m.fromX);
    v[movedFromY] = asValue(m.fromY);
    v[movedToX] = asValue(m.toX);
    v[movedToY] = asValue(m.toY);
  }
  // The sign is kept: above 0 is weight onto RF+LR, below 0 onto LF+RR. A wedge of 0 is stored as
  // 0, unlike ballast, which stays empty when there is none.
  v[wedgeOntoCross] = asValue(plan->wedge.diagonal);
  v[turnsOntoCross] = asValue(plan->wedge.turns);
  return setup;
}

std::variant<CornerLine, std::string> cornerLine(std::string_view text, std::span<const std::string_view> units) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t start = text.find_first_not_of(" ,", at);
    if (start == std::string_view::npos) break;
    const std::size_t end = std::min(text.find_first_of(" ,", start), text.size());
    words.push_back(text.substr(start, end - start));
    at = end;
  }
  CornerLine line;
  // A fifth word counts as a unit only where units are offered; without them five words are
  // refused below like any other wrong count.
  if (words.size() == 5 && !units.empty()) {
    const auto unit = std::find_if(units.begin(), units.end(), [&](std::string_view u) { return sameWord(u, words[4]); });
    if (unit == units.end()) {
      std::string refusal = std::string(words[4]) + (units.size() == 1 ? ": the unit is " : ": the unit is one of ");
      for (const std::string_view u : units) refusal.append(u).append(u == units.back() ? "" : ", ");
      return refusal;
    }
    // The spelling of the list is taken, not the typed one, because the scales compare units with
    // case: PSI typed becomes psi.
    line.unit = *unit;
    words.pop_back();
  }
  if (words.size() != 4) return std::string("Four numbers, LF RF LR RR");
  for (std::size_t i = 0; i < 4; ++i) {
    const std::optional<double> number = wholeNumber(words[i]);
    // Both ends of the range are allowed. The refusal spells the upper limit out, so it must
    // change with kLargestCornerValue.
    if (!number || *number < 0 || *number > kLargestCornerValue) {
      return std::string(words[i]) + " is no number from 0 to 100000";
    }
    line.values[i] = static_cast<float>(*number);
  }
  return line;
}

std::optional<double> lengthIn(double value, std::string_view from, std::string_view to) {
  return converted(value, from, to, lengthScale);
}

std::optional<double> pressureIn(double value, std::string_view from, std::string_view to) {
  return converted(value, from, to, pressureScale);
}

}  // namespace balanzo
