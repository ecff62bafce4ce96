// The setup tools screen (menu key 6 with balanzo --tools): the targets and
// the car, the table of measured, target and change per corner and share,
// the ballast and the wedge, and the setups log. Escape goes back to the
// main screen. The targets and the car are kept in balanzo-tools.ini beside
// balanzo.ini, the log in balanzo-setups.csv; balanzo.ini is never written
// here.
#pragma once

#include <functional>

#include "console/console.h"
#include "settings/settings_file.h"
#include "setup/log_text.h"
#include "setup/setups_log.h"
#include "sheet/weight_sheet.h"

namespace balanzo {

// With live readings (balanzo --live) the sheet changes while the tools
// stand: they wait through `waitForChange`, which returns true when the
// readings changed the sheet (the tools are drawn again) and false once a
// key is pending; and the setups log takes `entry` (screens/live_main_loop.h
// fills both).
struct ToolsLive {
  std::function<bool()> waitForChange;
  // "live" or "typed", and the corners' spreads, for a snapshot.
  std::function<void(LiveEntry&)> entry;
};

// Runs the tools on the sheet (which they only read) until Escape; leaves
// the screen to be rebuilt by the caller. A file that cannot be read or
// saved is told on the screen's message line, and the tools go on.
// `charset` maps the names and notes of the setups log to its UTF-8.
void runSetupTools(Console& console, const WeightSheet& sheet, const SettingsFile& file, const LocalClock& clock,
                   const PcCharset& charset = {}, const ToolsLive* live = nullptr);

}  // namespace balanzo
