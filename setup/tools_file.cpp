#include "setup/tools_file.h"

#include <algorithm>
#include <optional>

#include "core/program_errors.h"
#include "numbers/number_text.h"
#include "settings/status.h"
#include "settings/whole_file_save.h"
#include "setup/decimal_text.h"
#include "setup/setup_file_access.h"

namespace balanzo {

namespace {

constexpr std::string_view kEnd = "end";
constexpr std::string_view kLengthUnitName = "length unit";
// Far more than the file ever holds.
constexpr std::size_t kLargestToolsFile = 64 * 1024;

std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") + 1 - first);
}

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
    if (value.size() > name.size() && value.ends_with(name)) {
      return {wholeNumber(value.substr(0, value.size() - name.size())), units};
    }
  }
  return {wholeNumber(value), WeightUnits::none};
}

bool readField(const ToolsField& field, std::string_view value, ToolsRead& read) {
  if (field.optional && value.empty()) {
    *field.optional_(read.settings) = std::nullopt;
    return true;
  }
  const WeightValue weight = field.unit == FieldUnit::weight ? weightIn(value) : WeightValue{wholeNumber(value)};
  if (!weight.number || rangeRefusal(field, *weight.number)) return false;
  setField(field, read.settings, *weight.number, weight.units);
  return true;
}

void readLine(std::string_view line, ToolsRead& read) {
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return;
  const std::string_view name = trimmed(line.substr(0, equals));
  const std::string_view value = trimmed(line.substr(equals + 1));
  if (name == kLengthUnitName) {
    const bool known = value.empty() || std::find(kLengthUnits.begin(), kLengthUnits.end(), value) != kLengthUnits.end();
    if (known) read.settings.lengthUnit = value;
    if (!known) read.refused.push_back(std::string(name) + "=" + std::string(value));
    return;
  }
  for (const ToolsField& field : kToolsFields) {
    if (name == field.fileName && !readField(field, value, read)) {
      read.refused.push_back(std::string(name) + "=" + std::string(value));
    }
  }
}

}  // namespace

std::string toolsText(const ToolsSettings& settings) {
  ToolsSettings copy = settings;
  std::string text(toolsFileTitle);
  text.append("\r\n");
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
  text.append(kEnd).append("\r\n");
  return text;
}

ToolsRead readToolsText(std::string_view text) {
  ToolsRead read;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (trimmed(line) == kEnd) break;
    readLine(line, read);
  }
  return read;
}

ToolsFileLoad loadToolsFile(FileOps& ops, const std::string& path) {
  using State = ToolsFileLoad::State;
  ToolsFileLoad load;
  std::string text;
  try {
    if (!readSetupFile(ops, path, text, kLargestToolsFile)) return load;
  } catch (const FatalError& failure) {
    load.state = State::unreadable;
    load.problem = std::string(toolsFileName) + " cannot be read (" + failure.what() + ")";
    return load;
  }
  const std::string_view title(toolsFileTitle);
  const bool titled = text.starts_with(title) &&
                      (text.size() == title.size() || text[title.size()] == '\r' || text[title.size()] == '\n');
  if (!text.empty() && !titled) {
    load.state = State::foreign;
    load.problem = std::string(toolsFileName) + " does not start with \"" + toolsFileTitle + "\"";
    return load;
  }
  load.state = text.empty() ? State::none : State::read;
  load.read = readToolsText(text);
  return load;
}

void saveToolsFile(FileOps& ops, const std::string& path, const ToolsSettings& settings) {
  endOnFailure(saveWholeFile(ops, path, toolsText(settings)), "setup tools");
}

}  // namespace balanzo
