#include "terminal/windows/windows_console_guard.h"

#include <atomic>
#include <cstdlib>

#include "terminal/windows/windows_console_screen.h"

namespace balanzo {
namespace {

// What the backstops need to put the console back. Filled while disarmed.
struct EmergencyRestore {
  std::atomic<bool> armed{false};
  HANDLE input = INVALID_HANDLE_VALUE;
  HANDLE output = INVALID_HANDLE_VALUE;
  bool inputIsConsole = false;
  bool outputIsConsole = false;
  DWORD inputMode = 0;
  DWORD outputMode = 0;
  CONSOLE_CURSOR_INFO cursor{25, TRUE};
  bool hasWindow = false;
  COORD windowOrigin{0, 0};
};
EmergencyRestore gEmergency;

LPTOP_LEVEL_EXCEPTION_FILTER gPreviousFilter = nullptr;

void restoreAtExit() { emergencyRestoreConsole(); }

LONG WINAPI restoreOnCrash(EXCEPTION_POINTERS* exception) {
  emergencyRestoreConsole();
  return gPreviousFilter != nullptr ? gPreviousFilter(exception) : EXCEPTION_CONTINUE_SEARCH;
}

void registerBackstops() {
  static const bool registered = [] {
    std::atexit(restoreAtExit);
    gPreviousFilter = SetUnhandledExceptionFilter(restoreOnCrash);
    return true;
  }();
  (void)registered;
}

// The modes that make the console deliver keys one at a time: Ctrl-C as a
// key record, resizes as records, no mouse, no virtual-terminal sequences.
// Quick-edit selection is left as the user has it.
DWORD rawInputMode(DWORD saved) {
  DWORD mode = saved & ENABLE_QUICK_EDIT_MODE;
  return mode | ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS;
}

void putBack(HANDLE input, HANDLE output, bool inputIsConsole, bool outputIsConsole, DWORD inputMode,
             DWORD outputMode, const CONSOLE_CURSOR_INFO& cursor, bool hasWindow, COORD windowOrigin) noexcept {
  if (outputIsConsole) {
    if (hasWindow) putConsoleWindowAt(output, windowOrigin);
    SetConsoleCursorInfo(output, &cursor);
    SetConsoleMode(output, outputMode);
  }
  if (inputIsConsole) SetConsoleMode(input, inputMode | ENABLE_EXTENDED_FLAGS);
}

}  // namespace

void emergencyRestoreConsole() noexcept {
  if (!gEmergency.armed.exchange(false)) return;
  putBack(gEmergency.input, gEmergency.output, gEmergency.inputIsConsole, gEmergency.outputIsConsole,
          gEmergency.inputMode, gEmergency.outputMode, gEmergency.cursor, gEmergency.hasWindow,
          gEmergency.windowOrigin);
}

WindowsConsoleGuard::WindowsConsoleGuard(HANDLE input, HANDLE output) : input_(input), output_(output) {
  registerBackstops();
  inputIsConsole_ = GetConsoleMode(input_, &savedInputMode_) != 0;
  outputIsConsole_ = GetConsoleMode(output_, &savedOutputMode_) != 0;
  if (outputIsConsole_ && GetConsoleCursorInfo(output_, &savedCursor_) == 0) {
    savedCursor_ = {25, TRUE};
  }
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (outputIsConsole_ && GetConsoleScreenBufferInfo(output_, &info)) {
    hasWindow_ = true;
    savedWindowOrigin_ = COORD{info.srWindow.Left, info.srWindow.Top};
  }
}

WindowsConsoleGuard::~WindowsConsoleGuard() { restore(); }

void WindowsConsoleGuard::enter() {
  gEmergency.armed.store(false);
  gEmergency.input = input_;
  gEmergency.output = output_;
  gEmergency.inputIsConsole = inputIsConsole_;
  gEmergency.outputIsConsole = outputIsConsole_;
  gEmergency.inputMode = savedInputMode_;
  gEmergency.outputMode = savedOutputMode_;
  gEmergency.cursor = savedCursor_;
  gEmergency.hasWindow = hasWindow_;
  gEmergency.windowOrigin = savedWindowOrigin_;
  gEmergency.armed.store(true);  // armed first: a half-made change is undone too
  entered_ = true;
  if (inputIsConsole_) SetConsoleMode(input_, rawInputMode(savedInputMode_));
  if (outputIsConsole_) {
    SetConsoleMode(output_, savedOutputMode_ | ENABLE_PROCESSED_OUTPUT);
    CONSOLE_CURSOR_INFO hidden = savedCursor_;
    hidden.bVisible = FALSE;
    SetConsoleCursorInfo(output_, &hidden);
  }
}

void WindowsConsoleGuard::restore() noexcept {
  if (!entered_) return;
  entered_ = false;
  gEmergency.armed.store(false);
  putBack(input_, output_, inputIsConsole_, outputIsConsole_, savedInputMode_, savedOutputMode_,
          savedCursor_, hasWindow_, savedWindowOrigin_);
}

}  // namespace balanzo
