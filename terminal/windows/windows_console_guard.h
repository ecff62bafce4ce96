// The one owner of the Windows console's settings: the input and output
// modes, the cursor's size and visibility, the screen buffer's size and the
// window's place in it, as found at the start. While the program runs the
// buffer ends at the window's last row (the lines above it, the shell's, are
// kept): the wheel has nothing below the grid to scroll to. Where the window
// stands at the top, as in a console of its own, the buffer is exactly the
// window.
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
  COORD bufferSize{0, 0};
  SHORT lastUsedRow = 0;  // the window's last row, or the cursor's when that is lower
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
