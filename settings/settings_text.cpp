#include "settings/settings_text.h"

#include <array>
#include <cerrno>
#include <cstdint>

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

Status readNumber(FieldReader& reader, NumberKind kind, double& value) {
  // Only what the number form looks at is kept: a field of any length takes
  // a few hundred bytes.
  std::string text;
  Status read = reader.readField(text, kNumberTextReach, isLeadingBlank);
  if (!read.ok()) return read;
  const ParsedNumber parsed = textToNumber(text, kind);
  if (parsed.error != NumberError::none) {
    return Status::failure(parsed.error == NumberError::overflow ? ERANGE : EINVAL,
                           std::string(errorMessage(parsed.error)));
  }
  value = parsed.value;
  return Status();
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

Status readSettingsText(std::string_view data, WeightSheet& sheet) {
  FieldReader reader(data);
  return readSettings(reader, sheet);
}

Status readSettings(FieldReader& reader, WeightSheet& sheet) {
  // textToNumber gives a value that the requested kind holds exactly.
  double value = 0;
  Status read = readNumber(reader, NumberKind::int16, value);
  if (!read.ok()) return read;
  sheet.units = static_cast<std::int16_t>(value);
  for (const FloatField field : floatFields) {
    read = readNumber(reader, NumberKind::float32, value);
    if (!read.ok()) return read;
    sheet.*field = static_cast<float>(value);
  }
  return Status();
}

}  // namespace balanzo
