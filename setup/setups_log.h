// The setups log, balanzo-setups.csv beside balanzo.ini: each row a named,
// dated snapshot of the sheet with a note, for comparing one session with
// the next. A file a spreadsheet opens as it is (RFC 4180), in UTF-8 with
// the byte-order mark first (setup/log_text.h: older files of the PC code
// page are read too; a snapshot's texts are the file's): a header row,
// fields quoted where they hold a comma, a quote or a line end (a quote
// doubled inside), CR LF after each row:
//   name,date,note,units,LF,RF,LR,RR,total,front,right,cross
//   Heat 1,2026-06-13 14:05,"soft rear, 2 turns",lbs,270,300,310,280,1160,49.14,50,52.59
// Weights in the program's number forms as the sheet holds them, shares
// from the corners at 0.01 as the tools show them; units "lbs", "kg" or
// empty. A line end is CR LF, or LF or CR alone from other programs; a
// quote left open to the end of the file breaks only its own row. A save
// reads the whole file, appends a row and saves the whole file again in one
// step, in the turn of the other programs appending to it
// (settings/whole_file_save.h: updateWholeFile): rows a spreadsheet added or
// changed stay as they are, and rows that another program added at the same
// moment too. The new text is always the old one and more, so an in-place
// save of it never leaves an old tail.
#pragma once

#include <array>
#include <ctime>
#include <optional>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "settings/file_ops.h"
#include "settings/file_turn.h"
#include "settings/status.h"
#include "setup/snapshot_setup.h"
#include "sheet/weight_sheet.h"

namespace balanzo {

inline constexpr char setupsLogName[] = "balanzo-setups.csv";
inline constexpr char setupsLogHeader[] = "name,date,note,units,LF,RF,LR,RR,total,front,right,cross";
// With live readings (balanzo --live) a row has five more fields: how the
// corners came ("live" when all four came settled from the pads, "typed"
// otherwise) and each corner's spread as it settled (empty for a corner
// typed by hand). A log begun so names them in its header too.
inline constexpr char setupsLogLiveFields[] = ",entry,LF spread,RF spread,LR spread,RR spread";

// A row logged by the setup tools has the car, the targets, the plan and
// the corners' heights and pressures too (setup/snapshot_setup.h), after
// the live fields (empty where the corners were not live): a log begun so
// names all of them in its header; in an older log they stand after the
// names its header has (the header is never rewritten: an append's text
// begins with the whole old one). Read back where a row has any of them;
// shared, not copied, so that a full log of rows without them costs what
// it did.
struct Snapshot {
  std::string name, date, note, units;
  float leftFront = 0, rightFront = 0, leftRear = 0, rightRear = 0;
  float total = 0, front = 0, right = 0, cross = 0;
  std::shared_ptr<const SnapshotSetup> setup;  // none in an older row
  bool operator==(const Snapshot& other) const;
};

// What a row written with live readings has besides (not kept when the log
// is read: the screens show none of it, and a full log must fit the page's
// memory): "live" or "typed", and the spreads of LF, RF, LR and RR.
struct LiveEntry {
  std::string entry;
  std::array<std::optional<float>, 4> spreads{};
};

// The local time now, as the platform's clock gives it; tests give their
// own.
using LocalClock = std::function<std::tm()>;
std::tm platformLocalTime();

// "YYYY-MM-DD HH:MM", which spreadsheets read as a date and time.
std::string dateText(const std::tm& time);

// The sheet's corners, total and shares as a snapshot.
Snapshot snapshotOf(const WeightSheet& sheet, std::string name, std::string note, std::string date);

// One field as RFC 4180 writes it.
std::string csvField(std::string_view text);
// One row, CR LF at its end.
std::string snapshotRow(const Snapshot& snapshot, const LiveEntry* live = nullptr);

// The snapshots of a log's text, in file order: the header row and rows
// that are not snapshots (too few fields, a weight that is not a number)
// are passed over.
std::vector<Snapshot> readSetupsLog(std::string_view text);

// The log's text with the snapshot's row after the rest: the byte-order
// mark and the header first in an empty log, a line end first after a last
// row that has none.
std::string withSnapshot(std::string log, const Snapshot& snapshot, const LiveEntry* live = nullptr);

// The log at `path` into `log` (none yet: empty); failed when the file is
// there but cannot be read, or holds more than kLargestSetupsLog.
Status loadSetupsLog(FileOps& ops, const std::string& path, std::vector<Snapshot>& log);

// The largest log: it is read whole and written whole (the in-place save
// takes up to 1 MiB; a row is about 80 bytes: some 12,000 sessions).
inline constexpr std::size_t kLargestSetupsLog = std::size_t{1} << 20;
// The failure of an append that would make the log larger.
inline constexpr char setupsLogFullMessage[] = "Full at 1 MiB; rename it to begin a new log";

// The snapshot's row added to the log at `path` (none yet: one is made),
// after what the log holds when the append has its turn. Once done,
// `number` is the count of snapshots in the text written, the new one last.
// `notice` is told when the append has waited long for another program.
Status appendToSetupsLog(FileOps& ops, const std::string& path, const Snapshot& snapshot, std::size_t& number,
                         const WaitNotice& notice = {}, const LiveEntry* live = nullptr);

// The log's text without its `number`th snapshot (counted as
// readSetupsLog counts them, from 1), when that row still reads as
// `expected`: its record is cut out, line end and all, and every other
// byte (the header, rows that are not snapshots) stays. None when the log
// holds no such snapshot.
std::optional<std::string> withoutSnapshot(std::string_view log, std::size_t number, const Snapshot& expected);

// The message of a delete that found the snapshot gone or changed (another
// program, or a spreadsheet, changed the log since it was listed).
inline constexpr char setupsLogChangedMessage[] = "The log changed since it was listed";

// Deletes the `number`th snapshot from the log at `path`, in the turn of
// the programs appending to it (updateWholeFile), when it is still
// `expected` there; otherwise the log stays as it is and the failure says
// so (setupsLogChangedMessage).
Status deleteFromSetupsLog(FileOps& ops, const std::string& path, std::size_t number, const Snapshot& expected,
                           const WaitNotice& notice = {});

}  // namespace balanzo
