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
  // Everything the program has written since the last call.
  std::string output() {
    std::string out;
    char buffer[4096];
    for (ssize_t n; (n = read(master_, buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<std::size_t>(n));
    return out;
  }
  // Whether input sent to the program is still waiting to be read.
  bool inputPending() const {
    pollfd input = {slave_, POLLIN, 0};
    return poll(&input, 1, 0) > 0;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
};

}  // namespace balanzo
