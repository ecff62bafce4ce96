#include "terminal/posix_terminal.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cerrno>
#include <cstdlib>
#include <string>

#include "terminal/escape_sequences.h"
#include "terminal/pc_charset.h"
#include "terminal/terminal_replies.h"
#include "core/program_errors.h"

namespace balanzo {
namespace {

// While only the notice of the size needed stands, the size is looked at
// this often besides at each resize signal: a signal that came while the
// terminal was still settling to its new size must not leave the notice up.
constexpr int kSmallSizeRecheckMs = 250;

// How long start-up waits for the terminal's answers at most: a terminal
// that answers nothing at all costs no more than this.
constexpr int kAnswerWaitMs = 200;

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
  if (size.columns < kMinimumColumns || size.rows < kMinimumRows) {
    throw TerminalTooSmall(size.columns, size.rows);
  }
  return std::min(size.rows, kRows);
}

PosixTerminal::PosixTerminal(int inputFd, int outputFd)
    : inputFd_(inputFd),
      outputFd_(outputFd),
      interactive_(isatty(inputFd) && isatty(outputFd)),
      rows_(usableRows(outputFd)),
      renderer_(utf8Locale() ? GlyphEncoding::Utf8 : GlyphEncoding::Ascii, rows_),
      decoder_(utf8Locale() ? InputEncoding::Utf8 : InputEncoding::Latin1),
      guard_(inputFd, outputFd) {
  const TerminalSize size = terminalSize(outputFd);
  renderer_.setTerminalSize(size.columns, size.rows);
  guard_.enter();
  if (interactive_) askCursorStyle();
}

void PosixTerminal::askCursorStyle() {
  std::string query(esc::kRequestCursorStyle);
  query += esc::kRequestDeviceAttributes;
  if (!writeFully(outputFd_, query, kRestoreStallMs)) return;
  ReplyScanner replies;
  const std::int64_t deadline = nowMs() + kAnswerWaitMs;
  for (std::int64_t left; !replies.answered() && (left = deadline - nowMs()) > 0;) {
    pollfd input = {inputFd_, POLLIN, 0};
    const int ready = poll(&input, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char buffer[256];
    const ssize_t n = read(inputFd_, buffer, sizeof buffer);
    if (n > 0) {
      replies.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
      break;  // the next wait for keys finds the input's end
    }
  }
  replies.finish();
  if (replies.cursorStyle()) guard_.setStartupCursorStyle(*replies.cursorStyle());
  decoder_.feed(replies.takeOthers(), nowMs(), earlyKeys_);
}

PosixTerminal::~PosixTerminal() {
  if (renderer_.hasShown() && !outputBroken_) {
    std::string bytes;
    renderer_.placeLastCursor(bytes);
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
  if (!earlyKeys_.empty()) {
    keys.insert(keys.end(), earlyKeys_.begin(), earlyKeys_.end());
    earlyKeys_.clear();
    return true;
  }
  const std::size_t before = keys.size();
  const std::int64_t start = nowMs();
  for (;;) {
    handleSignals();
    if (outputBroken_ && !inputEnded_) {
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
    if (renderer_.tooSmall()) {
      followSize(false);
      if (wait < 0 || wait > kSmallSizeRecheckMs) wait = kSmallSizeRecheckMs;
    }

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
    guard_.enter();
    repaint();
  }
  if (events.resized) followSize(true);
}

// Smaller than 80x24, the renderer shows only the size needed; the program
// goes on, and the screen comes back whole when there is room.
void PosixTerminal::followSize(bool evenIfUnchanged) {
  const TerminalSize size = terminalSize(outputFd_);
  const bool unchanged = size.columns == renderer_.terminalColumns() && size.rows == renderer_.terminalRows();
  if (unchanged && !evenIfUnchanged) return;
  rows_ = std::clamp(size.rows, 1, kRows);
  renderer_.setTerminalSize(size.columns, size.rows);
  repaint();
}

void PosixTerminal::show(const ScreenView& view) {
  std::string bytes;
  renderer_.present(view, bytes);
  noteChanges();
  writeOut(bytes);
}

void PosixTerminal::repaint() {
  std::string bytes;
  renderer_.repaint(bytes);
  noteChanges();
  writeOut(bytes);
}

void PosixTerminal::noteChanges() {
  if (renderer_.sentAttributes()) guard_.note(TerminalChange::Colours);
  if (renderer_.sentCursorShape()) guard_.note(TerminalChange::CursorShape);
}

void PosixTerminal::bell() { writeOut(esc::kBell); }

void PosixTerminal::writeOut(std::string_view bytes) {
  // A screen that refuses output (hung up, closed) is not written again, and
  // the next wait for keys reports the end of the input.
  if (!outputBroken_ && !writeFully(outputFd_, bytes)) outputBroken_ = true;
}

}  // namespace balanzo
