/*
 * Opening the terminal here builds a WebTerminal, whose constructor may throw TerminalTooSmall.
 */
#include "terminal/host_terminal.h"
#include "terminal/web/web_terminal.h"

namespace balanzo {

std::unique_ptr<Terminal> openHostTerminal() { return std::make_unique<WebTerminal>(); }

}  // namespace balanzo
