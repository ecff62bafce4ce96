/*
 * Builds a PosixTerminal on standard input and output; its constructor already takes the terminal
 * over.
 */
#include <unistd.h>

#include "terminal/host_terminal.h"
#include "terminal/posix/posix_terminal.h"

namespace balanzo {

std::unique_ptr<Terminal> openHostTerminal() {
  return std::make_unique<PosixTerminal>(STDIN_FILENO, STDOUT_FILENO);
}

}  // namespace balanzo
