// Masks of the characters the program's masks use, with any finite values.
//
// Input: one length byte, that many mask bytes (each kept when it is a
// letter, a space or one of "#.%-=", else mapped onto those), then groups of
// five bytes, each one value: a selector byte and four little-endian bytes.
// An even selector takes the four bytes as a float's bits (an infinity or NaN
// is made finite); an odd one takes them as a whole number divided by a power
// of ten, which reaches the ties and short decimals a user types.
//
// Checked: a mask with no field or a field wider than 24 characters throws
// IllegalFunctionCall and any other mask nothing; each field's text is the
// field's width, or starts with "%" and is longer; it carries a minus sign
// exactly for negative values and reads back as the value within the field's
// rounding; with one fitting value per field the line is as long as the mask;
// fewer values give a prefix of the line.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "numbers/masked_format.h"

namespace {

using balanzo::MaskField;

void check(bool condition) {
  if (!condition) __builtin_trap();
}

char maskChar(std::uint8_t byte) {
  constexpr std::string_view kSpecial = "#.%-= ";
  constexpr std::string_view kMapped = "####..  %-=AZaz";
  const char c = static_cast<char>(byte);
  if (std::isalpha(byte) || kSpecial.find(c) != std::string_view::npos) return c;
  return kMapped[byte % kMapped.size()];
}

float makeValue(std::uint8_t selector, const std::uint8_t* bytes) {
  std::uint32_t bits = 0;
  for (int i = 3; i >= 0; --i) bits = bits << 8 | bytes[i];
  if (selector % 2 == 0) {
    if ((bits & 0x7f800000u) == 0x7f800000u) bits &= ~0x00800000u;  // largest finite exponent
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
  std::int32_t whole;
  std::memcpy(&whole, &bits, sizeof whole);
  return static_cast<float>(static_cast<double>(whole) / std::pow(10.0, (selector >> 1) % 8));
}

struct Field {
  MaskField shape;
  std::size_t width;
};

// The mask's fields, found independently of the code under test.
std::vector<Field> fieldsOf(std::string_view mask) {
  std::vector<Field> fields;
  std::size_t i = 0;
  while (i < mask.size()) {
    const bool starts = mask[i] == '#' || (mask[i] == '.' && i + 1 < mask.size() && mask[i + 1] == '#');
    if (!starts) {
      ++i;
      continue;
    }
    const std::size_t begin = i;
    std::size_t integers = 0;
    std::size_t decimals = 0;
    while (i < mask.size() && mask[i] == '#') ++i, ++integers;
    const bool point = i < mask.size() && mask[i] == '.';
    if (point) {
      ++i;
      while (i < mask.size() && mask[i] == '#') ++i, ++decimals;
    }
    // Places beyond any valid width are capped; such a mask must throw anyway.
    fields.push_back({{static_cast<int>(std::min<std::size_t>(integers, 99)), point,
                       static_cast<int>(std::min<std::size_t>(decimals, 99))},
                      i - begin});
  }
  return fields;
}

// The field's text reads back as the value, within what rounding to the
// field may change.
void checkReadsBack(const std::string& text, float value, const MaskField& field) {
  std::size_t start = text.find_first_not_of("% ");
  check(start != std::string::npos);
  const bool exponential = text.find('E') != std::string::npos;
  double read = 0;
  const auto result = std::from_chars(text.data() + start, text.data() + text.size(), read);
  const double magnitude = std::fabs(static_cast<double>(value));
  const double unit = std::pow(10.0, -field.decimalPlaces);
  if (result.ec != std::errc() || result.ptr != text.data() + text.size()) {
    // Only a zero with no room for its "0" has no digit at all ("-", "-.").
    check(text.find_first_not_of(" -.") == std::string::npos && magnitude < unit);
    return;
  }
  double allowed;
  if (exponential) {
    const int mantissaDigits = std::max(field.integerPlaces - 1, 1) + field.decimalPlaces;
    allowed = magnitude * 0.5 * std::pow(10.0, 1 - mantissaDigits);
  } else {
    allowed = 0.5 * unit;
  }
  allowed = allowed * (1 + 1e-12) + magnitude * 1e-15;
  check(std::fabs(read - static_cast<double>(value)) <= allowed);
}

// Returns whether the value fits the field.
bool checkField(float value, const Field& field) {
  const std::string text = balanzo::formatField(value, field.shape);
  const bool fits = text.size() == field.width;
  check(fits ? text.find('%') == std::string::npos : text.size() > field.width && text[0] == '%');
  check((text.find('-') != std::string::npos) == (value < 0.0f));
  checkReadsBack(text, value, field.shape);
  return fits;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t maskLength = std::min<std::size_t>(data[0], size - 1);
  std::string mask;
  for (std::size_t i = 0; i < maskLength; ++i) mask += maskChar(data[1 + i]);
  std::vector<float> values;
  for (std::size_t i = 1 + maskLength; i + 5 <= size; i += 5) values.push_back(makeValue(data[i], data + i + 1));

  const std::vector<Field> fields = fieldsOf(mask);
  const bool valid = !fields.empty() && std::all_of(fields.begin(), fields.end(),
                                                    [](const Field& f) { return f.width <= 24; });
  std::string line;
  try {
    line = balanzo::formatMasked(mask, values);
  } catch (const balanzo::IllegalFunctionCall&) {
    check(!valid);
    return 0;
  }
  check(valid);

  bool allFit = true;
  for (std::size_t i = 0; i < values.size(); ++i) {
    allFit = checkField(values[i], fields[i % fields.size()]) && allFit;
  }
  if (values.size() == fields.size() && allFit) check(line.size() == mask.size());
  if (!values.empty()) {
    const std::vector<float> fewer(values.begin(), values.end() - 1);
    const std::string shorter = balanzo::formatMasked(mask, fewer);
    check(shorter.size() < line.size() && line.compare(0, shorter.size(), shorter) == 0);
  }
  return 0;
}
