#pragma once

#include "console/console.h"

namespace balanzo {

// Full-screen pages that end at the first key and leave a cleared screen with
// the page header for the main loop to complete.
void showAboutPage(Console& console);
void showContactPage(Console& console);
void showHelpPage(Console& console);

}  // namespace balanzo
