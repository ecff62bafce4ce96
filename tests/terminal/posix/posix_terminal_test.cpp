// The real terminal backend on a pseudo-terminal: the start-up question of
// the cursor style, answered or not, with keys typed meanwhile.
#include "terminal/posix/posix_terminal.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

namespace balanzo {
namespace {

// A pseudo-terminal of 80x25 in raw mode; the test plays the terminal on
// the master side.
class Pty {
 public:
  Pty() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
    winsize size = {};
    size.ws_row = 25;
    size.ws_col = 80;
    ioctl(master_, TIOCSWINSZ, &size);
    termios raw = {};
    tcgetattr(slave_, &raw);
    cfmakeraw(&raw);
    tcsetattr(slave_, TCSANOW, &raw);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  }
  ~Pty() {
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
  }
  bool ok() const { return slave_ >= 0; }
  int slave() const { return slave_; }
  void answer(const std::string& bytes) {
    if (bytes.empty()) return;
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), ssize_t(bytes.size()));
  }
  std::string output() {
    std::string out;
    char buffer[4096];
    for (ssize_t n; (n = read(master_, buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<std::size_t>(n));
    return out;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
};

struct Case {
  const char* name;
  std::string answer;   // what the terminal has sent when the program starts
  std::string later;    // what it sends once the program has taken a key
  std::string restore;  // the cursor shape sent at the end
};

TEST(PosixTerminalTest, CursorStyleFoundAtStartComesBackAtTheEnd) {
  setenv("LANG", "C.UTF-8", 1);
  const Case cases[] = {
      {"blinking block reported", "a\x1bP1$r1 q\x1b\\b\x1b[?62;22c", "", "\x1b[1 q"},
      {"request not known", "a\x1bP0$r\x1b\\b\x1b[?62c", "", "\x1b[0 q"},
      {"only the attributes", "a\x1b[?6cb", "", "\x1b[0 q"},
      {"no answer at all", "ab", "", "\x1b[0 q"},
      {"answers after a key, split", "a\x1bP1$r", "3 q\x1b\\\x1b[?6cb", "\x1b[3 q"},
  };
  for (const Case& c : cases) {
    Pty pty;
    ASSERT_TRUE(pty.ok());
    pty.answer(c.answer);
    std::string start;
    std::vector<Key> keys;
    {
      PosixTerminal terminal(pty.slave(), pty.slave());
      start = pty.output();
      for (int i = 0; i < 5 && keys.empty(); ++i) terminal.waitForKeys(keys, 200);
      pty.answer(c.later);
      for (int i = 0; i < 5 && keys.size() < 2; ++i) terminal.waitForKeys(keys, 200);
      Grid grid;
      for (auto& row : grid) row.fill(Cell{' ', 15});
      terminal.show(ScreenView{grid, 11, 5, true, CursorShape::Block});  // a prompt in insert mode
    }
    const std::string out = start + pty.output();
    EXPECT_NE(out.find("\x1bP$q q\x1b\\\x1b[c"), std::string::npos) << c.name << ": the questions were asked";
    EXPECT_EQ(keys, (std::vector<Key>{charKey('a'), charKey('b')})) << c.name << ": typed keys kept";
    const std::size_t shown = out.rfind("\x1b[?25h");
    ASSERT_NE(shown, std::string::npos) << c.name;
    EXPECT_NE(out.find(c.restore, out.rfind("\x1b[2 q")), std::string::npos) << c.name << ": shape at the end";
  }
}

// An Escape typed before the answers came is a key after its pause, not held
// for as long as answers are looked for.
TEST(PosixTerminalTest, EscapeTypedWhileTheAnswersAreAwaitedIsAKey) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  pty.answer("\x1b");
  PosixTerminal terminal(pty.slave(), pty.slave());
  std::vector<Key> keys;
  for (int i = 0; i < 3 && keys.empty(); ++i) terminal.waitForKeys(keys, 100);
  EXPECT_EQ(keys, std::vector<Key>{charKey(27)});
}

// A window resized while the program was stopped brings SIGWINCH and SIGCONT
// together: the screen is drawn again once, not blanked a second time right
// after it was drawn.
TEST(PosixTerminalTest, ResizeWhileStoppedRepaintsOnce) {
  Pty pty;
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
}

}  // namespace
}  // namespace balanzo
