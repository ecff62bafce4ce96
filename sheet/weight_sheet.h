// The one record of entered and derived values that the whole program works on.
#pragma once

#include <cstdint>

namespace balanzo {

enum class UnitSystem : std::int16_t { Unset = 0, English = -1, Metric = 1 };

// Fields in this order, which is also the order of the settings file.
// `units` is kept as the raw 16-bit value: a settings file may hold any
// number there, and the screens show nothing for values other than the two
// unit systems.
struct WeightSheet {
  std::int16_t units = static_cast<std::int16_t>(UnitSystem::Unset);
  float rightFront = 0;
  float rightRear = 0;
  float leftRear = 0;
  float leftFront = 0;
  float totalWeight = 0;
  float frontPercent = 0;
  float rearPercent = 0;
  float rightPercent = 0;
  float leftPercent = 0;
  float spare = 0;
  float rightFrontPercent = 0;
  float rightRearPercent = 0;
  float leftRearPercent = 0;
  float leftFrontPercent = 0;
  // The typed-total mark: 1 while the total was typed directly, which the
  // settings file keeps as a number like the others (read it through
  // totalWasTyped).
  float totalTyped = 0;
  float crossPercent = 0;

  bool operator==(const WeightSheet&) const = default;
};

inline bool hasUnits(const WeightSheet& sheet, UnitSystem system) {
  return sheet.units == static_cast<std::int16_t>(system);
}

// The word for the sheet's units: "lbs", "kg", or empty for any other value.
inline const char* unitsWord(const WeightSheet& sheet) {
  if (hasUnits(sheet, UnitSystem::English)) return "lbs";
  if (hasUnits(sheet, UnitSystem::Metric)) return "kg";
  return "";
}

// Whether the total was typed directly and the calculations from the
// corners stay off: only the mark 1 means so (a settings file may hold any
// number there).
inline bool totalWasTyped(const WeightSheet& sheet) { return sheet.totalTyped == 1; }
inline void markTotalTyped(WeightSheet& sheet, bool typed) { sheet.totalTyped = typed ? 1.0f : 0.0f; }

// Menu key W: the four corner weights and corner percentages.
void clearWeights(WeightSheet& sheet);
// Menu key P: the end, side and cross percentages.
void clearPercentages(WeightSheet& sheet);
// Menu key U, after the units question: every value the user types directly.
void clearEnteredValues(WeightSheet& sheet);

}  // namespace balanzo
