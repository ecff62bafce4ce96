// A pseudo-terminal of 80x25 for the tests of the POSIX backend: the program
// side (the slave) is handed to the code under test, and the test plays the
// terminal on the master side.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace balanzo {

class PseudoTerminal {
 public:
  // `raw`: the slave in raw mode already (as a terminal left raw by another
  // program); otherwise in the system's cooked default.
  explicit PseudoTerminal(bool raw = true) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
    winsize size = {};
    size.ws_row = 25;
    size.ws_col = 80;
    ioctl(master_, TIOCSWINSZ, &size);
    if (raw) {
      termios settings = {};
      tcgetattr(slave_, &settings);
      cfmakeraw(&settings);
      tcsetattr(slave_, TCSANOW, &settings);
    }
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  }
  ~PseudoTerminal() {
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
  }
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  bool ok() const { return slave_ >= 0; }
  int slave() const { return slave_; }
  int master() const { return master_; }

  // What the terminal sends: typed keys, answers.
  void send(const std::string& bytes) {
    if (bytes.empty()) return;
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), ssize_t(bytes.size()));
  }
  // Everything the program has written since the last call. The kernel
  // hands a pty's output over on its own time, later on a busy machine: a
  // mark written after it on the program's side comes after all of it, and
  // is waited for (up to a limit only a hang reaches).
  std::string output() {
    static constexpr char kMark[] = "\x1b_pty-mark\x1b\\";
    const std::string mark = kMark;
    EXPECT_EQ(write(slave_, mark.data(), mark.size()), ssize_t(mark.size()));
    std::string out = outputUntil(mark);
    if (const std::size_t at = out.find(mark); at != std::string::npos) out.erase(at, mark.size());
    return out;
  }
  // Whether input sent to the program is waiting to be read, or comes within
  // waitMs (input sent by the test reaches the program's side on the
  // kernel's time too).
  bool inputPending(int waitMs = 0) const {
    pollfd input = {slave_, POLLIN, 0};
    return poll(&input, 1, waitMs) > 0;
  }
  // Waits (up to a limit only a hang reaches) until the program has written
  // `text`; everything written up to its end, or all there was.
  std::string outputUntil(const std::string& text) {
    std::string out;
    char buffer[4096];
    while (out.find(text) == std::string::npos) {
      pollfd ready = {master_, POLLIN, 0};
      if (poll(&ready, 1, kHangMs) <= 0) {
        ADD_FAILURE() << "the program never wrote what was waited for";
        return out;
      }
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n > 0) out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
  }

  static constexpr int kHangMs = 20000;

 private:
  int master_ = -1;
  int slave_ = -1;
};

}  // namespace balanzo
