#pragma once

#include "console/console.h"

namespace balanzo {

// Rows 13 to 22: the one-key menu.
void drawMenu(Console& console);

}  // namespace balanzo
