#include "screens/weight_table.h"

#include <initializer_list>
#include <span>
#include <string>

#include "numbers/masked_format.h"
#include "screens/row_fit.h"
#include "sheet/balance.h"

namespace balanzo {

namespace {

constexpr const char* kFrontLabels = "   LEFT FRONT                    FRONT END                     RIGHT FRONT";
constexpr const char* kRearLabels = "   LEFT REAR                     REAR END                      RIGHT REAR";

// The masks of one unit system: the corner rows (5 and 9), the total row
// (6) and the side and cross row (7).
struct TableMasks {
  const char* corners;
  const char* total;
  const char* sides;
};

constexpr TableMasks kPoundMasks{
    " ###.#% - ### lbs             ###.#% - ### lbs               ### lbs -###.#%",
    "   LEFT SIDE               TOTAL WEIGHT = ### lbs              RIGHT SIDE",
    " ###.#% - ### lbs      CROSS WEIGHT =###.#% - ### lbs        ### lbs -###.#%"};

constexpr TableMasks kKilogramMasks{
    " ###.#% - ### kg              ###.#% - ### kg                ### kg -###.#%",
    "   LEFT SIDE               TOTAL WEIGHT = ### kg               RIGHT SIDE",
    " ###.#% - ### kg       CROSS WEIGHT =###.#% - ### kg         ### kg -###.#%"};

// A row of values: fitted to the screen's width when overflowed fields made
// it longer, and written over the whole width, so that nothing of a longer
// row drawn there before stays on screen.
void printRow(Console& console, const char* mask, std::initializer_list<float> values) {
  std::string row = fitRow(formatMasked(mask, std::span<const float>(values.begin(), values.size())), kColumns);
  if (row.size() < static_cast<std::size_t>(kColumns)) row.resize(kColumns, ' ');
  console.printLine(row);
}

void drawTable(Console& console, const WeightSheet& s, const TableMasks& masks) {
  const StoredPairs pairs = storedPairs(s);
  console.printLine(kFrontLabels);
  printRow(console, masks.corners,
           {s.leftFrontPercent, s.leftFront, s.frontPercent, pairs.frontEnd, s.rightFront, s.rightFrontPercent});
  printRow(console, masks.total, {s.totalWeight});
  printRow(console, masks.sides,
           {s.leftPercent, pairs.leftSide, s.crossPercent, pairs.cross, pairs.rightSide, s.rightPercent});
  console.printLine(kRearLabels);
  printRow(console, masks.corners,
           {s.leftRearPercent, s.leftRear, s.rearPercent, pairs.rearEnd, s.rightRear, s.rightRearPercent});
}

}  // namespace

void drawWeightTable(Console& console, const WeightSheet& sheet) {
  console.moveCursor(4, 1);
  if (hasUnits(sheet, UnitSystem::English)) {
    drawTable(console, sheet, kPoundMasks);
  } else if (hasUnits(sheet, UnitSystem::Metric)) {
    drawTable(console, sheet, kKilogramMasks);
  }
}

}  // namespace balanzo
