#include "terminal/windows/windows_console_events.h"

#include <atomic>

#include "terminal/windows/windows_console_guard.h"

namespace balanzo {
namespace {

// The only state the handler touches.
std::atomic<int> gInterrupts{0};
std::atomic<int> gBreaks{0};
std::atomic<int> gEndStatus{0};
std::atomic<HANDLE> gWake{nullptr};

// How long the handler gives the program to end by itself: Windows ends the
// process about five seconds after a close.
constexpr DWORD kEndGraceMs = 4000;

void wake() {
  if (HANDLE event = gWake.load(); event != nullptr) SetEvent(event);
}

}  // namespace

BOOL WINAPI onConsoleControlEvent(DWORD type) {
  switch (type) {
    case CTRL_C_EVENT:
      ++gInterrupts;
      wake();
      return TRUE;
    case CTRL_BREAK_EVENT:
      ++gBreaks;
      wake();
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT: {
      int none = 0;
      gEndStatus.compare_exchange_strong(
          none, type == CTRL_CLOSE_EVENT ? kConsoleClosedStatus : kSessionEndStatus);
      wake();
      // The program unwinds and ends on its own thread, which ends this one
      // too; if it is stuck, the console is put back from here.
      Sleep(kEndGraceMs);
      emergencyRestoreConsole();
      return TRUE;
    }
    default:
      return FALSE;
  }
}

ConsoleEventWatch::ConsoleEventWatch() : wake_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {
  gInterrupts = 0;
  gBreaks = 0;
  gEndStatus = 0;
  gWake = wake_;
  SetConsoleCtrlHandler(onConsoleControlEvent, TRUE);
}

ConsoleEventWatch::~ConsoleEventWatch() {
  SetConsoleCtrlHandler(onConsoleControlEvent, FALSE);
  gWake = nullptr;
  if (wake_ != nullptr) CloseHandle(wake_);
}

ConsoleEvents ConsoleEventWatch::take() {
  ConsoleEvents events;
  events.interrupts = gInterrupts.exchange(0);
  events.breaks = gBreaks.exchange(0);
  events.endStatus = gEndStatus.load();
  return events;
}

}  // namespace balanzo
