#include "terminal/posix_terminal.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "terminal/escape_sequences.h"
#include "terminal/pc_charset.h"
#include "terminal/standard_descriptors.h"
#include "core/program_errors.h"

namespace balanzo {
namespace {

bool utf8Locale() {
  return localeIsUtf8(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
}

}  // namespace

TerminalSize terminalSize(int fd) {
  TerminalSize size;
  winsize ws = {};
  if (isatty(fd) && ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    size.columns = ws.ws_col;
    size.rows = ws.ws_row;
  }
  return size;
}

int PosixTerminal::usableRows(int outputFd) {
  const TerminalSize size = terminalSize(outputFd);
  if (size.columns < kColumns || size.rows < kMinimumRows) {
    throw TerminalTooSmall(size.columns, size.rows);
  }
  return std::min(size.rows, kRows);
}

int PosixTerminal::coveredFirst(int fd) {
  coverClosedStandardDescriptors();
  return fd;
}

PosixTerminal::PosixTerminal(int inputFd, int outputFd)
    : inputFd_(coveredFirst(inputFd)),
      outputFd_(outputFd),
      interactive_(isatty(inputFd) && isatty(outputFd)),
      rows_(usableRows(outputFd)),
      renderer_(utf8Locale() ? GlyphEncoding::Utf8 : GlyphEncoding::Ascii, rows_),
      decoder_(utf8Locale() ? InputEncoding::Utf8 : InputEncoding::Latin1),
      guard_(inputFd, outputFd) {
  writeOut(guard_.enter());
}

PosixTerminal::~PosixTerminal() {
  if (outputStalled_) {
    // Asked to end while the screen takes nothing: what it still takes in a
    // moment, and the settings put back.
    guard_.restore(kStalledRestoreMs);
    return;
  }
  if (shownOnce_ && !outputBroken_) {
    std::string bytes;
    renderer_.placeCursor(lastRow_, lastColumn_, bytes);
    writeFully(outputFd_, bytes, kRestoreStallMs);
  }
  guard_.restore();
}

std::int64_t PosixTerminal::nowMs() {
  timespec now = {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

bool PosixTerminal::waitForKeys(std::vector<Key>& keys, int timeoutMs) {
  const std::size_t before = keys.size();
  const std::int64_t start = nowMs();
  for (;;) {
    handleSignals();
    if (outputBroken_ && !inputEnded_) {
      endForLostOutput();
      // Nothing can be shown any more: the program ends as at the end of its
      // input, saving nothing.
      decoder_.finish(keys);
      inputEnded_ = true;
    }
    if (inputEnded_) return keys.size() > before;
    const std::int64_t now = nowMs();
    decoder_.expire(now, keys);
    if (keys.size() > before) return true;

    int wait = timeoutMs < 0 ? -1 : static_cast<int>(std::max<std::int64_t>(0, start + timeoutMs - now));
    const int held = decoder_.msUntilExpiry(now);
    if (held >= 0 && (wait < 0 || held < wait)) wait = held;

    pollfd fds[2] = {{inputFd_, POLLIN, 0}, {signals_.wakeFd(), POLLIN, 0}};
    if (poll(fds, 2, wait) < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      decoder_.finish(keys);  // the input cannot be waited on: it has ended
      inputEnded_ = true;
      continue;
    }
    if (fds[1].revents != 0) continue;  // a signal: acted on at the top
    if (fds[0].revents != 0) readInput(keys);
    if (keys.size() > before) return true;
    if (timeoutMs >= 0 && nowMs() - start >= timeoutMs) {
      decoder_.expire(nowMs(), keys);  // anything still held waits for the next call
      return true;
    }
  }
}

void PosixTerminal::readInput(std::vector<Key>& keys) {
  char buffer[256];
  const ssize_t n = read(inputFd_, buffer, sizeof buffer);
  if (n > 0) {
    decoder_.feed(std::string_view(buffer, static_cast<std::size_t>(n)), nowMs(), keys);
  } else if (n == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
    // End of a file or pipe, or a terminal that hung up: never read again.
    decoder_.finish(keys);
    inputEnded_ = true;
  }
}

void PosixTerminal::handleSignals() {
  const SignalEvents events = signals_.take();
  if (events.terminateSignal != 0) throw ProgramExit{128 + events.terminateSignal};
  if (events.suspend) {
    // Stopped from outside: the terminal goes back to the shell as found,
    // and SIGCONT brings the program back (below, on the next pass).
    guard_.restore();
    raise(SIGSTOP);
  }
  if (events.resumed) {
    // The shell may have changed the terminal meanwhile: take it again as
    // it is now, and draw everything.
    guard_.restore();
    writeOut(guard_.enter());
    renderer_.invalidate();
    if (shownOnce_) showLastView();
  }
  if (events.resized) {
    const TerminalSize size = terminalSize(outputFd_);
    rows_ = std::clamp(size.rows, 1, kRows);
    renderer_.setVisibleRows(rows_);  // forgets what the terminal shows
    if (shownOnce_) showLastView();
  }
}

void PosixTerminal::show(const ScreenView& view) {
  lastGrid_ = view.grid;
  lastRow_ = view.cursorRow;
  lastColumn_ = view.cursorColumn;
  lastVisible_ = view.cursorVisible;
  lastShape_ = view.cursorShape;
  shownOnce_ = true;
  showLastView();
}

void PosixTerminal::showLastView() {
  const ScreenView view{lastGrid_, lastRow_, lastColumn_, lastVisible_, lastShape_};
  std::string bytes;
  renderer_.render(view, bytes);
  if (renderer_.sentAttributes()) guard_.note(TerminalChange::Colours);
  if (renderer_.sentCursorShape()) guard_.note(TerminalChange::CursorShape);
  writeOut(bytes);
}

void PosixTerminal::bell() { writeOut(esc::kBell); }

void PosixTerminal::writeOut(std::string_view bytes) {
  // A screen that refuses output is not written again, and the next wait for
  // keys ends the program; so does a request to end that came while the
  // screen took nothing.
  if (outputBroken_ || outputStalled_) return;
  switch (signals_.writeAll(outputFd_, bytes, outputError_)) {
    case WriteEnd::done: break;
    case WriteEnd::refused: outputBroken_ = true; break;
    case WriteEnd::terminated: outputStalled_ = true; break;
  }
}

void PosixTerminal::endForLostOutput() {
  // A screen that went away (a pipe without reader, a terminal hung up) ends
  // the program as the end of its input does.
  if (outputError_ == EPIPE || outputError_ == EIO) return;
  // One that takes nothing (closed, a full device) is a failure to show
  // anything at all.
  const std::string message =
      std::string("balanzo: cannot write to the screen: ") + std::strerror(outputError_) + "\n";
  [[maybe_unused]] const ssize_t n = write(STDERR_FILENO, message.data(), message.size());
  throw ProgramExit{kScreenUnusableStatus};
}

}  // namespace balanzo
