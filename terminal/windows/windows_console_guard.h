// The one owner of the Windows console's settings: the input and output
// modes, the cursor's size and visibility and the window's place in the
// screen buffer, as found at the start (the buffer itself is never changed).
// They are put back by restore(), by the destructor, by an atexit backstop,
// by an unhandled-exception filter and when the console is closed, the user
// logs off or the system shuts down (see windows_console_events.h).
#pragma once

#include <windows.h>

namespace balanzo {

// The console's settings as found at the start, and which handles are a
// console at all.
struct SavedConsole {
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

class WindowsConsoleGuard {
 public:
  // Either handle may be a pipe or a file: only a console is changed.
  WindowsConsoleGuard(HANDLE input, HANDLE output);
  ~WindowsConsoleGuard();
  WindowsConsoleGuard(const WindowsConsoleGuard&) = delete;
  WindowsConsoleGuard& operator=(const WindowsConsoleGuard&) = delete;

  // Keys one at a time as key records (no line editing, no echo, Ctrl-C a
  // key rather than a signal, resizes reported), the bell sounded by the
  // character 7, the cursor hidden.
  void enter();
  // Puts everything back as found. A second call does nothing.
  void restore() noexcept;

 private:
  SavedConsole saved_;
  bool entered_ = false;
};

// Puts the guarded console back from what was saved; safe from another
// thread and from a crash; does nothing once it has been restored.
void emergencyRestoreConsole() noexcept;

}  // namespace balanzo
