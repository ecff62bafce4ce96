// Numbers laid into the fields of a mask such as " ###.#% - ### lbs".
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "core/program_errors.h"

namespace balanzo {

struct MaskField {
  int integerPlaces = 0;
  bool hasPoint = false;
  int decimalPlaces = 0;

  int width() const { return integerPlaces + (hasPoint ? 1 + decimalPlaces : 0); }
};

// One value in one field: exactly the field's width, or "%" and the whole
// number when it does not fit.
std::string formatField(float value, const MaskField& field);

// The mask with its fields filled from `values`, left to right. Throws
// IllegalFunctionCall for an invalid mask.
std::string formatMasked(std::string_view mask, std::span<const float> values);

}  // namespace balanzo
