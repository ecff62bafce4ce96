/*
 * Maps the corner and unit words of a pad's line to enum values and back, and converts weights
 * between the two units. Both lookups walk a constant table through one case-blind comparison and
 * give nothing for a word the table lacks.
 */
#include "live/pad_reading.h"

#include <algorithm>
#include <cctype>

namespace balanzo {

namespace {

// Only `text` is folded, so `word` must already be upper case: "lb" matches "LB". The size check
// comes first because std::equal reads as many characters of `word` as `text` has.
bool sameWord(std::string_view text, std::string_view word) {
  return text.size() == word.size() && std::equal(text.begin(), text.end(), word.begin(), [](char a, char b) {
           return std::toupper(static_cast<unsigned char>(a)) == b;
         });
}

struct CornerNameEntry {
  std::string_view name;
  Corner corner;
};
// Upper case; the program's own names first, then the aliases.
constexpr CornerNameEntry kCornerNames[] = {
    {"LF", Corner::LF}, {"RF", Corner::RF}, {"LR", Corner::LR}, {"RR", Corner::RR},
    {"FL", Corner::LF}, {"FR", Corner::RF}, {"RL", Corner::LR},
};

struct UnitNameEntry {
  std::string_view name;
  WeightUnit unit;
};
constexpr UnitNameEntry kUnitNames[] = {
    {"KG", WeightUnit::Kg}, {"KGS", WeightUnit::Kg}, {"LB", WeightUnit::Lb}, {"LBS", WeightUnit::Lb},
};

}  // namespace

// Indexes by the enum's value, so the table's first four entries must keep Corner's order: LR is 2
// and picks "LR".
std::string_view cornerName(Corner corner) { return kCornerNames[cornerIndex(corner)].name; }

std::optional<Corner> cornerFromName(std::string_view name) {
  for (const CornerNameEntry& entry : kCornerNames) {
    if (sameWord(name, entry.name)) return entry.corner;
  }
  return std::nullopt;
}

std::string_view unitName(WeightUnit unit) { return unit == WeightUnit::Kg ? "kg" : "lb"; }

std::optional<WeightUnit> unitFromName(std::string_view name) {
  for (const UnitNameEntry& entry : kUnitNames) {
    if (sameWord(name, entry.name)) return entry.unit;
  }
  return std::nullopt;
}

// 100 lb becomes 45.359237 kg; equal units skip the arithmetic and its rounding.
double convertWeight(double weight, WeightUnit from, WeightUnit to) {
  if (from == to) return weight;
  return from == WeightUnit::Lb ? weight * kKgPerLb : weight / kKgPerLb;
}

std::optional<WeightUnit> unitOfSheet(const WeightSheet& sheet) {
  if (hasUnits(sheet, UnitSystem::English)) return WeightUnit::Lb;
  if (hasUnits(sheet, UnitSystem::Metric)) return WeightUnit::Kg;
  return std::nullopt;
}

}  // namespace balanzo
