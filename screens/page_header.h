#pragma once

#include "console/console.h"

namespace balanzo {

// The banner on rows 1 to 3; always drawn right after clearScreen.
void drawPageHeader(Console& console);

}  // namespace balanzo
