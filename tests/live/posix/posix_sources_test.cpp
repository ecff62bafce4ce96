// The POSIX sources on real descriptors: a pty set raw at the baud, a FIFO
// whose writers come and go, a file being written, a TCP connection that
// drops and is made again (the check every platform's TCP source passes,
// support/live_source_checks.h), and the open errors in words.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "live/source_opening.h"
#include "support/child_process.h"
#include "support/live_source_checks.h"
#include "support/pseudo_terminal.h"
#include "support/temp_directory.h"

namespace balanzo {
namespace {

using testing::openError;
using testing::readUntil;
using testing::TestClock;

TEST(PosixSources, PtySetRaw8N1AtTheBaudAndGoneWhenItsOtherEndCloses) {
  auto pty = std::make_unique<PseudoTerminal>(false);
  ASSERT_TRUE(pty->ok());
  const std::string path = ptsname(pty->master());
  TestClock clock;
  auto source = openReadingSource(path, {115200}, clock);
  EXPECT_EQ(source->name(), path);
  termios settings{};
  ASSERT_EQ(tcgetattr(pty->slave(), &settings), 0);
  EXPECT_EQ(cfgetispeed(&settings), B115200);
  EXPECT_EQ(settings.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(settings.c_cflag & (PARENB | CSTOPB), 0u);
  EXPECT_EQ(settings.c_lflag & (ICANON | ECHO), 0u);
  EXPECT_EQ(settings.c_iflag & (ICRNL | ISTRIP), 0u);  // CR and the eighth bit come through

  pty->send("LF=694.2\r\xff\n");
  std::string bytes;
  ASSERT_EQ(readUntil(*source, "\n", bytes).status, ReadStatus::Data);
  EXPECT_EQ(bytes, "LF=694.2\r\xff\n");
  // Read again with nothing there (the feed reads every source at each
  // pump): nothing, and the pad stays open.
  EXPECT_EQ(source->read(bytes).status, ReadStatus::Nothing);
  EXPECT_GE(source->waitHandle(), 0);

  pty.reset();  // the other end closed: the device is gone
  bytes.clear();
  const ReadResult gone = readUntil(*source, "never", bytes);
  EXPECT_EQ(gone.status, ReadStatus::Error);
  EXPECT_NE(gone.message.find(path + ": "), std::string::npos) << gone.message;
  EXPECT_EQ(source->waitHandle(), -1);
  EXPECT_EQ(source->nextReadyMs(), 1000);  // tries again in a second
  EXPECT_EQ(source->read(bytes).status, ReadStatus::Nothing);  // not before
}

TEST(PosixSources, FifoWaitsForItsNextWriter) {
  testing::TempDirectory directory;
  ASSERT_EQ(mkfifo("pads.fifo", 0600), 0);
  TestClock clock;
  auto source = openReadingSource("pads.fifo", {}, clock);
  for (const std::string line : {"LF=1\n", "LF=2\n"}) {
    {
      std::ofstream writer("pads.fifo");
      writer << line << std::flush;
      std::string bytes;
      ASSERT_EQ(readUntil(*source, "\n", bytes).status, ReadStatus::Data);
      EXPECT_EQ(bytes, line);
    }
    // The writer gone: nothing to say, the source waits for the next one.
    std::string bytes;
    pollfd ready = {static_cast<int>(source->waitHandle()), POLLIN, 0};
    ASSERT_EQ(poll(&ready, 1, 20000), 1);
    EXPECT_EQ(source->read(bytes).status, ReadStatus::Nothing);
    ASSERT_GE(source->waitHandle(), 0);
    // Opened anew, it is not ready until a writer comes: no busy wake.
    pollfd idle = {static_cast<int>(source->waitHandle()), POLLIN, 0};
    EXPECT_EQ(poll(&idle, 1, 0), 0);
  }
}

TEST(PosixSources, FileBeingWrittenIsFollowed) {
  testing::TempDirectory directory;
  std::ofstream writer("pads.log");
  writer << "LF=1\n" << std::flush;
  TestClock clock;
  auto source = openReadingSource("pads.log", {}, clock);
  std::string bytes;
  ASSERT_EQ(source->read(bytes).status, ReadStatus::Data);
  EXPECT_EQ(bytes, "LF=1\n");
  EXPECT_EQ(source->read(bytes).status, ReadStatus::Nothing);
  writer << "LF=2\n" << std::flush;
  ASSERT_EQ(readUntil(*source, "LF=2\n", bytes).status, ReadStatus::Data);
  EXPECT_EQ(bytes, "LF=1\nLF=2\n");
  EXPECT_FALSE(source->nextReadyMs());  // woken by the file's writes alone
}

// The loopback's pad on POSIX sockets.
class PosixLoopbackPad : public testing::LoopbackPad {
 public:
  PosixLoopbackPad() {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    listening_ = listener_ >= 0 && bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                 listen(listener_, 4) == 0;
    socklen_t length = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
  }
  PosixLoopbackPad(const PosixLoopbackPad&) = delete;
  PosixLoopbackPad& operator=(const PosixLoopbackPad&) = delete;
  ~PosixLoopbackPad() override {
    hangUp();
    if (listener_ >= 0) close(listener_);
  }

  bool listening() const { return listening_; }
  std::string sourceName() const override { return "tcp:127.0.0.1:" + std::to_string(port_); }
  bool accept() override {
    peer_ = ::accept(listener_, nullptr, nullptr);
    return peer_ >= 0;
  }
  bool send(const std::string& line) override {
    return ::send(peer_, line.data(), line.size(), 0) == static_cast<ssize_t>(line.size());
  }
  void hangUp() override {
    if (peer_ >= 0) close(peer_);
    peer_ = -1;
  }

 private:
  int listener_ = -1;
  int peer_ = -1;
  bool listening_ = false;
  int port_ = 0;
};

TEST(PosixSources, TcpReconnectsWhenTheConnectionDrops) {
  PosixLoopbackPad pad;
  ASSERT_TRUE(pad.listening());
  testing::expectTcpReconnects(pad);
}

TEST(PosixSources, OpenErrorsInWords) {
  testing::TempDirectory directory;
  EXPECT_EQ(openError("/dev/ttyUSB-none"), "/dev/ttyUSB-none: no such device");
  EXPECT_EQ(openError("."), ".: not a serial device, FIFO or file");
  EXPECT_EQ(openError("tcp:pads.example.org"), "tcp:pads.example.org: give it as tcp:HOST:PORT");
  EXPECT_EQ(openError("tcp::4001"), "tcp::4001: give it as tcp:HOST:PORT");
  PseudoTerminal pty;
  EXPECT_EQ(openError(ptsname(pty.master()), 14400), std::string(ptsname(pty.master())) + ": the baud rate 14400 cannot be set");
  std::ofstream("locked.log") << "LF=1\n";
  chmod("locked.log", 0);
  // Root may open any file: as root, the open is tried as the user nobody.
  std::string said;
  if (geteuid() == 0) {
    const testing::ChildOutcome outcome = testing::inChild([] {
      if (const std::string problem = testing::becomeNobody(); !problem.empty()) return problem;
      return openError("locked.log");
    });
    ASSERT_TRUE(outcome.exitedNormally()) << outcome.report;
    said = outcome.report;
  } else {
    said = openError("locked.log");
  }
  EXPECT_EQ(said,
            "locked.log: permission denied (serial devices belong to the dialout group: sudo usermod -a -G dialout "
            "$USER, then log in again)");
}

}  // namespace
}  // namespace balanzo
