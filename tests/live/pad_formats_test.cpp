// The pads' line formats: one table of lines and what each gives, the forced
// format, --order, one-pad sources, units, and lines nothing understands.
#include "live/pad_formats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace balanzo {
namespace {

// There is no default case, so a compiler that warns about switches can point out a state added
// later. The return after the switch serves values outside the enum.
std::string stateWord(PadState state) {
  switch (state) {
    case PadState::Stable: return "stable";
    case PadState::Moving: return "moving";
    case PadState::Unknown: return "?";
    case PadState::Overload: return "overload";
    case PadState::Invalid: return "invalid";
  }
  return "";
}

// "own: LF 694.2 lb stable, RF 606 lb stable", or "-" for nothing understood.
std::string describe(const std::optional<ParsedLine>& parsed) {
  if (!parsed) return "-";
  std::string text(formatName(parsed->format));
  text += ":";
  for (const PadReading& reading : parsed->all()) {
    // The text ends in ":" only before the first reading, since each reading ends in a state word.
    // That is how the first gets a space and the others a comma.
    text += text.back() == ':' ? " " : ", ";
    text += cornerName(reading.corner);
    char number[32];
    // %g drops trailing zeros and keeps six significant digits, so 606.0 is expected as "606".
    // Infinities and NaN print as words, which lets the tables hold them too. The longest result,
    // such as "-1.79769e+308" with its two spaces, fits easily in 32 bytes.
    std::snprintf(number, sizeof number, " %g ", reading.weight);
    text += number;
    // "-" shows that neither the line nor the default gave a unit, which a test must be able to
    // tell from lb or kg.
    text += reading.unit ? unitName(*reading.unit) : "-";
    text += " " + stateWord(reading.state);
  }
  return text;
}

// `line` is a std::string and not a C string because some rows hold a zero byte, which would
// otherwise cut the line short.
struct Case {
  std::string line;
  std::string expected;
};

// Each row is parsed by itself with the same options, and a failure prints the line it came from.
void expectAll(const std::vector<Case>& cases, const FormatOptions& options) {
  for (const Case& c : cases) EXPECT_EQ(describe(parsePadLine(c.line, options)), c.expected) << c.line;
}

// With default options the format is found from the line itself. A line is taken whole or not at
// all: "LF=1 XX=2" gives nothing, not LF alone, and a corner named twice or two different units
// refuse the line as well. A unit named once holds for the whole line, so in "LF:1.5 kg, RF : 2"
// both are kg. A number that is not finite is still understood but marked invalid: 1e999 overflows
// to inf.
TEST(PadFormats, EveryFormatFromSourcesOfAllFourCorners) {
  expectAll(
      {
          // the program's own line: any case, aliases, any subset, three separators
          {"LF=694.2 RF=606.0 LR=670.1 RR=585.3 U=lb S=1",
           "own: LF 694.2 lb stable, RF 606 lb stable, LR 670.1 lb stable, RR 585.3 lb stable"},
          {"lf=1,Rf=2;LR=3 rr=4 u=KG s=0", "own: LF 1 kg moving, RF 2 kg moving, LR 3 kg moving, RR 4 kg moving"},
          {"FL=1 FR=2 RL=3", "own: LF 1 - ?, RF 2 - ?, LR 3 - ?"},
          {"  RR=585.3\t", "own: RR 585.3 - ?"},
          {"LF=-3 U=lbs", "own: LF -3 lb ?"},
          {"LF=nan RF=inf", "own: LF nan - invalid, RF inf - invalid"},
          {"LF=1e999", "own: LF inf - invalid"},
          // the colon form
          {"FL: 694 FR: 606 RL: 670 RR: 585", "colon: LF 694 - ?, RF 606 - ?, LR 670 - ?, RR 585 - ?"},
          {"LF:1.5 kg, RF : 2", "colon: LF 1.5 kg ?, RF 2 kg ?"},
          {"rr: -0.25", "colon: RR -0.25 - ?"},
          // JSON, all four and one corner
          {R"({"LF":694.2,"RF":606,"LR":670.1,"RR":585.3,"unit":"lb","stable":true})",
           "json: LF 694.2 lb stable, RF 606 lb stable, LR 670.1 lb stable, RR 585.3 lb stable"},
          {R"({ "lf" : 1 , "Unit":"KG", "STABLE":false, "t": 123 })", "json: LF 1 kg moving"},
          {R"({"corner":"LF","weight":694.2,"unit":"lb"})", "json: LF 694.2 lb ?"},
          {R"({"Corner":"fr","Weight":1,"stable":true})", "json: RF 1 - stable"},
          {R"({"LF":NaN})", "json: LF nan - invalid"},
          // four numbers
          {"694.2,606,670.1,585.3", "numbers: LF 694.2 - ?, RF 606 - ?, LR 670.1 - ?, RR 585.3 - ?"},
          {"1; 2 ;3;4", "numbers: LF 1 - ?, RF 2 - ?, LR 3 - ?, RR 4 - ?"},
          {"1\t2\t3\t-4", "numbers: LF 1 - ?, RF 2 - ?, LR 3 - ?, RR -4 - ?"},
          // nothing understood
          {"", "-"},
          {"hello", "-"},
          {"LF=", "-"},
          {"LF=1 XX=2", "-"},
          {"LF=1 LF=2", "-"},
          {"LF=1 U=stone", "-"},
          {"LF=1 S=2", "-"},
          {"LF=1.2.3", "-"},
          {"FL: 694 FR:", "-"},
          {"FL: 694 lb FR: 606 kg", "-"},
          {"{\"LF\":1", "-"},
          {R"({"LF":"1"})", "-"},
          {R"({"LF":1} x)", "-"},
          {R"({"corner":"LF"})", "-"},
          {R"({"weight":3})", "-"},   // one pad, but the source has no corner
          {"1,2,3", "-"},
          {"1,2,3,4,5", "-"},
          {"1,2,,3,4", "-"},
          {"ST,GS,+0694.2 lb", "-"},  // an indicator's line needs the source's corner
          {"694.2 lb", "-"},
          {std::string("LF=1\0", 5), "-"},
          {"\x80\xff\x01 LF=1", "-"},
      },
      {});
}

TEST(PadFormats, IndicatorLinesOfAOnePadSource) {
  FormatOptions options;
  // Opens the lines that hold one weight and no corner; the table above expects "694.2 lb" to be
  // refused without it.
  options.padCorner = Corner::LR;
  // ST gives stable, US moving and OL overload; a bare number is moving if it has a "?" and
  // unknown otherwise. Only an overload may lack a usable weight, which is then 0: "OL,GS," is
  // taken while "ST,GS," is refused. Spaces may stand between sign and digits, so "-  12.5" is
  // -12.5.
  expectAll(
      {
          {"ST,GS,+0694.2 lb", "indicator: LR 694.2 lb stable"},
          {"US,GS,+0694.2 lb", "indicator: LR 694.2 lb moving"},
          {"ST,NT,-0012.5kg", "indicator: LR -12.5 kg stable"},
          {"ST,GS,-  12.5 kg", "indicator: LR -12.5 kg stable"},
          {"ST,GS,0694.2,lb", "indicator: LR 694.2 lb stable"},
          {"st,gs,+0694.2", "indicator: LR 694.2 - stable"},
          {"US,+0100.0 lb", "indicator: LR 100 lb moving"},
          {"OL,GS,+9999.9 lb", "indicator: LR 9999.9 lb overload"},
          {"OL,GS,", "indicator: LR 0 - overload"},
          {"OL,inf", "indicator: LR 0 - overload"},  // never a weight that is not one
          {"694.2", "indicator: LR 694.2 - ?"},
          {"694.2 lb", "indicator: LR 694.2 lb ?"},
          {"  694.2 kg ?", "indicator: LR 694.2 kg moving"},
          {"?694.2lb", "indicator: LR 694.2 lb moving"},
          {"nan", "indicator: LR nan - invalid"},
          {"-inf kg", "indicator: LR -inf kg invalid"},
          // corner-less JSON takes the source's corner; a line naming corners keeps them
          {R"({"weight":3,"unit":"kg"})", "json: LR 3 kg ?"},
          {"RF=2", "own: RF 2 - ?"},
          {"XX,GS,+0694.2 lb", "-"},
          {"ST,GS,+0694.2 stone", "-"},
          {"ST,XX,+1", "-"},
          {"ST,GS,", "-"},
          {"?", "-"},
          {"12 lb 3", "-"},
      },
      options);
}

// The options object is built up step by step, so each later block still has the order and default
// unit set at the top.
TEST(PadFormats, ForcedFormatOrderAndDefaultUnit) {
  FormatOptions options;
  options.order = {Corner::RR, Corner::LR, Corner::RF, Corner::LF};
  options.defaultUnit = WeightUnit::Kg;
  // The order turns 1,2,3,4 into RR 1, LR 2, RF 3, LF 4. The default unit fills in only where the
  // line names none: "LF=1 U=lb" stays lb.
  expectAll({{"1,2,3,4", "numbers: RR 1 kg ?, LR 2 kg ?, RF 3 kg ?, LF 4 kg ?"},
             {"LF=1 U=lb", "own: LF 1 lb ?"}},
            options);
  options.format = PadFormat::Colon;
  // A forced format shuts out the others, even for lines they would understand: "LF=1" was taken
  // as the program's own form just above.
  expectAll({{"LF: 1", "colon: LF 1 kg ?"}, {"LF=1", "-"}, {"1,2,3,4", "-"}}, options);
  options.format = PadFormat::Indicator;
  options.padCorner = Corner::RF;
  // The weight is in kg through the default unit still set from above. "RF=1" is refused even
  // though it names this very corner.
  expectAll({{"ST,GS,+1", "indicator: RF 1 kg stable"}, {"RF=1", "-"}}, options);
}

TEST(PadFormats, NamesAndOrder) {
  // Goes through the names and back, so a format added to the list without a matching name in
  // either direction fails here.
  for (std::string_view name : formatNames()) {
    const auto format = formatFromName(name);
    // Has to be an ASSERT, since the next line dereferences the result.
    ASSERT_TRUE(format) << name;
    EXPECT_EQ(formatName(*format), name);
  }
  EXPECT_EQ(formatNames().size(), 5u);
  EXPECT_EQ(formatFromName("JSON"), PadFormat::Json);
  EXPECT_FALSE(formatFromName("xml"));

  using C = Corner;
  EXPECT_EQ(orderFromText("RR,LR,RF,LF"), (std::array<C, 4>{C::RR, C::LR, C::RF, C::LF}));
  EXPECT_EQ(orderFromText("fl, fr, rl, rr"), (std::array<C, 4>{C::LF, C::RF, C::LR, C::RR}));
  // Four different corners are needed: one missing, one twice, a fifth and an unknown name are
  // each refused.
  EXPECT_FALSE(orderFromText("LF,RF,LR"));
  EXPECT_FALSE(orderFromText("LF,RF,LR,LF"));
  EXPECT_FALSE(orderFromText("LF,RF,LR,RR,LF"));
  EXPECT_FALSE(orderFromText("LF,RF,LR,XX"));
}

TEST(PadFormats, PoundsToKilogramsExactlyByDefinition) {
  EXPECT_EQ(kKgPerLb, 0.45359237);
  EXPECT_EQ(convertWeight(1, WeightUnit::Lb, WeightUnit::Kg), 0.45359237);
  // Dividing by the constant gives exactly 1 here, so EXPECT_EQ holds; multiplying by a rounded
  // reciprocal might miss it in the last digit.
  EXPECT_EQ(convertWeight(0.45359237, WeightUnit::Kg, WeightUnit::Lb), 1.0);
  // 100 / 0.45359237 has no exact double, hence a tolerance in place of equality.
  EXPECT_NEAR(convertWeight(100, WeightUnit::Kg, WeightUnit::Lb), 220.46226218487757, 1e-12);
  // The same unit on both sides must give the weight back unchanged, with no trip through the
  // other unit to round it.
  EXPECT_EQ(convertWeight(694.2, WeightUnit::Lb, WeightUnit::Lb), 694.2);
  EXPECT_EQ(unitFromName("Lbs"), WeightUnit::Lb);
  EXPECT_EQ(unitFromName("KGS"), WeightUnit::Kg);
  EXPECT_FALSE(unitFromName("g"));
  WeightSheet sheet;
  // A sheet as constructed names no unit, and unitOfSheet() says so instead of choosing one.
  EXPECT_FALSE(unitOfSheet(sheet));
  // The sheet keeps its unit system as a 16-bit integer, so the enum has to be cast.
  sheet.units = static_cast<std::int16_t>(UnitSystem::Metric);
  EXPECT_EQ(unitOfSheet(sheet), WeightUnit::Kg);
  sheet.units = static_cast<std::int16_t>(UnitSystem::English);
  EXPECT_EQ(unitOfSheet(sheet), WeightUnit::Lb);
}

TEST(PadFormats, LongAndBinaryLinesNeverUnderstood) {
  std::string binary;
  for (int byte = 0; byte < 256; ++byte) binary.push_back(static_cast<char>(byte));
  FormatOptions options;
  // With a corner set, the one-pad forms are open too. Otherwise a line could be refused merely
  // for having no corner, and the checks would show less.
  options.padCorner = Corner::LF;
  EXPECT_FALSE(parsePadLine(binary, options));
  // The digits alone would be read as a number, as the next case shows; the "x" at the end is no
  // unit, and so the whole line is refused.
  EXPECT_FALSE(parsePadLine(std::string(10000, '9') + "x", options));
  // 400 nines are far above the largest double, about 1.8e308. As with 1e999 the line is still
  // understood, but its reading is marked invalid so that it cannot pass for a weight.
  const auto huge = parsePadLine(std::string(400, '9'), options);  // a number beyond any pad
  ASSERT_TRUE(huge);
  EXPECT_EQ(huge->readings[0].state, PadState::Invalid);
}

}  // namespace
}  // namespace balanzo
