// Any bytes as a settings file: the reader either fills all 17 values or stops
// with one of the load failures, never anything else; it gives exactly what
// reading each whole field and converting its whole text gives (the reader
// keeps only the part of a field that the number form looks at); and saving and loading
// again settles: a value may move once to the float nearest its 7-digit text
// (1.0000001E+28 is saved as "1E+28", which reads back as 9.999999E+27), but
// the text saved after that reload no longer changes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "numbers/number_text.h"
#include "settings/field_reader.h"
#include "settings/settings_text.h"

namespace {

bool isLoadFailure(std::string_view message) {
  return message == "Input past end of file" || message == "Overflow" ||
         message == "Type mismatch";
}

// The 17 values from whole fields, or the message of the failure.
std::string referenceLoad(std::string_view bytes, balanzo::WeightSheet& sheet) {
  using balanzo::NumberKind;
  balanzo::FieldReader reader(bytes);
  float* const floats[] = {&sheet.rightFront,        &sheet.rightRear,        &sheet.leftRear,
                           &sheet.leftFront,         &sheet.totalWeight,      &sheet.frontPercent,
                           &sheet.rearPercent,       &sheet.rightPercent,     &sheet.leftPercent,
                           &sheet.spare,             &sheet.rightFrontPercent, &sheet.rightRearPercent,
                           &sheet.leftRearPercent,   &sheet.leftFrontPercent, &sheet.totalTyped,
                           &sheet.crossPercent};
  std::string text;
  balanzo::Status read = reader.readField(text);
  if (!read.ok()) return read.message();
  const balanzo::ParsedNumber units = balanzo::textToNumber(text, NumberKind::int16);
  if (units.error != balanzo::NumberError::none) return std::string(errorMessage(units.error));
  sheet.units = static_cast<std::int16_t>(units.value);
  for (float* field : floats) {
    read = reader.readField(text);
    if (!read.ok()) return read.message();
    const balanzo::ParsedNumber value = balanzo::textToNumber(text, NumberKind::float32);
    if (value.error != balanzo::NumberError::none) return std::string(errorMessage(value.error));
    *field = static_cast<float>(value.value);
  }
  return {};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  balanzo::WeightSheet reference;
  const std::string referenceFailure = referenceLoad(bytes, reference);
  balanzo::WeightSheet sheet;
  const balanzo::Status read = balanzo::readSettingsText(bytes, sheet);
  if (!read.ok()) {
    if (!isLoadFailure(read.message()) || referenceFailure != read.message()) std::abort();
    return 0;
  }
  if (!referenceFailure.empty() || !(sheet == reference)) std::abort();
  balanzo::WeightSheet reloaded;
  if (!balanzo::readSettingsText(balanzo::settingsText(sheet), reloaded).ok()) std::abort();
  const std::string settled = balanzo::settingsText(reloaded);
  balanzo::WeightSheet again;
  if (!balanzo::readSettingsText(settled, again).ok()) std::abort();
  if (balanzo::settingsText(again) != settled) std::abort();
  return 0;
}
