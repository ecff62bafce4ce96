// Shows the console on the real terminal and echoes each key as its codes
// ("key 97", "key 0 72"), until Escape. E stops with the error "Overflow".
// Used by tests/e2e/console_e2e.sh; also handy for trying a terminal's keys.
#include <iostream>
#include <string>

#include "console/console.h"
#include "core/program_errors.h"
#include "terminal/host_terminal.h"
#include "terminal/size_notice.h"

namespace {

// A key without a character shows as 0 and its scan code.
std::string describe(balanzo::Key key) {
  std::string text = "key";
  if (key.extended) text += " 0";
  return text + " " + std::to_string(key.code);
}

int run() {
  const auto terminal = balanzo::openHostTerminal();
  balanzo::Console console(*terminal);
  try {
    console.setColors(15, 0);
    console.clearScreen();
    console.printLine("BALANZO console demo");
    console.printLine("Each key is shown by its codes. Escape ends, E stops with an error.");
    console.printLine("");
    for (;;) {
      const balanzo::Key key = console.takeKey();
      if (key == balanzo::charKey(balanzo::code::Escape)) return 0;
      if (key == balanzo::charKey('E')) console.stopWithError("Overflow");
      console.printLine(describe(key));
    }
  } catch (const balanzo::FatalError& error) {
    console.stopWithError(error.what(), error.location());
  }
}

}  // namespace

int main() {
  try {
    return run();
  } catch (const balanzo::ProgramExit& exit) {
    return exit.status;
  } catch (const balanzo::TerminalTooSmall& error) {
    std::cerr << error.what() << '\n';
    return 1;
  }
}
