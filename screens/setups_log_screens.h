// The setups log on the screen: the list of snapshots, and the sheet as it
// is now beside one of them.
#pragma once

#include <span>
#include <string>

#include "console/console.h"
#include "setup/log_text.h"
#include "setup/setups_log.h"
#include "sheet/weight_sheet.h"

namespace balanzo {

// Lists the latest snapshots (numbered in file order) and asks which one to
// compare, and with which other (0 or Enter: the sheet); 0, Enter or a
// number that names none at the first question goes back.
// `charset` shows the log's UTF-8 names and notes in the PC set.
// `now` is the setup the tools show for the sheet, compared with a
// snapshot's. Returns the number of the compared snapshot when D was
// pressed at the comparison and Y confirmed its deletion (done by the
// caller), else 0.
std::size_t showSetupsLog(Console& console, const WeightSheet& sheet, std::span<const Snapshot> log,
                          const PcCharset& charset = {}, const SnapshotSetup* now = nullptr);

// The sheet (or another snapshot, shown as `against`, with its setup
// `againstSetup`) beside `snapshot` (number `number`): corners, total and
// shares, and their differences, until a key. A snapshot with a setup has
// two more pages, turned with N: the cars, targets and plans, then the
// ride heights and tyre pressures, each in the other side's units where
// they convert. With `offerDelete`, D there asks whether to delete the
// snapshot: true when Y confirmed it.
bool showComparison(Console& console, const WeightSheet& sheet, const Snapshot& snapshot, std::size_t number,
                    const PcCharset& charset = {}, const std::string& against = "THE SHEET",
                    bool offerDelete = false, const SnapshotSetup* againstSetup = nullptr);

}  // namespace balanzo
