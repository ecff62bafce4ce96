// The real terminal: keys from one file descriptor, the screen to another
// (usually 0 and 1), on any terminal that speaks ECMA-48 (xterm and its kin,
// rxvt, screen/tmux, the Linux console).
//
// While it lives, input is raw (keys one at a time, unechoed, Ctrl-C, -S,
// -Q, -V and -Z arriving as their codes), automatic wrapping is off and the
// cursor is hidden unless the screen view shows it. The alternate screen is
// never used: at the end the screen stays as drawn, the cursor is put where
// the program's cursor stands and shown in the shape found at start (asked of
// the terminal at start when input and output are a terminal; the
// terminal's own shape when it does not tell). A terminal that tells its
// cursor colour has a nearly white cursor meanwhile, seen on black, and its
// own colour back at the end. On one that does not tell its colour the
// terminal's cursor stays hidden and the program draws the cursor into the
// cell under it (drawn_cursor.h): on urxvt (TERM rxvt...) from the start,
// unless the colour is told after all; on any other terminal once its
// answers have come without the colour (tmux, GNU screen) or none has come
// by the end of the wait for them. The cell is drawn as it was again at the
// end.
//
// Whatever the terminal sends that is no key (answers, mouse and focus
// reports) is taken out of the input by the key decoder whenever it comes;
// only the answers to the start-up questions are used.
#pragma once

#include <string_view>

#include "console/terminal.h"
#include "core/program_errors.h"
#include "terminal/drawn_cursor.h"
#include "terminal/key_decoder.h"
#include "terminal/key_wait.h"
#include "terminal/posix/screen_output.h"
#include "terminal/posix/signal_watch.h"
#include "terminal/posix/terminal_guard.h"
#include "terminal/screen_renderer.h"
#include "terminal/size_notice.h"

namespace balanzo {

// The exit status when the screen takes no output at all (closed, a full
// device): as for a terminal too small, nothing could be shown.
inline constexpr int kScreenUnusableStatus = 1;

struct TerminalSize {
  int columns = kColumns;
  int rows = kRows;
};

// The size of the terminal on fd; 80x25 when fd is not a terminal or the
// terminal tells no size.
TerminalSize terminalSize(int fd);

class PosixTerminal final : public Terminal {
 public:
  // Throws TerminalTooSmall when the output is a terminal of fewer than 80
  // columns or 24 rows.
  PosixTerminal(int inputFd, int outputFd);
  ~PosixTerminal() override;
  PosixTerminal(const PosixTerminal&) = delete;
  PosixTerminal& operator=(const PosixTerminal&) = delete;

  bool waitForKeys(std::vector<Key>& keys, int timeoutMs) override;
  // Sources are file descriptors, polled with the keys' own.
  bool waitForKeysOrSources(std::vector<Key>& keys, std::span<const std::intptr_t> sources, int timeoutMs,
                            bool& sourceReady) override;
  void show(const ScreenView& view) override;
  void bell() override;
  bool interactive() const override { return interactive_; }
  std::int64_t nowMs() override;
  int stopStatus() override { return signals_.stopStatus(); }

 private:
  // The terminal's size; throws TerminalTooSmall below 80x24.
  static TerminalSize checkedSize(int outputFd);
  // Descriptors 0 to 2 covered before anything is opened.
  static int coveredFirst(int fd);
  // Acts on signals that arrived: throws ProgramExit for a request to end,
  // repaints after a resize.
  void handleSignals();
  // Asks the terminal which cursor style and colour it shows, so that the
  // end can bring them back. Nothing waits for the answers: the decoder
  // takes them out of the input as they come, while keys typed meanwhile go
  // on.
  void askStartupQuestions();
  // Keeps the keys of what was decoded and acts on the answers to the
  // start-up questions; every other reply is dropped.
  void take(std::vector<Decoded>& decoded, std::vector<Key>& keys);
  void takeAnswer(const Decoded& answer);
  // Whether the cursor is to be drawn once the wait for the answers ends
  // without any: no colour told, none drawn yet, and answers still awaited.
  bool silenceAwaited() const;
  // From now on the cursor is drawn into its cell, the last view at once.
  void startDrawingCursor();
  // The key decoder's pause at `now`: the longer one while the start-up
  // answers are awaited and may be on their way.
  void choosePause(std::int64_t now);
  // At a normal end: a reply whose first bytes have come is read to its
  // end, not left to the shell.
  void drainReplies();
  // Takes the terminal's size as it is now and repaints: after a resize
  // signal always, otherwise only when the size changed.
  void followSize(bool evenIfUnchanged);
  void readInput(std::vector<Decoded>& decoded);
  void writeOut(std::string_view bytes);
  void repaint();
  void noteChanges();
  // After the screen refused output: ends the program (ProgramExit) with a
  // line on stderr when the screen never takes anything; returns for one
  // that went away, which ends the program as the end of the input does.
  void endForLostOutput();

  int inputFd_;
  int outputFd_;  // the shared one; written through output_
  bool interactive_;
  TerminalSize startSize_;  // checked before any of the members below exists
  ScreenRenderer renderer_;
  KeyDecoder decoder_;
  SignalWatch signals_;
  ScreenOutput output_;
  TerminalGuard guard_;
  // The cursor drawn into the cells while the terminal has not told its
  // cursor colour: on urxvt from the start, elsewhere once its answers have
  // come without the colour (tmux, GNU screen) or none has come at all.
  bool drawsCursor_;
  bool colourTold_ = false;
  DrawnCursor drawnCursor_;
  bool inputEnded_ = false;
  bool outputBroken_ = false;    // the screen refused output
  int outputError_ = 0;          // and why (errno)
  bool outputStalled_ = false;   // a request to end came while it took nothing
  bool awaitingAnswers_ = false;  // asked, and the device attributes not come yet
  std::int64_t answerWaitEndMs_ = 0;  // and may still be on their way until then
};

}  // namespace balanzo
