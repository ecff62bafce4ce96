// BALANZO: corner weights for the track. main answers --help, --version and
// plan; otherwise it owns the terminal, the file operations, the console and the
// weight sheet for the whole run and hands them to the main loop.
#include <cstdio>
#include <exception>
#include <span>

#include "command_line.h"
#include "console/console.h"
#include "core/program_errors.h"
#include "screens/main_loop.h"
#include "settings/settings_file.h"
#include "sheet/weight_sheet.h"
#include "terminal/host_terminal.h"
#include "terminal/pc_charset.h"

int main(int argc, char** argv) {
  const std::span<const char* const> arguments(argv + 1, argc > 0 ? static_cast<std::size_t>(argc - 1) : 0);
  try {
    {
      const auto files = balanzo::makeHostFileOps();
      if (const auto answer = balanzo::answerCommandLine(arguments, *files)) {
        return balanzo::printCommandLineAnswer(*answer, stdout, stderr);
      }
    }
    const balanzo::RunOptions options = balanzo::runOptions(arguments);
    const auto terminal = balanzo::openHostTerminal();
    // A terminating signal also ends a load or a save that is under way.
    const auto fileOps = balanzo::makeHostFileOps([&terminal] { return terminal->stopStatus(); });
    const balanzo::SettingsFile settingsFile(*fileOps, balanzo::settingsFileName);
    balanzo::Console console(*terminal);
    balanzo::WeightSheet sheet;
    return balanzo::runProgram(console, sheet, settingsFile,
                               {.setupTools = options.tools, .charset = {balanzo::pcGlyph, balanzo::pcCodeOfTyped}});
  } catch (const balanzo::FatalError& failure) {
    // The terminal could not be taken: nothing was drawn.
    std::fprintf(stderr, "%s\n", failure.what());
    return failure.status();
  } catch (const balanzo::ProgramExit& exit) {
    return exit.status;  // a signal while the terminal was being set up or restored
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "balanzo: %s\n", failure.what());
    return 2;
  } catch (...) {
    std::fprintf(stderr, "balanzo: unexpected failure\n");
    return 2;
  }
}
