#pragma once

#include "console/console.h"
#include "settings/settings_file.h"
#include "setup/log_text.h"
#include "setup/setups_log.h"
#include "sheet/weight_sheet.h"

namespace balanzo {

// What the program offers beyond the main screen's own keys.
struct ProgramFeatures {
  // balanzo --tools: menu key 6 opens the setup tools (screens/setup_tools.h).
  bool setupTools = false;
  // The setups log's dates.
  LocalClock clock = platformLocalTime;
  // The PC character set against Unicode, for the setups log's UTF-8.
  PcCharset charset = {};
};

// Start-up and the main key loop, until Escape; the sheet is loaded from and
// saved to `file`.
void runMainLoop(Console& console, WeightSheet& sheet, const SettingsFile& file,
                 const ProgramFeatures& features = {});

// The whole program on a console: runMainLoop, with a failure that nothing
// handled shown through stopWithError. Returns the exit status: 0 after
// Escape, Ctrl-C at a prompt or the end of the input, 255 after a failure.
int runProgram(Console& console, WeightSheet& sheet, const SettingsFile& file,
               const ProgramFeatures& features = {});

}  // namespace balanzo
