/*
 * Gives the caller ownership of a terminal built on the process's standard input and output
 * handles.
 */
#include <windows.h>

#include "terminal/host_terminal.h"
#include "terminal/windows/windows_terminal.h"

namespace balanzo {

std::unique_ptr<Terminal> openHostTerminal() {
  return std::make_unique<WindowsTerminal>(GetStdHandle(STD_INPUT_HANDLE), GetStdHandle(STD_OUTPUT_HANDLE));
}

}  // namespace balanzo
