/*
 * Turns the tools' cars into the text of their file and back, and loads and saves that file.
 * Writing and reading both walk kToolsFields, so a new row there is written and read without a
 * change here. Reading goes line by line: a "car=" line starts a car and the values after it go to
 * that car, until "end" or the end of the text. Loading checks the title before it reads, so that
 * a file of someone else's is reported as foreign and not taken for the tools' own.
 */
#include "setup/tools_file.h"

#include <algorithm>
#include <optional>

#include "numbers/number_text.h"
#include "settings/status.h"
#include "settings/whole_file_save.h"
#include "setup/decimal_text.h"
#include "setup/setup_file_access.h"

namespace balanzo {

namespace {

constexpr std::string_view kEnd = "end";
// readLine tests these three names before it looks in the table, so a field given one of them
// would never be reached.
constexpr std::string_view kLengthUnitName = "length unit";
constexpr std::string_view kCarName = "car";
constexpr std::string_view kChosenName = "chosen car";
// Far more than the file ever holds.
constexpr std::size_t kLargestToolsFile = 64 * 1024;

// Takes off blanks and tabs only; a line's CR is removed in readToolsText. The result is a view
// into `text`. For "  50 " the first other character is at 2 and the last at 3, so 3 + 1 - 2 = 2
// characters are kept.
std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") + 1 - first);
}

// Written with the precision of a float, and without the leading 0 that valueWords adds.
std::string valueText(double value) { return numberToText(static_cast<float>(value)); }

// A weight's value: the number, then its units after a blank where it has
// them.
struct WeightValue {
  std::optional<double> number;
  WeightUnits units = WeightUnits::none;
};

WeightValue weightIn(std::string_view value) {
  for (const WeightUnits units : {WeightUnits::lbs, WeightUnits::kg}) {
    const std::string_view name = unitsName(units);
    // The text has to be longer than the word, so a lone "lbs" is not cut down to an empty number
    // but goes to wholeNumber as it is.
    if (value.size() > name.size() && value.ends_with(name)) {
      return {wholeNumber(value.substr(0, value.size() - name.size())), units};
    }
  }
  return {wholeNumber(value), WeightUnits::none};
}

// Returns false with the settings untouched, so a refused value leaves the field as it was. Only
// weights may carry a unit's word; for other fields the entire value has to be a number.
bool readField(const ToolsField& field, std::string_view value, ToolsSettings& settings) {
  if (field.optional && value.empty()) {
    *field.optional_(settings) = std::nullopt;
    if (field.units != nullptr) *field.units(settings) = WeightUnits::none;
    return true;
  }
  const WeightValue weight = field.unit == FieldUnit::weight ? weightIn(value) : WeightValue{wholeNumber(value)};
  // rangeRefusal returns the reason for refusing, so a result that holds something means the value
  // is not usable.
  if (!weight.number || rangeRefusal(field, *weight.number)) return false;
  setField(field, settings, *weight.number, weight.units);
  return true;
}

// What reading has found so far: the cars, the one the values go to, and
// the name of the chosen one.
struct Reading {
  ToolsRead& read;
  bool named = false;  // a "car=" line has started the car being read
  std::string chosen;
};

// While reading, `read.chosen` is the index of the car being filled, which is how settings() finds
// it; the car really chosen is set at the end. A line without "=", such as the title, is passed
// over, and only the first "=" splits, so a car's name may contain one.
void readLine(std::string_view line, Reading& reading) {
  ToolsRead& read = reading.read;
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return;
  const std::string_view name = trimmed(line.substr(0, equals));
  const std::string_view value = trimmed(line.substr(equals + 1));
  if (name == kChosenName) {
    // Only remembered, because the cars' lines come after this one and the name cannot be looked
    // up yet.
    reading.chosen = value;
    return;
  }
  if (name == kCarName) {
    // The unnamed car before the first "car=" line is kept where it holds
    // values; a car of a name read before is read again from its defaults.
    const bool firstUnused = !reading.named && read.cars.size() == 1 && read.cars[0] == ToolsCar{};
    // ToolsCars starts with one default car. The first "car=" line takes that one over if nothing
    // was read into it, so no empty car is left in front.
    if (!firstUnused) read.cars.emplace_back();
    read.cars.back().name = value;
    read.chosen = read.cars.size() - 1;
    reading.named = true;
    return;
  }
  ToolsSettings& settings = read.settings();
  if (name == kLengthUnitName) {
    // The word has to match exactly, in lower case; an empty value is accepted and clears the
    // unit.
    const bool known = value.empty() || std::find(kLengthUnits.begin(), kLengthUnits.end(), value) != kLengthUnits.end();
    if (known) settings.lengthUnit = value;
    if (!known) read.refused.push_back(std::string(name) + "=" + std::string(value));
    return;
  }
  for (const ToolsField& field : kToolsFields) {
    if (name == field.fileName && !readField(field, value, settings)) {
      read.refused.push_back(std::string(name) + "=" + std::string(value));
    }
  }
}

// Writes a line for each field, with nothing after the "=" where there is no value; readField
// takes that as none for an optional field.
void appendValues(std::string& text, const ToolsSettings& settings) {
  ToolsSettings copy = settings;
  for (const ToolsField& field : kToolsFields) {
    text.append(field.fileName).push_back('=');
    if (const std::optional<double> value = fieldValue(field, copy)) {
      text.append(valueText(*value));
      if (field.units != nullptr && *field.units(copy) != WeightUnits::none) {
        text.append(" ").append(unitsName(*field.units(copy)));
      }
    }
    text.append("\r\n");
  }
  text.append(kLengthUnitName).append("=").append(copy.lengthUnit).append("\r\n");
}

}  // namespace

std::optional<std::size_t> ToolsCars::find(std::string_view name) const {
  for (std::size_t i = 0; i < cars.size(); ++i) {
    if (cars[i].name == name) return i;
  }
  return std::nullopt;
}

std::string toolsText(const ToolsCars& cars) {
  std::string text(toolsFileTitle);
  text.append("\r\n");
  // Needs at least one car, and `chosen` has to be a valid index. A single car without a name gets
  // neither a "chosen car" nor a "car" line.
  const bool named = cars.cars.size() > 1 || !cars.cars[0].name.empty();
  if (named) text.append(kChosenName).append("=").append(cars.cars[cars.chosen].name).append("\r\n");
  for (const ToolsCar& car : cars.cars) {
    if (named) text.append(kCarName).append("=").append(car.name).append("\r\n");
    appendValues(text, car.settings);
  }
  text.append(kEnd).append("\r\n");
  return text;
}

std::string toolsText(const ToolsSettings& settings) {
  ToolsCars cars;
  cars.cars[0].settings = settings;
  return toolsText(cars);
}

ToolsRead readToolsText(std::string_view text) {
  ToolsRead read;
  Reading reading{read, false, {}};
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    // Lines ended by LF alone, as some editors save them, are read the same.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (trimmed(line) == kEnd) break;
    readLine(line, reading);
  }
  // Ends the use of `chosen` as the car being filled. If no car has the remembered name, the first
  // is chosen.
  read.chosen = read.find(reading.chosen).value_or(0);
  return read;
}

ToolsFileLoad loadToolsFile(FileOps& ops, const std::string& path) {
  using State = ToolsFileLoad::State;
  ToolsFileLoad load;
  SetupFileRead file = readSetupFile(ops, path, kLargestToolsFile);
  if (!file.status.ok()) {
    load.state = State::unreadable;
    load.problem = std::string(toolsFileName) + " cannot be read (" + file.status.message() + ")";
    return load;
  }
  if (!file.found) return load;
  const std::string& text = file.content;
  const std::string_view title(toolsFileTitle);
  // The title has to be the entire first line: the same words followed by further text on that
  // line do not count.
  const bool titled = text.starts_with(title) &&
                      (text.size() == title.size() || text[title.size()] == '\r' || text[title.size()] == '\n');
  if (!text.empty() && !titled) {
    load.state = State::foreign;
    load.problem = std::string(toolsFileName) + " does not start with \"" + toolsFileTitle + "\"";
    return load;
  }
  // An empty file counts as no file, so it has the defaults and may be written.
  load.state = text.empty() ? State::none : State::read;
  load.read = readToolsText(text);
  return load;
}

// Does not look at what loading found; a caller has to ask writable() first to keep a foreign or
// unreadable file from being overwritten.
Status saveToolsFile(FileOps& ops, const std::string& path, const ToolsCars& cars) {
  return saveWholeFile(ops, path, toolsText(cars));
}

}  // namespace balanzo
