// BALANZO: corner weights for the track. main answers --help, --version and
// plan; otherwise it owns the terminal, the file operations, the console and the
// weight sheet for the whole run and hands them to the main loop (with
// --live, to the live main loop, its sources opened before the terminal is
// taken).
#include <cstdio>
#include <exception>
#include <memory>
#include <span>

#include "command_line.h"
#include "console/console.h"
#include "core/program_errors.h"
#include "live/feed_sources.h"
#include "live_command_line.h"
#include "screens/live_main_loop.h"
#include "screens/main_loop.h"
#include "settings/settings_file.h"
#include "sheet/weight_sheet.h"
#include "terminal/host_arguments.h"
#include "terminal/host_terminal.h"
#include "terminal/pc_charset.h"

int main(int argc, char** argv) {
  const balanzo::HostArguments hostArguments(argc, argv);
  try {
    const balanzo::LiveCommandLine live = balanzo::takeLiveCommandLine(hostArguments.list());
    if (live.problem) return balanzo::printCommandLineAnswer({2, {}, *live.problem}, stdout, stderr);
    const std::span<const char* const> arguments(live.rest);
    {
      const auto files = balanzo::makeHostFileOps();
      if (const auto answer = balanzo::answerCommandLine(arguments, *files)) {
        return balanzo::printCommandLineAnswer(*answer, stdout, stderr);
      }
    }
    const balanzo::RunOptions options = balanzo::runOptions(arguments);
    // The sources and the recording are opened before the terminal is taken:
    // one that cannot be opened is told on stderr, as any start-up failure.
    balanzo::LiveReadings readings;
    std::unique_ptr<balanzo::LineRecorder> recorder;
    if (live.live.live()) {
      const auto files = balanzo::makeHostFileOps();
      readings.sources = balanzo::openFeedSources(live.live, *files, balanzo::steadyClock());
      recorder = balanzo::openRecorder(live.live);
      readings.clock = &balanzo::steadyClock();
      readings.recorder = recorder.get();
    }
    const auto terminal = balanzo::openHostTerminal();
    // A terminating signal also ends a load or a save that is under way.
    const auto fileOps = balanzo::makeHostFileOps([&terminal] { return terminal->stopStatus(); });
    const balanzo::SettingsFile settingsFile(*fileOps, balanzo::settingsFileName);
    balanzo::Console console(*terminal);
    balanzo::WeightSheet sheet;
    const balanzo::ProgramFeatures features{.setupTools = options.tools,
                                            .charset = {balanzo::pcGlyph, balanzo::pcCodeOfTyped}};
    if (live.live.live()) {
      return balanzo::runLiveProgram(console, sheet, settingsFile, std::move(readings), features);
    }
    return balanzo::runProgram(console, sheet, settingsFile, features);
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
