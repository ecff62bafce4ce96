/*
 * Writes a setup plan as JSON by appending to one string in a fixed key order. Numbers go through
 * hundredthsText, so a value that is not finite becomes null and the text stays valid JSON. The
 * append helpers write a key and its value without a comma; planJson or the loop around them
 * places it. Keys and the units word are not escaped, so they must hold no quotes or backslashes.
 */
#include "setup/plan_json.h"

#include <cmath>
#include <optional>
#include <utility>

#include "numbers/float_charconv.h"
#include "setup/decimal_text.h"
#include "sheet/weight_sheet.h"

namespace balanzo {

namespace {

// From kLargestFixed on a double no longer holds every hundredth: written
// with the 17 digits that give it back ("1.2345678901234567e+15", a JSON
// number too).
std::string scientificText(double value) {
  // 16 digits after the point and one before it make the 17. The longest result, such as
  // "-1.2345678901234567e+308", has 24 characters, so the buffer holds any finite value.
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
  const std::pair<const char*, double> fields[] = {{"LF", s.leftFront}, {"RF", s.rightFront}, {"LR", s.leftRear},
                                                   {"RR", s.rightRear}, {"total", s.total},   {"front", s.front},
                                                   {"right", s.right},  {"cross", s.cross}};
  out.append("\"").append(key).append("\":{");
  for (const auto& [name, value] : fields) {
    // The text ends in "{" only before the first field, since a number or null never ends so.
    if (out.back() != '{') out.push_back(',');
    appendNumber(out, name, value);
  }
  out.push_back('}');
}

std::string unitsJson(std::int16_t units) {
  WeightSheet sheet;
  sheet.units = units;
  const std::string word = unitsWord(sheet);
  return word.empty() ? "null" : "\"" + word + "\"";
}

}  // namespace

std::string hundredthsText(double value) {
  // The order of these tests matters: an infinity would also pass the size test below, and
  // shortFixedText has no text for either case, so its result can be dereferenced only once both
  // are ruled out.
  if (!std::isfinite(value)) return "null";
  if (std::fabs(value) >= kLargestFixed) return scientificText(value);
  return *shortFixedText(value, 2);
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
  out.push_back(',');
  // Where plan.move is set, the ballast mass is 0, x and y are null, and these two are the shares
  // after the fitted ballast is moved.
  appendNumber(out, "front", plan.ballast.frontReached);
  out.push_back(',');
  appendNumber(out, "right", plan.ballast.rightReached);
  // Puts the comma before its key, so it can only follow a member already written.
  const auto flag = [&out](const char* key, bool value) {
    out.append(",\"").append(key).append("\":").append(value ? "true" : "false");
  };
  flag("frontMet", plan.ballast.frontMet);
  flag("rightMet", plan.ballast.rightMet);
  flag("clamped", plan.ballast.clamped);
  flag("reachable", plan.ballast.reachable());
  out.append("},\"wedge\":{");
  appendNumber(out, "diagonal", plan.wedge.diagonal);
  out.push_back(',');
  // The sign follows the diagonal: -12.5 at 5 per turn is written as -2.5.
  appendOptional(out, "turns", plan.wedge.turns);
  out.append("},\"move\":");
  if (plan.move) {
    const FittedMove& m = *plan.move;
    const std::pair<const char*, double> fields[] = {
        {"mass", m.mass}, {"fromX", m.fromX}, {"fromY", m.fromY}, {"toX", m.toX}, {"toY", m.toY}};
    out.push_back('{');
    for (const auto& [name, value] : fields) {
      if (out.back() != '{') out.push_back(',');
      appendNumber(out, name, value);
    }
    out.push_back('}');
  } else {
    out.append("null");
  }
  out.append(",\"race\":");
  // With a driver but no fuel, start and end are the same corner set.
  if (plan.race) {
    out.push_back('{');
    appendCorners(out, "start", plan.race->start);
    out.push_back(',');
    appendCorners(out, "end", plan.race->end);
    out.push_back('}');
  } else {
    out.append("null");
  }
  out.push_back('}');
  return out;
}

}  // namespace balanzo
