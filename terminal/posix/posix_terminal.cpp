#include "terminal/posix/posix_terminal.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/program_errors.h"
#include "terminal/escape_sequences.h"
#include "terminal/pc_charset.h"
#include "terminal/posix/standard_descriptors.h"

namespace balanzo {
namespace {

// While only the notice of the size needed stands, the size is looked at
// this often besides at each resize signal: a signal that came while the
// terminal was still settling to its new size must not leave the notice up.
constexpr int kSmallSizeRecheckMs = 250;

// At a normal end, the longest wait for the rest of a reply that has begun
// to come.
constexpr int kReplyDrainMs = 1000;

// Until the start-up answers have come, and for this long after the
// questions and after each byte read, the key decoder waits its longer
// pause: over a slow link a reply may come a byte at a time, and its first
// byte must not be taken for the Escape that ends the program.
constexpr std::int64_t kAnswerWaitMs = 3000;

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

TerminalSize PosixTerminal::checkedSize(int outputFd) {
  const TerminalSize size = terminalSize(outputFd);
  if (tooSmallForScreen(size.columns, size.rows)) {
    throw TerminalTooSmall(size.columns, size.rows);
  }
  return size;
}

int PosixTerminal::coveredFirst(int fd) {
  coverClosedStandardDescriptors();
  return fd;
}

PosixTerminal::PosixTerminal(int inputFd, int outputFd)
    : inputFd_(coveredFirst(inputFd)),
      outputFd_(outputFd),
      interactive_(isatty(inputFd) && isatty(outputFd)),
      startSize_(checkedSize(outputFd)),
      renderer_(utf8Locale() ? GlyphEncoding::Utf8 : GlyphEncoding::Ascii),
      decoder_(utf8Locale() ? InputEncoding::Utf8 : InputEncoding::Latin1),
      output_(outputFd),
      guard_(inputFd, output_.fd()),
      drawsCursor_(isatty(outputFd) && termIsRxvt(std::getenv("TERM"))) {
  renderer_.setTerminalSize(startSize_.columns, startSize_.rows);
  writeOut(guard_.enter());
  if (interactive_) askStartupQuestions();
}

void PosixTerminal::askStartupQuestions() {
  std::string query(esc::kRequestCursorStyle);
  query += esc::kRequestCursorColour;
  query += esc::kRequestDeviceAttributes;
  if (!writeFully(output_.fd(), query, kRestoreStallMs)) return;
  awaitingAnswers_ = true;
  answerWaitEndMs_ = nowMs() + kAnswerWaitMs;
}

void PosixTerminal::choosePause(std::int64_t now) {
  decoder_.awaitAnswers(awaitingAnswers_ && (now < answerWaitEndMs_ || decoder_.holdingSequence()));
}

void PosixTerminal::take(std::vector<Decoded>& decoded, std::vector<Key>& keys) {
  for (const Decoded& item : decoded) {
    if (item.isKey()) {
      keys.push_back(item.key);
    } else if (awaitingAnswers_) {
      takeAnswer(item);
    }
  }
  decoded.clear();
}

void PosixTerminal::takeAnswer(const Decoded& answer) {
  switch (answer.kind) {
    case InputKind::ControlString:
      if (const auto style = esc::cursorStyleOfAnswer(answer.body)) guard_.setStartupCursorStyle(*style);
      break;
    case InputKind::OsCommand:
      // Told in a form that cannot be sent back, the colour is left alone
      // and so is the terminal's own cursor.
      if (esc::isCursorColourAnswer(answer.body)) colourTold_ = true;
      if (const auto colour = esc::cursorColourOfAnswer(answer.body)) {
        writeOut(guard_.setStartupCursorColour(*colour));
        if (drawsCursor_) {
          // Its own cursor is seen now: it shows the cursor again.
          drawsCursor_ = false;
          if (renderer_.hasShown()) show(drawnCursor_.undrawn());
        }
      }
      break;
    case InputKind::DeviceAttributes:
      // The last answer: a terminal answers in order, so a colour told would
      // have come before it.
      awaitingAnswers_ = false;
      if (!colourTold_) startDrawingCursor();
      break;
    default: break;
  }
}

bool PosixTerminal::silenceAwaited() const { return awaitingAnswers_ && !colourTold_ && !drawsCursor_; }

void PosixTerminal::startDrawingCursor() {
  if (drawsCursor_) return;
  drawsCursor_ = true;
  // The last view again, now with its cursor drawn in.
  if (renderer_.hasShown()) show(renderer_.lastView());
}

void PosixTerminal::drainReplies() {
  const std::int64_t deadline = nowMs() + kReplyDrainMs;
  std::vector<Decoded> decoded;
  std::vector<Key> keys;  // typed after the end: dropped
  while (decoder_.holdingSequence()) {
    const std::int64_t now = nowMs();
    choosePause(now);
    decoder_.expire(now, decoded);
    const int wait = KeyWait::atMost(static_cast<int>(deadline - now), decoder_.msUntilExpiry(now));
    if (!decoder_.holdingSequence() || wait <= 0) break;
    pollfd input = {inputFd_, POLLIN, 0};
    const int ready = poll(&input, 1, wait);
    if (ready < 0 && errno == EINTR) continue;
    char buffer[256];
    const ssize_t n = ready > 0 ? read(inputFd_, buffer, sizeof buffer) : -1;
    if (n <= 0) break;
    decoder_.feed(std::string_view(buffer, static_cast<std::size_t>(n)), nowMs(), decoded);
    take(decoded, keys);
  }
  take(decoded, keys);
}

PosixTerminal::~PosixTerminal() {
  if (outputStalled_) {
    // Asked to end while the screen takes nothing: what it still takes in a
    // moment, and the settings put back.
    guard_.restore(kStalledRestoreMs);
    return;
  }
  // A request to end (a signal) ends at once; only a normal end reads the
  // rest of a reply that is on its way.
  if (!signals_.terminating()) drainReplies();
  if (renderer_.hasShown() && !outputBroken_) {
    std::string bytes;
    if (drawsCursor_ && drawnCursor_.marked()) {
      // The cell under the drawn cursor as it was, and the terminal's own
      // cursor on it.
      ScreenView last = drawnCursor_.undrawn();
      last.cursorVisible = false;
      renderer_.present(last, bytes);
    }
    renderer_.placeLastCursor(bytes);
    writeFully(output_.fd(), bytes, kRestoreStallMs);
  }
  guard_.restore();
}

std::int64_t PosixTerminal::nowMs() { return monotonicMs(); }

bool PosixTerminal::waitForKeys(std::vector<Key>& keys, int timeoutMs) {
  bool sourceReady = false;
  return waitForKeysOrSources(keys, {}, timeoutMs, sourceReady);
}

bool PosixTerminal::waitForKeysOrSources(std::vector<Key>& keys, std::span<const std::intptr_t> sources,
                                         int timeoutMs, bool& sourceReady) {
  sourceReady = false;
  const std::size_t before = keys.size();
  // The keys' descriptor, the signals' and then each source's.
  std::vector<pollfd> fds{{inputFd_, POLLIN, 0}, {signals_.wakeFd(), POLLIN, 0}};
  for (const std::intptr_t source : sources) {
    if (source >= 0) fds.push_back({static_cast<int>(source), POLLIN, 0});
  }
  const KeyWait wait(timeoutMs, nowMs());
  std::vector<Decoded> decoded;
  for (;;) {
    handleSignals();
    if (outputBroken_ && !inputEnded_) {
      endForLostOutput();
      // Nothing can be shown any more: the program ends as at the end of its
      // input, saving nothing.
      decoder_.finish(decoded);
      inputEnded_ = true;
    }
    if (inputEnded_) {
      take(decoded, keys);
      return keys.size() > before;
    }
    const std::int64_t now = nowMs();
    choosePause(now);
    decoder_.expire(now, decoded);
    take(decoded, keys);
    if (keys.size() > before) return true;
    // A terminal that has answered nothing by the end of the wait for the
    // answers tells no colour either.
    if (silenceAwaited() && now >= answerWaitEndMs_ && !decoder_.holdingSequence()) startDrawingCursor();

    int block = wait.blockMs(now, decoder_);
    if (silenceAwaited() && now < answerWaitEndMs_) {
      block = KeyWait::atMost(block, static_cast<int>(answerWaitEndMs_ - now));
    }
    if (renderer_.tooSmall()) {
      followSize(false);
      block = KeyWait::atMost(block, kSmallSizeRecheckMs);
    }

    for (pollfd& fd : fds) fd.revents = 0;
    if (poll(fds.data(), static_cast<nfds_t>(fds.size()), block) < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      decoder_.finish(decoded);  // the input cannot be waited on: it has ended
      inputEnded_ = true;
      continue;
    }
    if (fds[1].revents != 0) continue;  // a signal: acted on at the top
    if (fds[0].revents != 0) readInput(decoded);
    for (std::size_t i = 2; i < fds.size(); ++i) {
      if (fds[i].revents != 0) sourceReady = true;
    }
    take(decoded, keys);
    if (keys.size() > before || sourceReady) return true;
    if (wait.over(nowMs())) {
      decoder_.expire(nowMs(), decoded);  // anything still held waits for the next call
      take(decoded, keys);
      return true;
    }
  }
}

void PosixTerminal::readInput(std::vector<Decoded>& decoded) {
  char buffer[256];
  const ssize_t n = read(inputFd_, buffer, sizeof buffer);
  if (n > 0) {
    const std::int64_t now = nowMs();
    if (awaitingAnswers_) answerWaitEndMs_ = now + kAnswerWaitMs;
    decoder_.feed(std::string_view(buffer, static_cast<std::size_t>(n)), now, decoded);
  } else if (n == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
    // End of a file or pipe, or a terminal that hung up: never read again.
    decoder_.finish(decoded);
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
    // it is now.
    guard_.restore();
    writeOut(guard_.enter());
  }
  // Draw everything once, at the size the terminal has now: a window resized
  // while the program was stopped brings both signals, and a second repaint
  // would blank the screen it has just drawn.
  if (events.resumed || events.resized) followSize(true);
}

// Smaller than 80x24, the renderer shows only the size needed; the program
// goes on, and the screen comes back whole when there is room.
void PosixTerminal::followSize(bool evenIfUnchanged) {
  const TerminalSize size = terminalSize(outputFd_);
  const bool unchanged = size.columns == renderer_.terminalColumns() && size.rows == renderer_.terminalRows();
  if (unchanged && !evenIfUnchanged) return;
  renderer_.setTerminalSize(size.columns, size.rows);
  repaint();
}

void PosixTerminal::show(const ScreenView& view) {
  std::string bytes;
  renderer_.present(drawsCursor_ ? drawnCursor_.draw(view) : view, bytes);
  noteChanges();
  writeOut(bytes);
}

void PosixTerminal::repaint() {
  std::string bytes;
  renderer_.repaint(bytes);
  // The terminal's own cursor, hidden, back where the drawn one stands, as
  // after each view shown.
  if (drawsCursor_ && !renderer_.tooSmall()) renderer_.placeLastCursor(bytes);
  noteChanges();
  writeOut(bytes);
}

void PosixTerminal::noteChanges() {
  if (renderer_.sentAttributes()) guard_.note(TerminalChange::Colours);
  if (renderer_.sentCursorShape()) guard_.note(TerminalChange::CursorShape);
}

void PosixTerminal::bell() { writeOut(esc::kBell); }

void PosixTerminal::writeOut(std::string_view bytes) {
  // A screen that refuses output is not written again, and the next wait for
  // keys ends the program; so does a request to end that came while the
  // screen took nothing.
  if (outputBroken_ || outputStalled_) return;
  switch (signals_.writeAll(output_.fd(), bytes, outputError_)) {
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
