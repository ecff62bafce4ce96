#include "terminal/posix/terminal_guard.h"

#include <fcntl.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "terminal/escape_sequences.h"

namespace balanzo {
namespace {

// Room for every undo at once: the longest cursor colour and all the rest.
constexpr std::size_t kUndoBytesMax = 128;

// What a signal handler or the atexit backstop needs to put the terminal
// back. Filled by the guard while it is disarmed.
struct EmergencyRestore {
  std::atomic<bool> armed{false};
  int inputFd = -1;
  int outputFd = -1;
  bool hasTermios = false;
  termios saved{};
  char bytes[kUndoBytesMax] = {};
  std::size_t length = 0;
};
EmergencyRestore gEmergency;

void restoreAtExit() { emergencyRestoreTerminal(); }

void registerBackstop() {
  static const bool registered = std::atexit(restoreAtExit) == 0;
  (void)registered;
}

// At once, not after the output drained: raw mode changes only how input is
// read, and a screen that takes nothing must not hold the program.
bool setTermios(int fd, const termios& settings) noexcept {
  while (tcsetattr(fd, TCSANOW, &settings) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

termios rawFrom(termios raw) {
  raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | ISTRIP | IXON | INPCK | PARMRK);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

std::string_view undoOf(TerminalChange change, std::string_view shapeUndo, std::string_view colourUndo) {
  switch (change) {
    case TerminalChange::AutowrapOff: return esc::kAutowrapOn;
    case TerminalChange::CursorHidden: return esc::kCursorShow;
    case TerminalChange::CursorColour: return colourUndo;
    case TerminalChange::CursorShape: return shapeUndo;
    case TerminalChange::Colours: return esc::kAttributesReset;
    case TerminalChange::RawInput: break;
  }
  return {};
}

}  // namespace

std::int64_t monotonicMs() noexcept {
  timespec now = {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

bool writeFully(int fd, std::string_view bytes, int stallLimitMs) noexcept {
  const std::int64_t deadline = stallLimitMs < 0 ? 0 : monotonicMs() + stallLimitMs;
  const int flags = fcntl(fd, F_GETFL);
  // A blocking descriptor is written only once poll() has found room; a
  // non-blocking one is tried first (a pipe's last page may still hold a
  // few bytes that poll() does not count as room).
  bool waitFirst = flags >= 0 && (flags & O_NONBLOCK) == 0;
  while (!bytes.empty()) {
    if (waitFirst) {
      int wait = -1;
      if (stallLimitMs >= 0) {
        const std::int64_t left = deadline - monotonicMs();
        if (left < 0) return false;
        wait = static_cast<int>(left);
      }
      pollfd ready = {fd, POLLOUT, 0};
      const int result = poll(&ready, 1, wait);
      if (result < 0 && errno == EINTR) continue;
      if (result <= 0) return false;
    }
    const ssize_t n = write(fd, bytes.data(), std::min(bytes.size(), kWriteChunk));
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      waitFirst = true;
    } else if (n == 0 || errno != EINTR) {
      return false;
    }
  }
  return true;
}

std::string undoBytes(const std::vector<TerminalChange>& changes, std::string_view shapeUndo,
                      std::string_view colourUndo) {
  std::string bytes;
  for (auto it = changes.rbegin(); it != changes.rend(); ++it) bytes += undoOf(*it, shapeUndo, colourUndo);
  return bytes;
}

void emergencyRestoreTerminal() noexcept {
  if (!gEmergency.armed.exchange(false)) return;
  // A crash must not hang on a terminal that takes nothing.
  writeFully(gEmergency.outputFd, std::string_view(gEmergency.bytes, gEmergency.length), kRestoreStallMs);
  if (gEmergency.hasTermios) setTermios(gEmergency.inputFd, gEmergency.saved);
}

TerminalGuard::TerminalGuard(int inputFd, int outputFd)
    : inputFd_(inputFd), outputFd_(outputFd), shapeUndo_(esc::kCursorDefaultShape) {
  registerBackstop();
}

TerminalGuard::~TerminalGuard() { restore(); }

std::string TerminalGuard::enter() {
  if (isatty(inputFd_) && tcgetattr(inputFd_, &saved_) == 0) {
    record(TerminalChange::RawInput);  // recorded first: a half-made change is undone too
    setTermios(inputFd_, rawFrom(saved_));
  }
  record(TerminalChange::AutowrapOff);
  record(TerminalChange::CursorHidden);
  std::string setup;
  setup += esc::kAutowrapOff;
  setup += esc::kCursorHide;
  if (!colourUndo_.empty()) {
    record(TerminalChange::CursorColour);
    setup += esc::kCursorColourBright;
  }
  return setup;
}

void TerminalGuard::note(TerminalChange change) {
  if (std::find(changes_.begin(), changes_.end(), change) == changes_.end()) record(change);
}

void TerminalGuard::setStartupCursorStyle(int style) {
  shapeUndo_.clear();
  esc::appendCursorStyle(shapeUndo_, style);
  publish();
}

std::string TerminalGuard::setStartupCursorColour(std::string_view colour) {
  colourUndo_.clear();
  esc::appendCursorColour(colourUndo_, colour);
  note(TerminalChange::CursorColour);
  publish();
  return std::string(esc::kCursorColourBright);
}

void TerminalGuard::record(TerminalChange change) {
  changes_.push_back(change);
  restored_ = false;
  publish();
}

void TerminalGuard::publish() {
  gEmergency.armed.store(false);
  const std::string bytes = undoBytes(changes_, shapeUndo_, colourUndo_);
  const std::size_t length = std::min(bytes.size(), sizeof gEmergency.bytes);
  std::memcpy(gEmergency.bytes, bytes.data(), length);
  gEmergency.length = length;
  gEmergency.inputFd = inputFd_;
  gEmergency.outputFd = outputFd_;
  gEmergency.hasTermios =
      std::find(changes_.begin(), changes_.end(), TerminalChange::RawInput) != changes_.end();
  gEmergency.saved = saved_;
  gEmergency.armed.store(true);
}

void TerminalGuard::restore(int stallLimitMs) noexcept {
  if (restored_) return;
  restored_ = true;
  gEmergency.armed.store(false);
  const std::int64_t deadline = monotonicMs() + std::max(stallLimitMs, 0);
  // Written from a fixed buffer: nothing here may fail for want of memory.
  char bytes[kUndoBytesMax];
  std::size_t length = 0;
  auto flush = [&] {
    const auto left = static_cast<int>(std::max<std::int64_t>(deadline - monotonicMs(), 0));
    writeFully(outputFd_, std::string_view(bytes, length), left);
    length = 0;
  };
  for (auto it = changes_.rbegin(); it != changes_.rend(); ++it) {
    if (*it == TerminalChange::RawInput) {
      flush();
      setTermios(inputFd_, saved_);
      continue;
    }
    const std::string_view undo = undoOf(*it, shapeUndo_, colourUndo_);
    if (undo.size() > sizeof bytes) continue;  // never: the colour's length is bounded
    if (length + undo.size() > sizeof bytes) flush();
    std::memcpy(bytes + length, undo.data(), undo.size());
    length += undo.size();
  }
  flush();
  changes_.clear();
}

}  // namespace balanzo
