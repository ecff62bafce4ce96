/*
 * Turns a menu digit into a prompt and the sheet value it fills, then reads, stores and solves in
 * that order. The same TypedValue goes to the storing and the solving step, so both concern the
 * value just typed.
 */
#include "screens/value_prompts.h"

#include <optional>
#include <string>

#include "screens/line_input.h"
#include "sheet/value_entry.h"

namespace balanzo {

namespace {

constexpr int kInputRow = 11;
constexpr int kInputLineWidth = 42;

struct ValuePrompt {
  const char* text;
  TypedValue value;
};

// Digits without a prompt give nullopt, on which runValuePrompt returns false before it touches
// screen or sheet.
std::optional<ValuePrompt> promptOf(int digit) {
  switch (digit) {
    case 1: return ValuePrompt{"  RIGHT FRONT WEIGHT", TypedValue::RightFront};
    case 2: return ValuePrompt{"  RIGHT REAR WEIGHT", TypedValue::RightRear};
    case 3: return ValuePrompt{"  LEFT REAR WEIGHT", TypedValue::LeftRear};
    case 4: return ValuePrompt{"  LEFT FRONT WEIGHT", TypedValue::LeftFront};
    case 5: return ValuePrompt{"  TOTAL WEIGHT", TypedValue::Total};
    case 7: return ValuePrompt{"       FRONT WEIGHT PERCENTAGE", TypedValue::FrontShare};
    case 8: return ValuePrompt{"       RIGHT WEIGHT PERCENTAGE", TypedValue::RightShare};
    case 9: return ValuePrompt{"       CROSS WEIGHT PERCENTAGE", TypedValue::CrossShare};
    default: return std::nullopt;
  }
}

void blankInputLine(Console& console) {
  console.moveCursor(kInputRow, 1);
  console.printLine(std::string(kInputLineWidth, ' '));
}

}  // namespace

bool runValuePrompt(Console& console, WeightSheet& sheet, int digit) {
  const std::optional<ValuePrompt> prompt = promptOf(digit);
  if (!prompt) return false;
  console.moveCursor(kInputRow, 1);
  // The number is read in full before anything is stored; digit 7, for example, asks for the front
  // percentage and stores it as FrontShare.
  storeTypedValue(sheet, prompt->value, inputNumber(console, prompt->text));
  blankInputLine(console);
  return solveAfterTypedValue(sheet, prompt->value);
}

}  // namespace balanzo
