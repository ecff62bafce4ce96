// The real terminal on Windows: keys from the standard input, the screen on
// the standard output.
//
// A console (the classic console window, Windows Terminal, wine's console)
// is used through the console API: key records in (see windows_keys.h),
// cell records out (windows_console_screen.h), its modes saved and put back
// on every way out (windows_console_guard.h), its control events turned into
// keys or an end (windows_console_events.h). Input or output that is not a
// console (a pipe, a file) is bytes as on POSIX: keys through the key
// decoder, the screen through the screen renderer.
#pragma once

#include <windows.h>

#include <memory>
#include <optional>
#include <string>

#include "console/terminal.h"
#include "terminal/key_decoder.h"
#include "terminal/key_wait.h"
#include "terminal/screen_renderer.h"
#include "terminal/size_notice.h"
#include "terminal/windows/windows_byte_stream.h"
#include "terminal/windows/windows_console_events.h"
#include "terminal/windows/windows_console_guard.h"
#include "terminal/windows/windows_console_screen.h"
#include "terminal/windows/windows_keys.h"

namespace balanzo {

class WindowsTerminal final : public Terminal {
 public:
  // Throws TerminalTooSmall when the output is a console window of fewer
  // than 80 columns or 24 rows.
  WindowsTerminal(HANDLE input, HANDLE output);
  ~WindowsTerminal() override;
  WindowsTerminal(const WindowsTerminal&) = delete;
  WindowsTerminal& operator=(const WindowsTerminal&) = delete;

  bool waitForKeys(std::vector<Key>& keys, int timeoutMs) override;
  // Sources are HANDLEs (events an overlapped read signals), waited on with
  // the keys' own; at most kMaxSources of them.
  bool waitForKeysOrSources(std::vector<Key>& keys, std::span<const std::intptr_t> sources, int timeoutMs,
                            bool& sourceReady) override;
  static constexpr std::size_t kMaxSources = MAXIMUM_WAIT_OBJECTS - 2;
  void show(const ScreenView& view) override;
  void bell() override;
  bool interactive() const override { return interactive_; }
  std::int64_t nowMs() override;

 private:
  static ConsoleWindow checkedWindow(HANDLE output);
  // Acts on control events: throws ProgramExit for a request to end, queues
  // the keys of Ctrl-C and Ctrl-Break.
  void handleEvents(std::vector<Key>& keys);
  void readConsoleInput(std::vector<Key>& keys);
  void readStreamInput(std::vector<Key>& keys);
  void endInput(std::vector<Key>& keys);
  void writeOut(std::string_view bytes);

  HANDLE input_;
  HANDLE output_;
  bool inputIsConsole_;
  bool outputIsConsole_;
  bool interactive_;
  ConsoleWindow window_;  // checked before any of the members below exists
  WindowsConsoleGuard guard_;
  ConsoleEventWatch events_;
  BreakPairing breaks_;  // a Ctrl-Break as a key record and as a control event is one press
  std::optional<ConsoleScreen> screen_;      // output is a console
  std::optional<ScreenRenderer> renderer_;   // output is bytes
  std::unique_ptr<StreamReader> reader_;     // input is bytes
  KeyDecoder decoder_;
  bool inputEnded_ = false;
  bool outputBroken_ = false;
};

}  // namespace balanzo
