// The console's control events, turned into something the key wait can
// see: the handler (which Windows runs on a thread of its own) only counts
// the event and sets an event object, and the wait
// (WindowsTerminal::waitForKeys) acts on it.
//
//   Ctrl-C               the key code 3 (where the console sends it as an
//                        event rather than a key record)
//   Ctrl-Break           the Break key
//   console closed       the program ends (status 129, as a hung-up
//                        terminal on POSIX), console restored
//   logoff, shutdown     the program ends (status 143, as SIGTERM)
// For the last three the handler waits for the program to end; should it
// not end within a few seconds, the handler puts the console back itself
// before Windows ends the process.
#pragma once

#include <windows.h>

namespace balanzo {

struct ConsoleEvents {
  int interrupts = 0;  // Ctrl-C events
  int breaks = 0;      // Ctrl-Break events
  int endStatus = 0;   // 0: none; else the program is asked to end
};

// Only one exists at a time.
class ConsoleEventWatch {
 public:
  ConsoleEventWatch();
  ~ConsoleEventWatch();
  ConsoleEventWatch(const ConsoleEventWatch&) = delete;
  ConsoleEventWatch& operator=(const ConsoleEventWatch&) = delete;

  // Signalled when an event has arrived.
  HANDLE wakeEvent() const { return wake_; }
  // Reports (and clears) what arrived.
  ConsoleEvents take();

 private:
  HANDLE wake_;
};

// The handler the console calls on its own thread; public so that a test can
// deliver events as the console does.
BOOL WINAPI onConsoleControlEvent(DWORD type);

inline constexpr int kConsoleClosedStatus = 129;
inline constexpr int kSessionEndStatus = 143;

}  // namespace balanzo
