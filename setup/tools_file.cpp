#include "setup/tools_file.h"

#include <array>
#include <optional>

#include "numbers/number_text.h"
#include "settings/status.h"
#include "settings/whole_file_save.h"
#include "setup/setup_file_access.h"

namespace balanzo {

namespace {

constexpr std::string_view kTitle = "BALANZO setup tools";
constexpr std::string_view kEnd = "end";
// Far more than the file ever holds.
constexpr std::size_t kLargestToolsFile = 64 * 1024;

// Each value with its name in the file, in file order.
struct Entry {
  const char* name;
  double* value;
  std::optional<double>* optional;
};

template <class Settings>
auto entriesOf(Settings& s) {
  return std::array<Entry, 8>{{
      {"minimum total", nullptr, &s.targets.minimumTotal},
      {"front", &s.targets.front, nullptr},
      {"right", &s.targets.right, nullptr},
      {"cross", &s.targets.cross, nullptr},
      {"wheelbase", &s.car.wheelbase, nullptr},
      {"track", &s.car.track, nullptr},
      {"weight per turn", nullptr, &s.car.weightPerTurn},
      {"tolerance", &s.tolerance, nullptr},
  }};
}

std::string valueText(double value) { return numberToText(static_cast<float>(value)); }

std::optional<double> numberIn(std::string_view text) {
  const ParsedNumber number = textToNumber(text, NumberKind::float32);
  if (number.error != NumberError::none || number.next != text.size()) return std::nullopt;
  return number.value;
}

void readLine(std::string_view line, ToolsSettings& settings) {
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return;
  const std::string_view name = line.substr(0, equals);
  const std::string_view value = line.substr(equals + 1);
  for (const Entry& entry : entriesOf(settings)) {
    if (name != entry.name) continue;
    if (entry.optional != nullptr && value.empty()) {
      entry.optional->reset();
    } else if (const auto number = numberIn(value); number && !value.empty()) {
      if (entry.optional != nullptr) {
        *entry.optional = *number;
      } else {
        *entry.value = *number;
      }
    }
  }
}

}  // namespace

std::string toolsText(const ToolsSettings& settings) {
  ToolsSettings copy = settings;
  std::string text(kTitle);
  text.append("\r\n");
  for (const Entry& entry : entriesOf(copy)) {
    text.append(entry.name).push_back('=');
    if (entry.optional != nullptr) {
      if (*entry.optional) text.append(valueText(**entry.optional));
    } else {
      text.append(valueText(*entry.value));
    }
    text.append("\r\n");
  }
  text.append(kEnd).append("\r\n");
  return text;
}

ToolsSettings readToolsText(std::string_view text) {
  ToolsSettings settings;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line == kEnd) break;
    readLine(line, settings);
  }
  return settings;
}

ToolsSettings loadToolsFile(FileOps& ops, const std::string& path) {
  std::string text;
  if (!readSetupFile(ops, path, text, kLargestToolsFile)) return {};
  return readToolsText(text);
}

void saveToolsFile(FileOps& ops, const std::string& path, const ToolsSettings& settings) {
  endOnFailure(saveWholeFile(ops, path, toolsText(settings)), "setup tools");
}

}  // namespace balanzo
