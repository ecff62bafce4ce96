// The real terminal backend on a pseudo-terminal: the start-up questions of
// the cursor style and colour, answered or not, with keys typed meanwhile;
// replies that come late; how fast the program ends; and the open file
// description it shares with the shell, left as it was even after SIGKILL.
#include "terminal/posix/posix_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "support/pseudo_terminal.h"
#include "terminal/escape_sequences.h"

namespace balanzo {
namespace {

const std::string kQuestions = "\x1bP$q q\x1b\\\x1b]12;?\x1b\\\x1b[c";
const std::string kBrightCursor = "\x1b]12;rgb:f8/f8/f8\x1b\\";

// TERM set for the scope, as it was after it (also when an assertion ends
// the test early).
class ScopedTerm {
 public:
  ScopedTerm() {
    const char* const before = std::getenv("TERM");
    had_ = before != nullptr;
    if (had_) before_ = before;
  }
  ScopedTerm(const ScopedTerm&) = delete;
  ScopedTerm& operator=(const ScopedTerm&) = delete;
  ~ScopedTerm() {
    if (had_) {
      setenv("TERM", before_.c_str(), 1);
    } else {
      unsetenv("TERM");
    }
  }
  void set(const char* term) { setenv("TERM", term, 1); }

 private:
  bool had_ = false;
  std::string before_;
};

ScreenView promptView(Grid& grid) {
  for (auto& row : grid) row.fill(Cell{' ', 15});
  return ScreenView{grid, 11, 5, true, CursorShape::Block};  // a prompt in insert mode
}

// Waits until `count` keys have come, each wait short, all of them up to a
// limit only a hang reaches.
void waitForKeyCount(PosixTerminal& terminal, std::vector<Key>& keys, std::size_t count) {
  for (int i = 0; i < 100 && keys.size() < count; ++i) terminal.waitForKeys(keys, 200);
}

struct Case {
  const char* name;
  std::string answer;   // what the terminal has sent when the program starts
  std::string later;    // what it sends once the program has taken a key
  std::string shape;    // the cursor shape sent at the end ("": the cursor drawn, no shape changed)
  std::string colour;   // the cursor colour sent at the end ("": none changed)
};

TEST(PosixTerminalTest, CursorStyleAndColourFoundAtStartComeBackAtTheEnd) {
  setenv("LANG", "C.UTF-8", 1);
  const Case cases[] = {
      {"xterm: style and colour", "a\x1bP1$r1 q\x1b\\\x1b]12;rgb:0000/0000/0000\x07" "b\x1b[?64;22c", "",
       "\x1b[1 q", "\x1b]12;rgb:0000/0000/0000\x1b\\"},
      // xterm's own answer has 32 bytes of parameters: still an answer,
      // neither a key nor left for later.
      {"xterm: its long device attributes", "a\x1bP1$r1 q\x1b\\\x1b]12;rgb:0000/0000/0000\x07"
       "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28cb", "", "\x1b[1 q", "\x1b]12;rgb:0000/0000/0000\x1b\\"},
      {"st: colour ended by ST", "a\x1b]12;rgb:cccc/cccc/cccc\x1b\\\x1b[?6cb", "", "\x1b[0 q",
       "\x1b]12;rgb:cccc/cccc/cccc\x1b\\"},
      // Answered without a colour: the cursor is drawn (see below), its
      // shape never changed.
      {"request not known", "a\x1bP0$r\x1b\\b\x1b[?62c", "", "", ""},
      {"only the attributes (urxvt, tmux)", "a\x1b[?1;2cb", "", "", ""},
      {"no answer at all (yet)", "ab", "", "\x1b[0 q", ""},
      {"answers after a key, split", "a\x1bP1$r", "3 q\x1b\\\x1b[?6cb", "", ""},
      {"answers after the attributes are someone else's", "a\x1b[?6c\x1bP1$r1 q\x1b\\",
       "\x1b]12;rgb:0000/0000/0000\x07" "b", "", ""},
      {"a colour that cannot be sent back", "a\x1b]12;rgb:0;1\x07\x1b[?6cb", "", "\x1b[0 q", ""},
  };
  for (const Case& c : cases) {
    PseudoTerminal pty;
    ASSERT_TRUE(pty.ok());
    pty.send(c.answer);
    std::string out;
    std::vector<Key> keys;
    {
      PosixTerminal terminal(pty.slave(), pty.slave());
      waitForKeyCount(terminal, keys, 1);
      pty.send(c.later);
      waitForKeyCount(terminal, keys, 2);
      Grid grid;
      terminal.show(promptView(grid));
      out = pty.output();
    }
    const std::string end = pty.output();
    EXPECT_NE(out.find(kQuestions), std::string::npos) << c.name << ": the questions were asked";
    EXPECT_EQ(keys, (std::vector<Key>{charKey('a'), charKey('b')})) << c.name << ": typed keys kept";
    if (c.shape.empty()) {
      for (const char* shape : {"\x1b[0 q", "\x1b[1 q", "\x1b[2 q", "\x1b[3 q", "\x1b[4 q"}) {
        EXPECT_EQ((out + end).find(shape), std::string::npos) << c.name << ": no shape sent";
      }
    } else {
      EXPECT_NE(end.find(c.shape), std::string::npos) << c.name << ": shape at the end";
    }
    EXPECT_NE(end.find("\x1b[?25h"), std::string::npos) << c.name << ": cursor shown at the end";
    if (c.colour.empty()) {
      EXPECT_EQ((out + end).find("\x1b]12;r"), std::string::npos) << c.name << ": colour left alone";
    } else {
      EXPECT_NE(out.find(kBrightCursor), std::string::npos) << c.name << ": a cursor seen on black";
      EXPECT_NE(end.find(c.colour), std::string::npos) << c.name << ": colour at the end";
    }
  }
}

std::string attribute(unsigned attr) {
  std::string sgr;
  esc::appendAttribute(sgr, attr);
  return sgr;
}

// urxvt tells no cursor colour and draws its cursor black, unseen on black:
// there the cell under the cursor is drawn reversed and the terminal's own
// cursor stays hidden from the start; a move puts the cell back, and so
// does the end. A terminal that tells its colour after all shows its own
// cursor again; any other terminal telling its colour is left alone.
TEST(PosixTerminalTest, OnUrxvtTheCursorIsDrawnIntoItsCell) {
  struct TermCase {
    const char* term;
    std::string colourAnswer;  // sent after the first screen
    bool drawn;  // until it tells its colour
  };
  const TermCase cases[] = {
      {"rxvt-unicode-256color", "", true},
      {"rxvt-unicode-256color", "\x1b]12;rgb:0000/0000/0000\x07", true},
      {"xterm-256color", "\x1b]12;rgb:0000/0000/0000\x07", false},
  };
  ScopedTerm term;
  const std::string white = attribute(0x0F) + " ";
  const std::string reversed = attribute(0x70) + " ";
  const std::string show = "\x1b[?25h";
  for (const TermCase& c : cases) {
    term.set(c.term);
    const std::string name = std::string(c.term) + (c.colourAnswer.empty() ? "" : " telling its colour");
    PseudoTerminal pty;
    ASSERT_TRUE(pty.ok());
    std::string first, moved, answered, end;
    {
      PosixTerminal terminal(pty.slave(), pty.slave());
      std::vector<Key> keys;
      terminal.waitForKeys(keys, 50);
      Grid grid;
      terminal.show(promptView(grid));
      first = pty.output();
      terminal.show(ScreenView{grid, 11, 6, true, CursorShape::Block});
      moved = pty.output();
      // urxvt answers the device attributes alone; the key after the answers
      // shows they have been read.
      pty.send(c.colourAnswer + "\x1b[?1;2c" "k");
      waitForKeyCount(terminal, keys, 1);
      EXPECT_EQ(keys, std::vector<Key>{charKey('k')}) << name;
      answered = pty.output();
    }
    end = pty.output();
    const bool told = !c.colourAnswer.empty();
    if (c.drawn) {
      EXPECT_NE(first.find(reversed), std::string::npos) << name << ": the cursor cell reversed";
      // The old cell in the colours set already, then the new one.
      EXPECT_NE(moved.find(" " + reversed), std::string::npos) << name << ": the old cell back, the new reversed";
      EXPECT_EQ((first + moved).find(show), std::string::npos) << name << ": its cursor hidden";
    } else {
      EXPECT_EQ((first + moved).find(reversed), std::string::npos) << name << ": no cell reversed";
      EXPECT_NE(first.find(show), std::string::npos) << name << ": its own cursor shown";
    }
    if (c.drawn && !told) {
      EXPECT_EQ(answered.find(show), std::string::npos) << name << ": its cursor still hidden";
      EXPECT_NE(end.find(white), std::string::npos) << name << ": the cell as it was at the end";
    }
    if (c.drawn && told) {
      EXPECT_NE(answered.find(kBrightCursor), std::string::npos) << name << ": a cursor seen on black";
      EXPECT_NE(answered.find(white), std::string::npos) << name << ": the cell as it was";
      EXPECT_NE(answered.find(show), std::string::npos) << name << ": its own cursor shown";
    }
    EXPECT_NE(end.find(show), std::string::npos) << name << ": cursor shown at the end";
  }
}

// A terminal that tells no cursor colour, whatever its TERM (tmux and GNU
// screen, also inside urxvt, answer only the device attributes), has the
// cursor drawn into its cell once its answers have come without the colour
// (terminals answer in order), or once none has come by the end of the wait
// for them: the screen shown meanwhile gets its cursor cell at once. One
// that tells its colour keeps its own cursor, in the bright colour.
TEST(PosixTerminalTest, WithoutAColourToldTheCursorIsDrawn) {
  struct SilentCase {
    const char* name;
    std::string answers;  // sent once the first screen is shown
    bool drawn;
  };
  const SilentCase cases[] = {
      {"the attributes alone (tmux)", "\x1bP0$r\x1b\\\x1b[?1;2c", true},
      {"the colour, then the attributes", "\x1bP1$r2 q\x1b\\\x1b]12;rgb:cccc/cccc/cccc\x07\x1b[?64;22c", false},
      {"nothing at all", "", true},
  };
  ScopedTerm term;
  term.set("tmux-256color");
  const std::string reversed = attribute(0x70) + " ";
  const std::string show = "\x1b[?25h";
  for (const SilentCase& c : cases) {
    PseudoTerminal pty;
    ASSERT_TRUE(pty.ok());
    std::string before, after, repainted;
    {
      PosixTerminal terminal(pty.slave(), pty.slave());
      Grid grid;
      terminal.show(promptView(grid));
      before = pty.output();
      pty.send(c.answers + "k");
      std::vector<Key> keys;
      waitForKeyCount(terminal, keys, 1);
      EXPECT_EQ(keys, std::vector<Key>{charKey('k')}) << c.name;
      after = pty.output();
      // Silence: drawn when the wait for the answers is over, up to a limit
      // only a hang reaches.
      for (int i = 0; i < 100 && c.answers.empty() && after.find(reversed) == std::string::npos; ++i) {
        terminal.waitForKeys(keys, 200);
        after += pty.output();
      }
      raise(SIGWINCH);
      terminal.waitForKeys(keys, 0);
      repainted = pty.output();
    }
    const std::string end = pty.output();
    EXPECT_EQ(before.find(reversed), std::string::npos) << c.name << ": nothing drawn before the answers";
    EXPECT_NE(before.find(show), std::string::npos) << c.name << ": its own cursor shown meanwhile";
    if (c.drawn) {
      const std::size_t hidden = after.find("\x1b[?25l");
      EXPECT_NE(hidden, std::string::npos) << c.name << ": its own cursor hidden";
      EXPECT_NE(after.find(reversed, hidden == std::string::npos ? 0 : hidden), std::string::npos)
          << c.name << ": the cursor cell reversed";
      EXPECT_EQ(after.find(show), std::string::npos) << c.name << ": its own cursor left hidden";
      EXPECT_EQ(after.find(kBrightCursor), std::string::npos) << c.name << ": no colour set";
      // The cell as it was (in the colours the repaint left set), the
      // terminal's cursor on it.
      EXPECT_TRUE(end.starts_with(" \x1b[11;5H")) << c.name << ": the cell as it was at the end";
      // Drawn again after a resize, the terminal's cursor back on the cell.
      EXPECT_NE(repainted.find(reversed), std::string::npos) << c.name << ": the cursor cell drawn again";
      EXPECT_TRUE(repainted.ends_with("\x1b[11;5H")) << c.name << ": its own cursor at the drawn one";
    } else {
      EXPECT_EQ(after.find(reversed), std::string::npos) << c.name << ": no cell drawn";
      EXPECT_NE(after.find(kBrightCursor), std::string::npos) << c.name << ": a cursor seen on black";
    }
    EXPECT_NE(end.find(show), std::string::npos) << c.name << ": cursor shown at the end";
  }
}

// An Escape typed before the answers came is a key after its (longer)
// pause, not held for as long as answers are looked for.
TEST(PosixTerminalTest, EscapeTypedWhileTheAnswersAreAwaitedIsAKey) {
  PseudoTerminal pty;
  ASSERT_TRUE(pty.ok());
  pty.send("\x1b");
  PosixTerminal terminal(pty.slave(), pty.slave());
  std::vector<Key> keys;
  waitForKeyCount(terminal, keys, 1);
  EXPECT_EQ(keys, std::vector<Key>{charKey(27)});
}

// Over a slow link the answers come a byte at a time, each well after the
// Escape pause: they are still answers, never an Escape (which would end the
// program at the main menu) and the keys of their letters. The gaps are at
// least the 60 ms each wait lasts.
TEST(PosixTerminalTest, AnswersThatComeAByteAtATimeTypeNothing) {
  setenv("LANG", "C.UTF-8", 1);
  PseudoTerminal pty;
  ASSERT_TRUE(pty.ok());
  const std::string answers = "\x1bP1$r4 q\x1b\\\x1b]12;#000\x07\x1b[?64;1c";
  std::vector<Key> keys;
  std::string end;
  {
    PosixTerminal terminal(pty.slave(), pty.slave());
    for (char byte : answers) {
      pty.send(std::string(1, byte));
      terminal.waitForKeys(keys, 60);
    }
    pty.send("x");
    waitForKeyCount(terminal, keys, 1);
    EXPECT_EQ(keys, std::vector<Key>{charKey('x')}) << "the answers typed nothing";
    Grid grid;
    terminal.show(promptView(grid));
    pty.output();
  }
  EXPECT_NE(pty.output().find("\x1b[4 q"), std::string::npos) << "the shape answered is given back";
}

// A window resized while the program was stopped brings SIGWINCH and SIGCONT
// together: the screen is drawn again once, not blanked a second time right
// after it was drawn.
TEST(PosixTerminalTest, ResizeWhileStoppedRepaintsOnce) {
  PseudoTerminal pty;
  ASSERT_TRUE(pty.ok());
  PosixTerminal terminal(pty.slave(), pty.slave());
  Grid grid;
  for (auto& row : grid) row.fill(Cell{'x', 15});
  terminal.show(ScreenView{grid, 1, 1, false, CursorShape::Underline});
  pty.output();
  raise(SIGWINCH);
  raise(SIGCONT);
  std::vector<Key> keys;
  terminal.waitForKeys(keys, 0);
  const std::string out = pty.output();
  const std::string clear = "\x1b[2J";
  const std::size_t first = out.find(clear);
  ASSERT_NE(first, std::string::npos) << "the screen was drawn again";
  EXPECT_EQ(out.find(clear, first + 1), std::string::npos) << "and only once";
  // The resize is done with: the keys after it cost only what they change.
  for (const char* key : {"a", "b"}) {
    pty.send(key);
    keys.clear();
    waitForKeyCount(terminal, keys, 1);
    grid[0][0].ch = static_cast<std::uint8_t>(key[0]);
    terminal.show(ScreenView{grid, 1, 1, false, CursorShape::Underline});
    const std::string after = pty.output();
    EXPECT_EQ(after.find(clear), std::string::npos) << "no repaint after the key " << key;
    EXPECT_LT(after.size(), 40u) << "the key " << key << " sent " << after.size() << " bytes";
  }
}

using Clock = std::chrono::steady_clock;

long msSince(Clock::time_point start) {
  return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// On a terminal that never answers, the end does not wait for answers: a
// signal ends the program at once, and so does a normal end.
TEST(PosixTerminalTest, TheEndDoesNotWaitForAnswersThatNeverCome) {
  for (const int signo : {SIGTERM, SIGINT, 0}) {
    PseudoTerminal pty;
    ASSERT_TRUE(pty.ok());
    Clock::time_point start;
    {
      PosixTerminal terminal(pty.slave(), pty.slave());
      std::vector<Key> keys;
      terminal.waitForKeys(keys, 0);
      start = Clock::now();
      if (signo != 0) {
        raise(signo);
        EXPECT_THROW(terminal.waitForKeys(keys, 1000), ProgramExit) << signo;
      }
    }
    // Well below the shortest wait for answers or a reply (a second): the
    // end must not make one.
    EXPECT_LT(msSince(start), 800) << (signo == 0 ? "a normal end" : strsignal(signo));
  }
}

// A request to end by a signal ends the wait for keys with 128 and the
// signal's number, the status main ends with.
TEST(PosixTerminalTest, ASignalEndsTheWaitWithItsStatus) {
  for (const int signo : {SIGTERM, SIGHUP, SIGINT, SIGUSR1}) {
    PseudoTerminal pty;
    ASSERT_TRUE(pty.ok());
    PosixTerminal terminal(pty.slave(), pty.slave());
    std::vector<Key> keys;
    EXPECT_EQ(terminal.stopStatus(), 0);
    raise(signo);
    try {
      terminal.waitForKeys(keys, -1);
      ADD_FAILURE() << strsignal(signo) << " did not end the wait";
    } catch (const ProgramExit& exit) {
      EXPECT_EQ(exit.status, 128 + signo) << strsignal(signo);
    }
    EXPECT_EQ(terminal.stopStatus(), 128 + signo) << strsignal(signo);
  }
}

bool rawInput(int fd) {
  termios settings = {};
  EXPECT_EQ(tcgetattr(fd, &settings), 0);
  return (settings.c_lflag & (ICANON | ECHO | ISIG)) == 0;
}

// Stopped from outside (SIGTSTP), the program gives the terminal back as
// found and stops; SIGCONT takes it again, raw; SIGTERM then ends it with
// status 143. In a child process, which the test stops and starts.
TEST(PosixTerminalTest, AStopGivesTheTerminalBackAndAResumeTakesItRawAgain) {
  PseudoTerminal pty(false);
  ASSERT_TRUE(pty.ok());
  ASSERT_FALSE(rawInput(pty.slave()));
  const std::string taken = "\x1b[?7l\x1b[?25l";
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int status = 0;
    try {
      PosixTerminal terminal(pty.slave(), pty.slave());
      std::vector<Key> keys;
      for (;;) terminal.waitForKeys(keys, -1);
    } catch (const ProgramExit& exit) {
      status = exit.status;
    }
    _exit(status);
  }
  pty.outputUntil(taken);
  EXPECT_TRUE(rawInput(pty.slave())) << "raw while it runs";
  ASSERT_EQ(kill(child, SIGTSTP), 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
  ASSERT_TRUE(WIFSTOPPED(status));
  EXPECT_FALSE(rawInput(pty.slave())) << "given back while stopped";
  EXPECT_NE(pty.output().find("\x1b[?25h\x1b[?7h"), std::string::npos) << "the cursor and wrapping given back";
  ASSERT_EQ(kill(child, SIGCONT), 0);
  pty.outputUntil(taken);
  EXPECT_TRUE(rawInput(pty.slave())) << "raw again after SIGCONT";
  ASSERT_EQ(kill(child, SIGTERM), 0);
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
  EXPECT_FALSE(rawInput(pty.slave())) << "given back at the end";
}

// At a normal end, the rest of a reply that has begun to come is read, not
// left to the shell; a signal does not wait for it. The rest is sent at once:
// whether it comes before the end or while the end waits for it, a normal
// end reads it (the decoder's pause, 500 ms while answers are awaited,
// bounds the wait).
TEST(PosixTerminalTest, ANormalEndReadsTheRestOfAReplyOnItsWay) {
  for (const bool signalled : {false, true}) {
    PseudoTerminal pty;
    ASSERT_TRUE(pty.ok());
    std::thread rest;
    {
      PosixTerminal terminal(pty.slave(), pty.slave());
      std::vector<Key> keys;
      pty.send("\x1b[?6");
      terminal.waitForKeys(keys, 10);
      rest = std::thread([&pty] { pty.send("2c"); });
      if (signalled) {
        raise(SIGTERM);
        EXPECT_THROW(terminal.waitForKeys(keys, 1000), ProgramExit);
      }
    }
    rest.join();
    EXPECT_EQ(pty.inputPending(signalled ? PseudoTerminal::kHangMs : 0), signalled)
        << (signalled ? "a signal ends at once" : "the reply read whole");
  }
}

// The program never changes the flags of the open file description it
// shares with the shell: killed by SIGKILL, which nothing can catch, it
// leaves the terminal (or the pipe it writes to) blocking for the next
// program, as another process sharing the description sees it.
TEST(PosixTerminalTest, SigkillLeavesTheSharedDescriptionBlocking) {
  for (const bool toPipe : {false, true}) {
    PseudoTerminal pty;
    ASSERT_TRUE(pty.ok());
    int screenPipe[2];
    ASSERT_EQ(pipe(screenPipe), 0);
    const int screen = toPipe ? screenPipe[1] : pty.slave();
    const int flagsBefore = fcntl(screen, F_GETFL);
    ASSERT_EQ(flagsBefore & O_NONBLOCK, 0);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(ready[0]);
      PosixTerminal terminal(pty.slave(), screen);
      Grid grid;
      terminal.show(promptView(grid));
      const char byte = 1;
      [[maybe_unused]] const ssize_t n = write(ready[1], &byte, 1);
      for (;;) pause();
    }
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1) << "the program started";
    close(ready[0]);
    EXPECT_EQ(fcntl(screen, F_GETFL) & O_NONBLOCK, 0) << "while it runs";
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(fcntl(screen, F_GETFL), flagsBefore) << (toPipe ? "the pipe" : "the terminal") << " after SIGKILL";
    char out[64];
    pollfd written = {toPipe ? screenPipe[0] : pty.master(), POLLIN, 0};
    EXPECT_EQ(poll(&written, 1, PseudoTerminal::kHangMs), 1);
    EXPECT_GT(read(written.fd, out, sizeof out), 0) << "the screen was written";
    close(screenPipe[0]);
    close(screenPipe[1]);
  }
}

}  // namespace
}  // namespace balanzo
