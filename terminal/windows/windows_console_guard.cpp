#include "terminal/windows/windows_console_guard.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>

#include "terminal/windows/windows_console_screen.h"

namespace balanzo {
namespace {

// What the backstops need to put the console back. Filled while disarmed.
struct EmergencyRestore {
  std::atomic<bool> armed{false};
  SavedConsole saved;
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

void putBack(const SavedConsole& saved) noexcept {
  if (saved.outputIsConsole) {
    if (saved.hasWindow) {
      SetConsoleScreenBufferSize(saved.output, saved.bufferSize);
      putConsoleWindowAt(saved.output, saved.windowOrigin);
    }
    SetConsoleCursorInfo(saved.output, &saved.cursor);
    SetConsoleMode(saved.output, saved.outputMode);
  }
  if (saved.inputIsConsole) SetConsoleMode(saved.input, saved.inputMode | ENABLE_EXTENDED_FLAGS);
}

}  // namespace

void emergencyRestoreConsole() noexcept {
  if (!gEmergency.armed.exchange(false)) return;
  putBack(gEmergency.saved);
}

WindowsConsoleGuard::WindowsConsoleGuard(HANDLE input, HANDLE output) {
  registerBackstops();
  saved_.input = input;
  saved_.output = output;
  saved_.inputIsConsole = GetConsoleMode(input, &saved_.inputMode) != 0;
  saved_.outputIsConsole = GetConsoleMode(output, &saved_.outputMode) != 0;
  if (saved_.outputIsConsole && GetConsoleCursorInfo(output, &saved_.cursor) == 0) {
    saved_.cursor = {25, TRUE};
  }
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (saved_.outputIsConsole && GetConsoleScreenBufferInfo(output, &info)) {
    saved_.hasWindow = true;
    saved_.windowOrigin = COORD{info.srWindow.Left, info.srWindow.Top};
    saved_.bufferSize = info.dwSize;
    saved_.lastUsedRow = std::max(info.srWindow.Bottom, info.dwCursorPosition.Y);
  }
}

WindowsConsoleGuard::~WindowsConsoleGuard() { restore(); }

void WindowsConsoleGuard::enter() {
  gEmergency.armed.store(false);
  gEmergency.saved = saved_;
  gEmergency.armed.store(true);  // armed first: a half-made change is undone too
  entered_ = true;
  if (saved_.inputIsConsole) SetConsoleMode(saved_.input, rawInputMode(saved_.inputMode));
  if (saved_.outputIsConsole) {
    SetConsoleMode(saved_.output, saved_.outputMode | ENABLE_PROCESSED_OUTPUT);
    CONSOLE_CURSOR_INFO hidden = saved_.cursor;
    hidden.bVisible = FALSE;
    SetConsoleCursorInfo(saved_.output, &hidden);
    // Nothing below the window: the rows there are blank (the shell's last
    // line is the cursor's), and they come back, blank, at the end.
    if (saved_.hasWindow && saved_.lastUsedRow + 1 < saved_.bufferSize.Y) {
      SetConsoleScreenBufferSize(saved_.output, COORD{saved_.bufferSize.X, static_cast<SHORT>(saved_.lastUsedRow + 1)});
    }
  }
}

void WindowsConsoleGuard::restore() noexcept {
  if (!entered_) return;
  entered_ = false;
  gEmergency.armed.store(false);
  putBack(saved_);
}

}  // namespace balanzo
