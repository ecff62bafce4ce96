#include "settings/settings_text.h"

#include <array>
#include <cstdint>

#include "core/program_errors.h"
#include "numbers/number_text.h"
#include "settings/field_reader.h"

namespace balanzo {

namespace {

using FloatField = float WeightSheet::*;

// The float32 fields in file order, after `units`; the first nine complete
// line 1.
constexpr std::array<FloatField, 16> floatFields{
    &WeightSheet::rightFront,        &WeightSheet::rightRear,
    &WeightSheet::leftRear,          &WeightSheet::leftFront,
    &WeightSheet::totalWeight,       &WeightSheet::frontPercent,
    &WeightSheet::rearPercent,       &WeightSheet::rightPercent,
    &WeightSheet::leftPercent,       &WeightSheet::spare,
    &WeightSheet::rightFrontPercent, &WeightSheet::rightRearPercent,
    &WeightSheet::leftRearPercent,   &WeightSheet::leftFrontPercent,
    &WeightSheet::totalTyped,        &WeightSheet::crossPercent,
};
constexpr std::size_t floatsOnFirstLine = 9;

double readNumber(FieldReader& reader, NumberKind kind) {
  // Only what the number form looks at is kept: a field of any length takes
  // a few hundred bytes.
  const std::string text = reader.readField(kNumberTextReach, isLeadingBlank);
  const ParsedNumber parsed = textToNumber(text, kind);
  if (parsed.error != NumberError::none) {
    throw FatalError(std::string(errorMessage(parsed.error)), "loadSettings");
  }
  return parsed.value;
}

}  // namespace

std::string settingsText(const WeightSheet& sheet) {
  std::string text = numberToText(sheet.units);
  for (std::size_t i = 0; i < floatFields.size(); ++i) {
    text += i == floatsOnFirstLine ? "\r\n" : ",";
    text += numberToText(sheet.*floatFields[i]);
  }
  text += "\r\n";
  return text;
}

void readSettingsText(std::string_view data, WeightSheet& sheet) {
  FieldReader reader(data);
  readSettings(reader, sheet);
}

void readSettings(FieldReader& reader, WeightSheet& sheet) {
  // textToNumber gives a value that the requested kind holds exactly.
  sheet.units = static_cast<std::int16_t>(readNumber(reader, NumberKind::int16));
  for (const FloatField field : floatFields) {
    sheet.*field = static_cast<float>(readNumber(reader, NumberKind::float32));
  }
}

}  // namespace balanzo
