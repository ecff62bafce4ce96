// The terminal of the platform the program runs on, on its standard input
// and output: PosixTerminal, WindowsTerminal or, in a browser, WebTerminal
// on the page's widget, whichever was built (cmake/platform.cmake).
#pragma once

#include <memory>

#include "console/terminal.h"
#include "terminal/size_notice.h"

namespace balanzo {

// Throws TerminalTooSmall (or another FatalError) when the terminal cannot
// be taken.
std::unique_ptr<Terminal> openHostTerminal();

}  // namespace balanzo
