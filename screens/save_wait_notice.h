// The line a screen shows while a save waits for another program that is
// saving the same file (settings/file_turn.h): it appears only after that
// wait has lasted a second, so a screen whose save never waits stays as it
// was.
#pragma once

#include <string>

#include "console/console.h"
#include "settings/file_turn.h"

namespace balanzo {

// "  Waiting for another program to finish with FILE", written over `row`
// and shown at once.
std::string waitText(const std::string& fileName);

// The notice for a save of `fileName` on a screen; `shown`, when given, is
// set once the line is on the screen (which then needs redrawing).
WaitNotice waitNotice(Console& console, int row, std::string fileName, bool* shown = nullptr);

}  // namespace balanzo
