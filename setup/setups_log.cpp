#include "setup/setups_log.h"

#include <array>
#include <cerrno>
#include <cmath>
#include <optional>

#include "numbers/number_text.h"
#include "settings/whole_file_save.h"
#include "setup/decimal_text.h"
#include "setup/log_text.h"
#include "setup/setup_file_access.h"
#include "setup/setup_plan.h"

namespace balanzo {

namespace {

constexpr std::size_t kFields = 12;
constexpr std::size_t kLiveFields = 5;
// Where a row's setup begins, after the sheet's and the live fields.
constexpr std::size_t kSetupStart = kFields + kLiveFields;

// The fields of one record from `text` at `at`, which moves past the
// record's line end: CR LF, or LF or CR alone from other programs (a line
// end inside quotes is the field's own). A record whose quotes are still
// open at the end of the text is broken: none, and `at` moves only past the
// line it starts on, so that the rows the open quote swallowed are read.
std::optional<std::vector<std::string>> nextRecord(std::string_view text, std::size_t& at) {
  const std::size_t start = at;
  std::vector<std::string> fields(1);
  bool quoted = false;
  while (at < text.size()) {
    const char c = text[at++];
    if (quoted) {
      if (c != '"') {
        fields.back().push_back(c);
      } else if (at < text.size() && text[at] == '"') {
        fields.back().push_back('"');
        ++at;
      } else {
        quoted = false;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      fields.emplace_back();
    } else if (c == '\n') {
      break;
    } else if (c == '\r') {
      if (at < text.size() && text[at] == '\n') ++at;
      break;
    } else {
      fields.back().push_back(c);
    }
  }
  if (!quoted) return fields;
  const std::size_t lineEnd = text.find_first_of("\r\n", start);
  at = lineEnd == std::string_view::npos ? text.size() : lineEnd + 1;
  if (lineEnd != std::string_view::npos && text[lineEnd] == '\r' && at < text.size() && text[at] == '\n') ++at;
  return std::nullopt;
}

std::optional<float> numberIn(const std::string& text) {
  const std::optional<double> number = wholeNumber(text);
  if (!number) return std::nullopt;
  return static_cast<float>(*number);
}

// The setup of a row that has one: fields after the live ones. A field a
// spreadsheet left off the end (some drop trailing empty cells) reads as
// empty, and a value that is not a number (a spreadsheet's own) as none.
SnapshotSetup setupIn(const std::vector<std::string>& fields) {
  const auto field = [&fields](std::size_t i) {
    return kSetupStart + i < fields.size() ? fields[kSetupStart + i] : std::string();
  };
  SnapshotSetup setup{field(0), field(1), field(2), {}};
  for (std::size_t i = 0; i < kSetupValues; ++i) setup.values[i] = numberIn(field(3 + i));
  return setup;
}

std::optional<Snapshot> snapshotIn(const std::vector<std::string>& fields) {
  if (fields.size() < kFields) return std::nullopt;
  Snapshot s{fields[0], fields[1], fields[2], fields[3], 0, 0, 0, 0, 0, 0, 0, 0, {}};
  float* numbers[] = {&s.leftFront, &s.rightFront, &s.leftRear, &s.rightRear,
                      &s.total,     &s.front,      &s.right,    &s.cross};
  for (std::size_t i = 0; i < std::size(numbers); ++i) {
    const auto value = numberIn(fields[4 + i]);
    if (!value) return std::nullopt;
    *numbers[i] = *value;
  }
  if (fields.size() > kSetupStart) s.setup = std::make_shared<const SnapshotSetup>(setupIn(fields));
  return s;
}

// A share as the tools show and store it: from the corners, at 0.01.
float shareHundredths(double share) { return static_cast<float>(*wholeNumber(*fixedText(share, 2))); }

// The header a log begun with this row has.
std::string headerFor(const Snapshot& snapshot, const LiveEntry* live) {
  std::string header = setupsLogHeader;
  if (live != nullptr || snapshot.setup) header.append(setupsLogLiveFields);
  if (snapshot.setup) header.append(setupColumnNames());
  return header;
}

}  // namespace

bool Snapshot::operator==(const Snapshot& o) const {
  const bool sameSetup = setup == o.setup || (setup && o.setup && *setup == *o.setup);
  return sameSetup && name == o.name && date == o.date && note == o.note && units == o.units &&
         leftFront == o.leftFront && rightFront == o.rightFront && leftRear == o.leftRear &&
         rightRear == o.rightRear && total == o.total && front == o.front && right == o.right && cross == o.cross;
}

std::tm platformLocalTime() {
  const std::time_t now = std::time(nullptr);
  // One thread: the library's own buffer is copied at once.
  const std::tm* local = std::localtime(&now);
  return local != nullptr ? *local : std::tm{};
}

std::string dateText(const std::tm& t) {
  std::array<char, 32> buffer{};
  const std::size_t size = std::strftime(buffer.data(), buffer.size(), "%Y-%m-%d %H:%M", &t);
  return std::string(buffer.data(), size);
}

Snapshot snapshotOf(const WeightSheet& sheet, std::string name, std::string note, std::string date) {
  Snapshot s{std::move(name),  std::move(date),  std::move(note),   unitsWord(sheet),
             sheet.leftFront,  sheet.rightFront, sheet.leftRear,    sheet.rightRear,
             sheet.totalWeight, sheet.frontPercent, sheet.rightPercent, sheet.crossPercent, {}};
  const CornerSet corners = cornerSetOf(sheet.leftFront, sheet.rightFront, sheet.leftRear, sheet.rightRear);
  if (corners.total > 0 && std::isfinite(corners.total)) {
    s.front = shareHundredths(corners.front);
    s.right = shareHundredths(corners.right);
    s.cross = shareHundredths(corners.cross);
  }
  return s;
}

std::string csvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string field = "\"";
  for (const char c : text) {
    if (c == '"') field.push_back('"');
    field.push_back(c);
  }
  field.push_back('"');
  return field;
}

std::string snapshotRow(const Snapshot& s, const LiveEntry* live) {
  std::string row = csvField(s.name);
  for (const std::string* text : {&s.date, &s.note, &s.units}) row.append(",").append(csvField(*text));
  for (const float value : {s.leftFront, s.rightFront, s.leftRear, s.rightRear, s.total, s.front, s.right, s.cross}) {
    row.append(",").append(numberToText(value));
  }
  if (live != nullptr) {
    row.append(",").append(csvField(live->entry));
    for (const auto& spread : live->spreads) row.append(",").append(spread ? numberToText(*spread) : std::string());
  } else if (s.setup) {
    row.append(kLiveFields, ',');
  }
  if (s.setup) {
    for (const std::string* text : {&s.setup->car, &s.setup->lengthUnit, &s.setup->pressureUnit}) {
      row.append(",").append(csvField(*text));
    }
    for (const auto& value : s.setup->values) row.append(",").append(value ? numberToText(*value) : std::string());
  }
  row.append("\r\n");
  return row;
}

std::vector<Snapshot> readSetupsLog(std::string_view text) {
  std::vector<Snapshot> snapshots;
  std::size_t at = text.starts_with(kUtf8Mark) ? kUtf8Mark.size() : 0;
  while (at < text.size()) {
    const auto record = nextRecord(text, at);
    if (!record) continue;
    if (auto snapshot = snapshotIn(*record)) snapshots.push_back(std::move(*snapshot));
  }
  return snapshots;
}

std::string withSnapshot(std::string log, const Snapshot& snapshot, const LiveEntry* live) {
  const std::string header = headerFor(snapshot, live);
  if (log.empty()) log.append(kUtf8Mark).append(header).append("\r\n");
  if (log.back() != '\n') log.append("\r\n");
  return log.append(snapshotRow(snapshot, live));
}

Status loadSetupsLog(FileOps& ops, const std::string& path, std::vector<Snapshot>& log) {
  SetupFileRead file = readSetupFile(ops, path, kLargestSetupsLog);
  log = file.status.ok() && file.found ? readSetupsLog(file.content) : std::vector<Snapshot>{};
  return std::move(file.status);
}

Status appendToSetupsLog(FileOps& ops, const std::string& path, const Snapshot& snapshot, std::size_t& number,
                         const WaitNotice& notice, const LiveEntry* live) {
  std::string written;
  const Status appended = updateWholeFile(
      ops, path, kLargestSetupsLog, setupsLogFullMessage,
      [&snapshot, &written, live](const std::string& old) { return written = withSnapshot(old, snapshot, live); },
      notice);
  // Counted in the text written: a reload could fail (or find another
  // program's row after this one) though this row was saved.
  number = appended.ok() ? readSetupsLog(written).size() : 0;
  return appended;
}

std::optional<std::string> withoutSnapshot(std::string_view log, std::size_t number, const Snapshot& expected) {
  std::size_t at = log.starts_with(kUtf8Mark) ? kUtf8Mark.size() : 0;
  std::size_t count = 0;
  while (at < log.size()) {
    const std::size_t start = at;
    const auto record = nextRecord(log, at);
    if (!record) continue;
    const auto snapshot = snapshotIn(*record);
    if (!snapshot || ++count != number) continue;
    if (!(*snapshot == expected)) return std::nullopt;
    return std::string(log.substr(0, start)).append(log.substr(at));
  }
  return std::nullopt;
}

Status deleteFromSetupsLog(FileOps& ops, const std::string& path, std::size_t number, const Snapshot& expected,
                           const WaitNotice& notice) {
  bool found = false;
  const Status deleted = updateWholeFile(
      ops, path, kLargestSetupsLog, setupsLogFullMessage,
      [&](const std::string& old) {
        auto without = withoutSnapshot(old, number, expected);
        found = without.has_value();
        return found ? std::move(*without) : old;
      },
      notice);
  if (deleted.ok() && !found) return Status::failure(ENOENT, setupsLogChangedMessage);
  return deleted;
}

}  // namespace balanzo
