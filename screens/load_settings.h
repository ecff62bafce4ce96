// The settings file as the main loop sees it: presence test at start-up,
// loading (or the units question when there is no file), saving on S.
#pragma once

#include "console/console.h"
#include "settings/settings_file.h"
#include "sheet/weight_sheet.h"

namespace balanzo {

// Fills the sheet from balanzo.ini. Without the file: the notice
// "Initialization file does not exist" at row 10, column 20 for three
// seconds (a key ends the wait and stays pending), a cleared screen with the
// page header, and the units question. Failures throw FatalError.
void loadSettings(Console& console, WeightSheet& sheet);

// settingsFileExists() and saveSettings() come with settings/settings_file.h.

}  // namespace balanzo
