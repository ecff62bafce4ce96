/*
 * Lays out a finished plan as plain text. setupSheetText appends the car, the tables, the steps
 * and the note to one string, and every line passes through add, which holds the width limit.
 * Table rows share one grid, a label and then equal columns, so the row builders, the hand-spaced
 * headings and the width constants depend on each other. The plan is read and not changed;
 * trackFigures works out further shares and weights from its corner sets.
 */
#include "setup/setup_sheet.h"

#include <cmath>
#include <vector>

#include "setup/decimal_text.h"
#include "sheet/balance.h"

namespace balanzo {

namespace {

// The widest rows have seven figures: 14 + 7 * 9 = 77 columns, two short of the width at which add
// begins to cut.
constexpr std::size_t kLabelWidth = 14;
constexpr int kColumn = 9;

std::string padded(std::string_view text, std::size_t width) {
  std::string out(text.substr(0, width));
  out.resize(width, ' ');
  return out;
}

std::string withUnit(const std::string& text, std::string_view unit) {
  return unit.empty() ? text : text + " " + std::string(unit);
}

std::string number(double value) {
  const std::string text = fixedField(value, kColumn, 1);
  return text.substr(text.find_first_not_of(' '));
}

void add(std::string& out, std::string line) {
  if (line.size() > kSheetWidth) {
    line.resize(kSheetWidth);
    line.back() = '~';
  }
  // For an empty or blank line find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
  // text is erased and an empty line is printed.
  line.erase(line.find_last_not_of(' ') + 1);
  out.append(line).append("\n");
}

std::string cornerRow(std::string_view label, const CornerSet& s, bool change) {
  std::string row = padded(label, kLabelWidth);
  for (const double value : {s.leftFront, s.rightFront, s.leftRear, s.rightRear, s.total}) {
    row.append(" ").append(fixedField(value, kColumn - 1, 1, change));
  }
  return row;
}

// The shares and the circle-track figures of one corner set.
std::vector<double> figuresOf(const CornerSet& s) {
  const TrackFigures t = trackFigures(s);
  // Five percentages come first, then two weights: figureRow and onTargetRow tell them apart by i
  // < 5, and the headings name them in this order, so these places must change together.
  return {s.front, t.rear, t.left, s.right, s.cross, t.crossWeight, t.bite};
}

std::string figureRow(std::string_view label, const CornerSet& s) {
  std::string row = padded(label, kLabelWidth);
  const std::vector<double> figures = figuresOf(s);
  for (std::size_t i = 0; i < figures.size(); ++i) {
    row.append(" ").append(fixedField(figures[i], kColumn - 1, i < 5 ? 2 : 1));
  }
  return row;
}

// "yes" for a figure within the tolerance of the target's, "NO" else: a
// share by the tolerance's points, a weight by the tolerance's share of the
// target total.
std::string onTargetRow(const CornerSet& s, const CornerSet& target, double tolerance) {
  std::string row = padded("ON TARGET", kLabelWidth);
  const std::vector<double> now = figuresOf(s);
  const std::vector<double> wanted = figuresOf(target);
  for (std::size_t i = 0; i < now.size(); ++i) {
    // With a tolerance of 0.5 and a target total of 1160, a share may be off by 0.5 points and a
    // weight by 1160 * 0.5 / 100 = 5.8.
    const double allowed = i < 5 ? tolerance : target.total * tolerance / 100;
    row.append(padded("", kColumn - 3)).append(std::fabs(now[i] - wanted[i]) <= allowed ? "yes" : " NO");
  }
  return row;
}

std::string placeText(double x, double y, std::string_view unit) {
  // The rounded text is compared, not the value, so that 0.04 reads as on the axle and not as 0.0
  // behind it.
  std::string text = number(x) == "0.0" ? "on the front axle" : withUnit(number(x), unit) + " behind the front axle";
  text.append(", ");
  if (number(std::fabs(y)) == "0.0") return text.append("on the centreline");
  return text.append(withUnit(number(std::fabs(y)), unit)).append(y < 0 ? " left of centre" : " right of centre");
}

void addSteps(std::string& out, const SetupPlan& plan, const PlanValues& values, std::string_view weightUnit,
              std::string_view lengthUnit) {
  add(out, "STEPS");
  int step = 1;
  const auto numbered = [&](const std::string& text) { add(out, std::to_string(step++) + ". " + text); };
  const Ballast& b = plan.ballast;
  // Fitting or moving weight changes the corner loads, so a step to weigh again then comes before
  // the wedge, which is marked as an estimate.
  const bool toFit = b.mass > 0 || plan.move;
  if (b.mass > 0) {
    // Both places are read without a check: a plan with ballast to add must have them set.
    numbered("Add " + withUnit(number(b.mass), weightUnit) + " of ballast: " +
             placeText(*b.behindFrontAxle, *b.rightOfCentre, lengthUnit));
  } else if (plan.move) {
    const FittedMove& m = *plan.move;
    numbered("Move the fitted " + withUnit(number(m.mass), weightUnit) + " of ballast");
    add(out, "   from " + placeText(m.fromX, m.fromY, lengthUnit));
    add(out, "   to " + placeText(m.toX, m.toY, lengthUnit));
  } else {
    numbered(values.targets.minimumTotal
                 ? "No ballast: " + withUnit(number(plan.measured.total - *values.targets.minimumTotal), weightUnit) +
                       " over the minimum"
                 : std::string("No ballast: no minimum total is set"));
  }
  if (!b.reachable()) {
    add(out, "   OUT OF REACH: front " + *fixedText(b.frontReached, 2) + " %, right " +
                 *fixedText(b.rightReached, 2) + " % at best");
  }
  if (toFit) numbered("Fit the ballast, weigh again, then set the wedge.");
  const Wedge& w = plan.wedge;
  // Below 0.05 the amount would print as 0.0, so no wedge is asked for. The return also skips the
  // turns, and would skip a step added further down.
  if (std::fabs(w.diagonal) < 0.05) {
    numbered("Wedge: none, the cross weight is as the targets want it");
    return;
  }
  const bool onto = w.diagonal > 0;
  numbered(std::string(toFit ? "Wedge (an estimate until weighed again): " : "Wedge: ") +
           withUnit(number(std::fabs(w.diagonal)), weightUnit) + (onto ? " onto RF+LR" : " onto LF+RR"));
  if (w.turns) {
    add(out, "   " + *fixedText(std::fabs(*w.turns), 2) + " turns of one bolt: " +
                 (onto ? "in at RF or LR, or out at LF or RR" : "in at LF or RR, or out at RF or LR"));
  }
}

}  // namespace

TrackFigures trackFigures(const CornerSet& s) {
  const CornerPairs pairs = cornerPairs(s.leftFront, s.rightFront, s.leftRear, s.rightRear);
  TrackFigures t;
  // With no weight on the corners the shares stay 0 and nothing is divided by zero. Corners 270,
  // 300, 310 and 280 give left 50 %, rear 590 / 1160 = 50.86 %, bite 30 and cross weight 610.
  if (s.total > 0) {
    t.left = (s.leftFront + s.leftRear) / s.total * 100;
    t.rear = (s.leftRear + s.rightRear) / s.total * 100;
  }
  t.bite = s.leftRear - s.rightRear;
  t.crossWeight = pairs.cross;
  return t;
}

std::string setupSheetText(const SetupPlan& plan, const PlanValues& values, std::int16_t units,
                           std::string_view lengthUnit, std::string_view note) {
  const std::string_view weightUnit = unitsName(unitsOfSheet(units));
  std::string out;
  add(out, "BALANZO SETUP SHEET" + std::string(weightUnit.empty() ? "" : "   weights: ") + std::string(weightUnit) +
               (lengthUnit.empty() ? "" : "   lengths: " + std::string(lengthUnit)));
  const CarGeometry& car = values.car;
  std::string carLine = "CAR: wheelbase " + valueWords(car.wheelbase) + ", track " + valueWords(car.track);
  if (car.rearTrack) carLine.append(", rear track ").append(valueWords(*car.rearTrack));
  if (car.weightPerTurn) carLine.append(", per turn ").append(withUnit(valueWords(*car.weightPerTurn), weightUnit));
  carLine.append(", tolerance ").append(valueWords(values.tolerance)).append(" %");
  add(out, carLine);
  if (car.box) {
    add(out, "BALLAST BOX: x " + valueWords(car.box->fromX) + " to " + valueWords(car.box->toX) + ", y " +
                 valueWords(car.box->fromY) + " to " + valueWords(car.box->toY));
  }
  add(out, values.targets.minimumTotal
               ? "MINIMUM TOTAL: " + withUnit(valueWords(*values.targets.minimumTotal), weightUnit)
               : std::string("MINIMUM TOTAL: none"));
  add(out, "");
  // The names are spaced by hand to end at the right edge of their nine-character columns, so a
  // new kColumn needs new headings.
  add(out, padded("", kLabelWidth) + "       LF       RF       LR       RR    TOTAL");
  add(out, cornerRow("MEASURED", plan.measured, false));
  add(out, cornerRow("TARGET", plan.target, false));
  add(out, cornerRow("CHANGE", plan.change, true));
  add(out, cornerRow("AFTER PLAN", plan.reached, false));
  add(out, "");
  add(out, padded("%, WEIGHTS", kLabelWidth) + "    FRONT     REAR     LEFT    RIGHT    CROSS CROSS WT     BITE");
  add(out, figureRow("MEASURED", plan.measured));
  add(out, figureRow("TARGET", plan.target));
  add(out, figureRow("AFTER PLAN", plan.reached));
  // The marks judge the car as measured, not the figures the plan would reach.
  add(out, onTargetRow(plan.measured, plan.target, values.tolerance));
  add(out, "");
  addSteps(out, plan, values, weightUnit, lengthUnit);
  if (plan.race) {
    add(out, "");
    add(out, padded("RACE", kLabelWidth) + "    FRONT     REAR     LEFT    RIGHT    CROSS CROSS WT     BITE");
    add(out, figureRow("START", plan.race->start));
    add(out, figureRow("END", plan.race->end));
  }
  add(out, "");
  std::string rest(note);
  std::string prefix = "NOTE: ";
  // The body runs once even for an empty note, which leaves a bare NOTE: line.
  do {
    std::size_t cut = std::min(rest.size(), kSheetWidth - prefix.size());
    if (cut < rest.size()) {
      // The search takes in the character at cut itself, so a word that ends exactly at the limit
      // stays whole. A word longer than the line is split, as there is no blank to break at.
      const std::size_t blank = rest.rfind(' ', cut);
      if (blank != std::string::npos && blank > 0) cut = blank;
    }
    add(out, prefix + rest.substr(0, cut));
    rest.erase(0, cut);
    rest.erase(0, rest.find_first_not_of(' ') == std::string::npos ? rest.size() : rest.find_first_not_of(' '));
    prefix = "      ";
  } while (!rest.empty());
  return out;
}

}  // namespace balanzo
