/*
 * Turns asynchronous signals into state that ordinary code can poll. Handlers set a flag and write
 * a byte to a self-pipe, which wakes whoever waits on its read end; take() then empties the pipe
 * and collects the flags, while writeAll() watches the same pipe so that a stuck screen cannot
 * hold up a request to end. Crash signals skip this path and restore the terminal inside the
 * handler. The flags and the pipe's write end are file-wide because a handler receives no object,
 * so a second instance would overwrite the first one's state.
 */
#include "terminal/posix/signal_watch.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "core/program_errors.h"
#include "terminal/posix/terminal_guard.h"

namespace balanzo {
namespace {

// The only state a handler may touch.
volatile std::sig_atomic_t gTerminateSignal = 0;
volatile std::sig_atomic_t gResized = 0;
volatile std::sig_atomic_t gSuspend = 0;
volatile std::sig_atomic_t gResumed = 0;
volatile std::sig_atomic_t gWakeFd = -1;

enum class Reaction { terminate, resize, suspend, resume, ignore, crash };

struct Watched {
  int signo;
  Reaction reaction;
};

constexpr Watched kWatched[] = {
    {SIGTERM, Reaction::terminate}, {SIGHUP, Reaction::terminate},
    {SIGINT, Reaction::terminate},  {SIGUSR1, Reaction::terminate},
    {SIGUSR2, Reaction::terminate}, {SIGALRM, Reaction::terminate},
    {SIGVTALRM, Reaction::terminate}, {SIGPROF, Reaction::terminate},
#ifdef SIGPWR
    {SIGPWR, Reaction::terminate},
#endif
#ifdef SIGSTKFLT
    {SIGSTKFLT, Reaction::terminate},
#endif
#ifdef SIGIO
    {SIGIO, Reaction::terminate},
#elif defined(SIGPOLL)
    {SIGPOLL, Reaction::terminate},
#endif
#ifdef SIGLOST
    {SIGLOST, Reaction::terminate},
#endif
    {SIGWINCH, Reaction::resize},   {SIGTSTP, Reaction::suspend},
    {SIGCONT, Reaction::resume},    {SIGPIPE, Reaction::ignore},
    {SIGXFSZ, Reaction::ignore},    {SIGSEGV, Reaction::crash},
    {SIGBUS, Reaction::crash},      {SIGFPE, Reaction::crash},
    {SIGILL, Reaction::crash},      {SIGABRT, Reaction::crash},
    {SIGQUIT, Reaction::crash},     {SIGTRAP, Reaction::crash},
    {SIGSYS, Reaction::crash},      {SIGXCPU, Reaction::crash},
};

// Saves errno because the handler may interrupt code between a failed call and its look at errno.
// A full pipe loses the byte harmlessly: it is readable already.
void wake() {
  const int saved = errno;
  if (gWakeFd >= 0) {
    const char byte = 1;
    [[maybe_unused]] ssize_t n = write(gWakeFd, &byte, 1);
  }
  errno = saved;
}

extern "C" void onTerminate(int signo) {
  // The first request wins: SIGTERM followed by SIGHUP still ends with SIGTERM's status.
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

struct sigaction actionFor(Reaction reaction) {
  struct sigaction action = {};
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  switch (reaction) {
    case Reaction::terminate:
      // Not restarted: a write blocked on a screen that takes nothing
      // returns, and the program goes on to end.
      action.sa_handler = onTerminate;
      action.sa_flags = 0;
      break;
    case Reaction::resize: action.sa_handler = onResize; break;
    case Reaction::suspend: action.sa_handler = onSuspend; break;
    case Reaction::resume: action.sa_handler = onResume; break;
    case Reaction::ignore: action.sa_handler = SIG_IGN; break;
    case Reaction::crash:
      action.sa_handler = onCrash;
      // SA_NODEFER leaves the signal unblocked in its own handler, so the raise() there takes
      // effect at once.
      action.sa_flags = static_cast<int>(SA_RESETHAND | SA_NODEFER);
      break;
  }
  return action;
}

void makeNonBlocking(int fd) {
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  fcntl(fd, F_SETFD, FD_CLOEXEC);
}

[[noreturn]] void failSetup(int error) {
  // No descriptor left: the failure the settings file's table names too.
  if (error == EMFILE || error == ENFILE) throw FatalError("balanzo: Too many files");
  throw FatalError(std::string("balanzo: cannot watch for signals: ") + std::strerror(error), {},
                   2);
}

}  // namespace

SignalWatch::SignalWatch() {
  if (pipe(pipe_) != 0) failSetup(errno);
  makeNonBlocking(pipe_[0]);
  makeNonBlocking(pipe_[1]);
  // Flags and wake descriptor are set before any handler is installed; a signal arriving during
  // the loop below is therefore kept, not wiped.
  gTerminateSignal = 0;
  gResized = 0;
  gSuspend = 0;
  gResumed = 0;
  gWakeFd = pipe_[1];
  auto watch = [this](int signo, Reaction reaction) {
    struct sigaction action = actionFor(reaction);
    struct sigaction previous = {};
    // Only signals whose action was really replaced are remembered, so the destructor touches no
    // others.
    if (sigaction(signo, &action, &previous) == 0) previous_.emplace_back(signo, previous);
  };
  for (const Watched& watched : kWatched) watch(watched.signo, watched.reaction);
#if defined(SIGRTMIN) && defined(SIGRTMAX)
  // A loop rather than table entries, since the C library may work out these bounds at run time.
  for (int signo = SIGRTMIN; signo <= SIGRTMAX; ++signo) watch(signo, Reaction::terminate);
#endif
}

SignalWatch::~SignalWatch() {
  // Newest first, so a number watched twice would end with its oldest action. The handlers go
  // before the pipe closes; otherwise a late one could write to a reused descriptor.
  for (auto it = previous_.rbegin(); it != previous_.rend(); ++it) {
    sigaction(it->first, &it->second, nullptr);
  }
  gWakeFd = -1;
  close(pipe_[0]);
  close(pipe_[1]);
}

void SignalWatch::drain() {
  char buffer[64];
  while (read(pipe_[0], buffer, sizeof buffer) > 0) {
  }
}

SignalEvents SignalWatch::take() {
  // Emptied before the flags are read: a signal landing in between leaves its byte behind and
  // wakes the next wait. The other order could swallow the byte of a flag not yet seen.
  drain();
  SignalEvents events;
  events.terminateSignal = gTerminateSignal;
  events.resized = gResized != 0;
  gResized = 0;
  events.suspend = gSuspend != 0;
  gSuspend = 0;
  events.resumed = gResumed != 0;
  gResumed = 0;
  return events;
}

bool SignalWatch::terminating() const { return gTerminateSignal != 0; }

// SIGTERM, number 15, gives 143.
int SignalWatch::stopStatus() const { return gTerminateSignal != 0 ? 128 + gTerminateSignal : 0; }

WriteEnd SignalWatch::writeAll(int fd, std::string_view bytes, int& errorCode) {
  errorCode = 0;
  const int flags = fcntl(fd, F_GETFL);
  // As writeFully: a blocking descriptor is written once poll() has found
  // room, a non-blocking one tried first.
  bool waitFirst = flags >= 0 && (flags & O_NONBLOCK) == 0;
  while (!bytes.empty()) {
    if (terminating()) return WriteEnd::terminated;
    if (waitFirst) {
      // Room, or a signal. Only the pipe is emptied: the flags stay set for
      // the next wait for keys.
      pollfd fds[2] = {{fd, POLLOUT, 0}, {pipe_[0], POLLIN, 0}};
      if (poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        errorCode = errno;
        return WriteEnd::refused;
      }
      // The loop then checks terminating() again: a resize resumes the wait, a request to end
      // leaves. Errors on the screen's own descriptor are not examined here, as the write below
      // reports them with their errno.
      if (fds[1].revents != 0) {
        drain();
        continue;
      }
    }
    const ssize_t n = write(fd, bytes.data(), std::min(bytes.size(), kWriteChunk));
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      waitFirst = true;
      continue;
    }
    // A write that returns 0 sets no errno, so EIO stands in for it.
    errorCode = n == 0 ? EIO : errno;
    return WriteEnd::refused;
  }
  return WriteEnd::done;
}

}  // namespace balanzo
