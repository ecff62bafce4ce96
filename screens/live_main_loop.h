// The main screen with live readings (balanzo --live): the specified main
// screen, its table, menu and keys as they are, with the corners following
// the settled readings of the pads into the sheet, so that every share
// follows as it would for typed corners. Beside it: the state of each corner
// and the sources (screens/live_status.h), the feed's messages, and the live
// keys of the menu (screens/menu.h): L holds the set and follows again, Z
// zeroes the stable pads and undoes that. A corner typed by hand is held at
// what was typed until L or W lets it follow again. Only settled readings
// ever reach the sheet, and S saves the sheet the screen was drawn from.
#pragma once

#include <vector>

#include "console/console.h"
#include "live/live_feed.h"
#include "screens/main_loop.h"
#include "settings/settings_file.h"
#include "sheet/weight_sheet.h"

namespace balanzo {

// What the live main screen reads from: the opened sources, the settling's
// rules, the clock the sources go by (the readings' times; null: the
// terminal's) and the recorder (null: none). The feed is made once the
// sheet is loaded, in the sheet's unit.
struct LiveReadings {
  std::vector<FeedSource> sources;
  FeedSettings settings;
  const Clock* clock = nullptr;
  LineRecorder* recorder = nullptr;
};

void runLiveMainLoop(Console& console, WeightSheet& sheet, const SettingsFile& file, LiveReadings readings,
                     const ProgramFeatures& features = {});

// runLiveMainLoop as runProgram runs the main loop: a failure shown through
// stopWithError; the exit status.
int runLiveProgram(Console& console, WeightSheet& sheet, const SettingsFile& file, LiveReadings readings,
                   const ProgramFeatures& features = {});

}  // namespace balanzo
