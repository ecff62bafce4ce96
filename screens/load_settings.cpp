/*
 * Reads the sheet from the settings file if there is one; otherwise it shows a notice, and the
 * units question is all that sets up the sheet.
 */
#include "screens/load_settings.h"

#include "screens/page_header.h"
#include "screens/units_question.h"
#include "settings/settings_file.h"

namespace balanzo {

void loadSettings(Console& console, WeightSheet& sheet, const SettingsFile& file) {
  if (!settingsFileExists(file)) {
    console.moveCursor(10, 20);
    console.printLine("Initialization file does not exist");
    console.pauseSeconds(3);
    console.clearScreen();
    drawPageHeader(console);
    askUnits(console, sheet);
    return;
  }
  readSettingsFile(sheet, file);
}

}  // namespace balanzo
