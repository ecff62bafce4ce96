#include "setup/plan_json.h"

#include <cmath>
#include <optional>

#include "numbers/float_charconv.h"
#include "sheet/weight_sheet.h"

namespace balanzo {

namespace {

// Beyond this a double no longer holds every hundredth: written with the 17
// digits that give it back ("1.2345678901234567e+15", a JSON number too).
constexpr double kLargestHundredths = 1e15;

std::string scientificText(double value) {
  char buffer[40];
  const auto result = toScientificChars(buffer, buffer + sizeof buffer, value, 16);
  return std::string(buffer, result.ptr);
}

void appendNumber(std::string& out, const char* key, double value) {
  out.append("\"").append(key).append("\":").append(hundredthsText(value));
}

void appendOptional(std::string& out, const char* key, const std::optional<double>& value) {
  if (value) return appendNumber(out, key, *value);
  out.append("\"").append(key).append("\":null");
}

void appendCorners(std::string& out, const char* key, const CornerSet& s) {
  out.append("\"").append(key).append("\":{");
  appendNumber(out, "LF", s.leftFront);
  out.push_back(',');
  appendNumber(out, "RF", s.rightFront);
  out.push_back(',');
  appendNumber(out, "LR", s.leftRear);
  out.push_back(',');
  appendNumber(out, "RR", s.rightRear);
  out.push_back(',');
  appendNumber(out, "total", s.total);
  out.push_back(',');
  appendNumber(out, "front", s.front);
  out.push_back(',');
  appendNumber(out, "right", s.right);
  out.push_back(',');
  appendNumber(out, "cross", s.cross);
  out.push_back('}');
}

const char* unitsJson(std::int16_t units) {
  WeightSheet sheet;
  sheet.units = units;
  if (hasUnits(sheet, UnitSystem::English)) return "\"lbs\"";
  if (hasUnits(sheet, UnitSystem::Metric)) return "\"kg\"";
  return "null";
}

}  // namespace

std::string hundredthsText(double value) {
  if (!std::isfinite(value)) return "null";
  if (std::fabs(value) >= kLargestHundredths) return scientificText(value);
  const auto hundredths = static_cast<long long>(std::round(value * 100));
  if (hundredths == 0) return "0";
  const unsigned long long magnitude = hundredths < 0 ? 0ULL - static_cast<unsigned long long>(hundredths)
                                                      : static_cast<unsigned long long>(hundredths);
  std::string text = hundredths < 0 ? "-" : "";
  text.append(std::to_string(magnitude / 100));
  const unsigned long long cents = magnitude % 100;
  if (cents != 0) {
    text.push_back('.');
    text.push_back(static_cast<char>('0' + cents / 10));
    if (cents % 10 != 0) text.push_back(static_cast<char>('0' + cents % 10));
  }
  return text;
}

std::string planJson(const SetupPlan& plan, std::int16_t units) {
  std::string out = "{\"units\":";
  out.append(unitsJson(units)).push_back(',');
  appendCorners(out, "measured", plan.measured);
  out.push_back(',');
  appendCorners(out, "target", plan.target);
  out.push_back(',');
  appendCorners(out, "change", plan.change);
  out.append(",\"ballast\":{");
  appendNumber(out, "mass", plan.ballast.mass);
  out.push_back(',');
  appendOptional(out, "x", plan.ballast.behindFrontAxle);
  out.push_back(',');
  appendOptional(out, "y", plan.ballast.rightOfCentre);
  out.append(",\"reachable\":").append(plan.ballast.reachable ? "true" : "false");
  out.append("},\"wedge\":{");
  appendNumber(out, "diagonal", plan.wedge.diagonal);
  out.push_back(',');
  appendOptional(out, "turns", plan.wedge.turns);
  out.append("}}");
  return out;
}

}  // namespace balanzo
