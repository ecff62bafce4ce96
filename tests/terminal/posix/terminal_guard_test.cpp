// The terminal guard on a pseudo-terminal made by the test: raw mode as it
// must be, and every change undone, newest first, with the termios put back
// exactly; by restore(), by the destructor and by the emergency restore.
#include "terminal/posix/terminal_guard.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/pseudo_terminal.h"

namespace balanzo {
namespace {

// Compares member by member, since a memcmp of the whole struct would also compare any padding.
// The speeds go through their accessors because where they are stored differs between systems.
bool sameTermios(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 && cfgetispeed(&a) == cfgetispeed(&b) &&
         cfgetospeed(&a) == cfgetospeed(&b);
}

termios settingsOf(int fd) {
  termios settings = {};
  EXPECT_EQ(tcgetattr(fd, &settings), 0);
  return settings;
}

TEST(TerminalGuardTest, EnterMakesRawInputAndHidesTheCursor) {
  PseudoTerminal pty(false);
  ASSERT_TRUE(pty.ok());
  const int outputFlags = fcntl(pty.slave(), F_GETFL);
  TerminalGuard guard(pty.slave(), pty.slave());
  EXPECT_EQ(guard.enter(), "\x1b[?7l\x1b[?25l");
  const termios raw = settingsOf(pty.slave());
  EXPECT_EQ(raw.c_lflag & (ECHO | ECHONL | ICANON | ISIG | IEXTEN), 0u) << "unechoed, one key at a time, no signals";
  EXPECT_EQ(raw.c_iflag & (BRKINT | ICRNL | INLCR | IGNCR | ISTRIP | IXON | INPCK | PARMRK), 0u)
      << "Enter as 13, Ctrl-S and Ctrl-Q as keys";
  // With VMIN 1 and VTIME 0 a read returns once one byte is there, with no timer running.
  EXPECT_EQ(raw.c_cc[VMIN], 1);
  EXPECT_EQ(raw.c_cc[VTIME], 0);
  EXPECT_EQ(fcntl(pty.slave(), F_GETFL), outputFlags) << "the shared description untouched";
}

TEST(TerminalGuardTest, RestoreUndoesEveryChangeNewestFirst) {
  PseudoTerminal pty(false);
  ASSERT_TRUE(pty.ok());
  const termios before = settingsOf(pty.slave());
  TerminalGuard guard(pty.slave(), pty.slave());
  guard.enter();
  guard.note(TerminalChange::CursorShape);
  guard.note(TerminalChange::Colours);
  guard.note(TerminalChange::CursorShape);  // twice: undone once
  guard.setStartupCursorStyle(3);
  // Hands back the bytes for a bright cursor and, without a note() call, adds the old colour to
  // what must be undone.
  EXPECT_EQ(guard.setStartupCursorColour("rgb:0000/0000/0000"), "\x1b]12;rgb:f8/f8/f8\x1b\\");
  // Empties the output so that the next comparison sees the bytes of restore() alone.
  pty.output();
  guard.restore();
  // Reads backwards through the changes: cursor colour, attributes, shape, cursor hidden,
  // autowrap. The shape comes after the attributes since a change keeps the place of its first
  // note; the second note of CursorShape does not move it up.
  EXPECT_EQ(pty.output(), "\x1b]12;rgb:0000/0000/0000\x1b\\\x1b[0m\x1b[3 q\x1b[?25h\x1b[?7h");
  EXPECT_TRUE(sameTermios(settingsOf(pty.slave()), before)) << "termios exactly as found";
  guard.restore();
  EXPECT_EQ(pty.output(), "") << "a second restore does nothing";
}

TEST(TerminalGuardTest, AStopAndAResumeTakeTheTerminalAgain) {
  PseudoTerminal pty(false);
  ASSERT_TRUE(pty.ok());
  const termios before = settingsOf(pty.slave());
  TerminalGuard guard(pty.slave(), pty.slave());
  guard.enter();
  guard.setStartupCursorColour("rgb:cccc/cccc/cccc");
  guard.restore();
  EXPECT_TRUE(sameTermios(settingsOf(pty.slave()), before));
  // The startup colour survives restore(), so enter() alone sends the bright cursor again and the
  // next restore() has a colour to put back.
  EXPECT_EQ(guard.enter(), "\x1b[?7l\x1b[?25l\x1b]12;rgb:f8/f8/f8\x1b\\") << "the bright cursor again";
  EXPECT_FALSE(sameTermios(settingsOf(pty.slave()), before));
  pty.output();
  guard.restore();
  EXPECT_EQ(pty.output(), "\x1b]12;rgb:cccc/cccc/cccc\x1b\\\x1b[?25h\x1b[?7h");
  EXPECT_TRUE(sameTermios(settingsOf(pty.slave()), before));
}

TEST(TerminalGuardTest, TheDestructorAndTheEmergencyRestoreUndoTheSame) {
  for (const bool emergency : {false, true}) {
    PseudoTerminal pty(false);
    ASSERT_TRUE(pty.ok());
    const termios before = settingsOf(pty.slave());
    {
      // Lives in its own block so that its destructor runs before the checks that follow.
      TerminalGuard guard(pty.slave(), pty.slave());
      guard.enter();
      guard.note(TerminalChange::Colours);
      pty.output();
      if (emergency) {
        emergencyRestoreTerminal();  // as from a crash signal's handler
        EXPECT_TRUE(sameTermios(settingsOf(pty.slave()), before));
        EXPECT_EQ(pty.output(), "\x1b[0m\x1b[?25h\x1b[?7h");
      }
    }
    if (!emergency) {
      EXPECT_EQ(pty.output(), "\x1b[0m\x1b[?25h\x1b[?7h");
    }
    // In the emergency pass the destructor has run after the emergency restore by now, and the
    // settings must still be as found.
    EXPECT_TRUE(sameTermios(settingsOf(pty.slave()), before));
  }
}

TEST(TerminalGuardTest, InputThatIsNoTerminalKeepsItsSettings) {
  PseudoTerminal pty(false);
  ASSERT_TRUE(pty.ok());
  int keys[2];
  ASSERT_EQ(pipe(keys), 0);
  const termios before = settingsOf(pty.slave());
  {
    // Input is a pipe and the screen a terminal: enter() still returns the screen's sequences,
    // while the terminal's termios stay as they were.
    TerminalGuard guard(keys[0], pty.slave());
    EXPECT_EQ(guard.enter(), "\x1b[?7l\x1b[?25l");
    EXPECT_TRUE(sameTermios(settingsOf(pty.slave()), before));
  }
  EXPECT_EQ(pty.output(), "\x1b[?25h\x1b[?7h") << "the screen's part undone all the same";
  close(keys[0]);
  close(keys[1]);
}

TEST(TerminalGuardTest, UndoBytesAreNewestFirst) {
  // The list is given oldest first. RawInput adds no bytes, being undone through termios and not
  // by a sequence.
  EXPECT_EQ(undoBytes({TerminalChange::RawInput, TerminalChange::AutowrapOff, TerminalChange::CursorHidden,
                       TerminalChange::CursorShape},
                      "\x1b[2 q", ""),
            "\x1b[2 q\x1b[?25h\x1b[?7h");
}

}  // namespace
}  // namespace balanzo
