/*
 * Handlers for ordinary signals set a flag and then write a wake-up byte; take() later collects
 * the flags outside any handler. Crash signals go another way: their handler restores the terminal
 * at once and raises the signal again. Flags and wake descriptor are globals, so a second watch
 * would take them from the first. They are set up before the handlers are installed, and the old
 * handlers return before the pipe is closed.
 */
#include "terminal/signal_watch.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <iterator>
#include <cstring>
#include <string>

#include "core/program_errors.h"
#include "terminal/terminal_guard.h"

namespace balanzo {
namespace {

// The only state a handler may touch.
volatile std::sig_atomic_t gTerminateSignal = 0;
volatile std::sig_atomic_t gResized = 0;
volatile std::sig_atomic_t gSuspend = 0;
volatile std::sig_atomic_t gResumed = 0;
volatile std::sig_atomic_t gWakeFd = -1;

// SIGPIPE is ignored: a screen that went away makes write() fail with EPIPE,
// and the program ends through the usual way out with the terminal restored.
constexpr int kWatched[] = {SIGTERM, SIGHUP,  SIGINT,  SIGWINCH, SIGSEGV, SIGBUS, SIGFPE,
                            SIGILL,  SIGABRT, SIGQUIT, SIGPIPE,  SIGTSTP, SIGCONT};

void wake() {
  // A handler can run between a failed call and the check of its errno, which the write here could
  // overwrite.
  const int saved = errno;
  if (gWakeFd >= 0) {
    const char byte = 1;
    [[maybe_unused]] ssize_t n = write(gWakeFd, &byte, 1);
  }
  errno = saved;
}

extern "C" void onTerminate(int signo) {
  // The first request decides the exit status: SIGTERM followed by SIGINT stays SIGTERM.
  if (gTerminateSignal == 0) gTerminateSignal = signo;
  wake();
}

extern "C" void onResize(int) {
  gResized = 1;
  wake();
}

extern "C" void onSuspend(int) {
  gSuspend = 1;
  wake();
}

extern "C" void onResume(int) {
  gResumed = 1;
  wake();
}

// Installed with SA_RESETHAND: raising again takes the default action.
extern "C" void onCrash(int signo) {
  emergencyRestoreTerminal();
  raise(signo);
}

// Non-blocking reads let the loop in take() end on an empty pipe; non-blocking writes keep a
// handler from hanging on a full one, which is readable anyway.
void makeNonBlocking(int fd) {
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  fcntl(fd, F_SETFD, FD_CLOEXEC);
}

}  // namespace

SignalWatch::SignalWatch() {
  if (pipe(pipe_) != 0) throw FatalError(std::string("balanzo: pipe: ") + std::strerror(errno), {}, 2);
  makeNonBlocking(pipe_[0]);
  makeNonBlocking(pipe_[1]);
  gTerminateSignal = 0;
  gResized = 0;
  gSuspend = 0;
  gResumed = 0;
  gWakeFd = pipe_[1];
  static_assert(std::size(kWatched) == std::size(decltype(previous_){}));
  for (std::size_t i = 0; i < std::size(kWatched); ++i) {
    const int signo = kWatched[i];
    struct sigaction action = {};
    sigemptyset(&action.sa_mask);
    if (signo == SIGPIPE) {
      action.sa_handler = SIG_IGN;
    } else if (signo == SIGWINCH || signo == SIGTSTP || signo == SIGCONT) {
      action.sa_handler = signo == SIGWINCH ? onResize : signo == SIGTSTP ? onSuspend : onResume;
      action.sa_flags = SA_RESTART;
    } else if (signo == SIGTERM || signo == SIGHUP || signo == SIGINT) {
      action.sa_handler = onTerminate;
      action.sa_flags = SA_RESTART;
    } else {
      action.sa_handler = onCrash;
      // SA_NODEFER leaves the signal unblocked inside its handler, so the raise() in onCrash()
      // acts at once.
      action.sa_flags = static_cast<int>(SA_RESETHAND | SA_NODEFER);
    }
    sigaction(signo, &action, &previous_[i]);
  }
}

SignalWatch::~SignalWatch() {
  for (std::size_t i = 0; i < std::size(kWatched); ++i) sigaction(kWatched[i], &previous_[i], nullptr);
  gWakeFd = -1;
  close(pipe_[0]);
  close(pipe_[1]);
}

SignalEvents SignalWatch::take() {
  char buffer[64];
  // Emptied before the flags are read: a signal arriving in between leaves its byte, and the next
  // poll() wakes again.
  while (read(pipe_[0], buffer, sizeof buffer) > 0) {
  }
  SignalEvents events;
  // Not cleared, unlike the others: a request to end is reported by every later call too.
  events.terminateSignal = gTerminateSignal;
  events.resized = gResized != 0;
  gResized = 0;
  events.suspend = gSuspend != 0;
  gSuspend = 0;
  events.resumed = gResumed != 0;
  gResumed = 0;
  return events;
}

}  // namespace balanzo
