// Typing one line on the screen: the line editor's text shown from the
// cursor as it changes, with the cursor in the editor's shape.
#pragma once

#include <string>

#include "console/console.h"

namespace balanzo {

// Edits a line from the cursor until Enter and returns its text. Ctrl-C or
// Ctrl-Break ends the program ("*Break*", status 0).
std::string readLine(Console& console);

}  // namespace balanzo
