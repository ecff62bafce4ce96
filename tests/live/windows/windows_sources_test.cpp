// The Windows sources: COM port names and their open errors in words, and a
// TCP connection on the loopback that drops and is made again, waited on
// through its event (the check every platform's TCP source passes,
// support/live_source_checks.h).
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "live/windows/windows_sources.h"
#include "support/live_source_checks.h"

namespace balanzo {
namespace {

using testing::openError;

TEST(WindowsSources, ComPortNames) {
  for (const char* name : {"COM1", "com3", "COM256", "\\\\.\\COM10"}) EXPECT_TRUE(isComPortName(name)) << name;
  // COM0 and COM257 sit just outside the range 1 to 256, and COM01 is refused for its leading zero
  // although its value is in range.
  for (const char* name : {"COM", "COM0", "COM257", "COM01", "COMX", "/dev/ttyUSB0", "LPT1"}) {
    EXPECT_FALSE(isComPortName(name)) << name;
  }
}

TEST(WindowsSources, OpenErrorsInWords) {
  // The name has the right form, so the error comes from the open itself; this counts on the
  // machine having no port 199.
  EXPECT_EQ(openError("COM199"), "COM199: no such device");
  EXPECT_EQ(openError("/dev/ttyUSB0"), "/dev/ttyUSB0: not a COM port (COM1, COM2, ...) or tcp:HOST:PORT");
  EXPECT_EQ(openError("tcp:pads.example.org"), "tcp:pads.example.org: give it as tcp:HOST:PORT");
}

// The loopback's pad on Winsock.
class WinsockLoopbackPad : public testing::LoopbackPad {
 public:
  // The port is left at zero, so the system picks a free one and getsockname reads it back for
  // sourceName(). A failure is only noted in listening_, for the test to assert on before it uses
  // the pad.
  WinsockLoopbackPad() {
    WSADATA data{};
    // Winsock refuses every socket call until this has succeeded, and each success is owed one
    // WSACleanup, hence the flag.
    started_ = WSAStartup(MAKEWORD(2, 2), &data) == 0;
    listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    listening_ = started_ && listener_ != INVALID_SOCKET &&
                 bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                 listen(listener_, 4) == 0;
    int length = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
  }
  // A copy would close the same sockets and call WSACleanup a second time.
  WinsockLoopbackPad(const WinsockLoopbackPad&) = delete;
  WinsockLoopbackPad& operator=(const WinsockLoopbackPad&) = delete;
  ~WinsockLoopbackPad() override {
    // Both sockets are closed before WSACleanup, after which closesocket would fail.
    hangUp();
    if (listener_ != INVALID_SOCKET) closesocket(listener_);
    if (started_) WSACleanup();
  }

  bool listening() const { return listening_; }
  std::string sourceName() const override { return "tcp:127.0.0.1:" + std::to_string(port_); }
  bool accept() override {
    // Blocks until a client connects. It overwrites peer_, so an earlier connection has to be hung
    // up first or its socket is lost.
    peer_ = ::accept(listener_, nullptr, nullptr);
    return peer_ != INVALID_SOCKET;
  }
  bool send(const std::string& line) override {
    // An error returns -1 and a partial send a smaller count, so both come out as false.
    return ::send(peer_, line.data(), static_cast<int>(line.size()), 0) == static_cast<int>(line.size());
  }
  void hangUp() override {
    if (peer_ != INVALID_SOCKET) closesocket(peer_);
    // Marks the connection closed, so that a second call, such as the destructor's, does nothing.
    peer_ = INVALID_SOCKET;
  }

 private:
  bool started_ = false;
  SOCKET listener_ = INVALID_SOCKET;
  SOCKET peer_ = INVALID_SOCKET;
  bool listening_ = false;
  int port_ = 0;
};

TEST(WindowsSources, TcpReconnectsWhenTheConnectionDrops) {
  WinsockLoopbackPad pad;
  ASSERT_TRUE(pad.listening());
  testing::expectTcpReconnects(pad);
}

}  // namespace
}  // namespace balanzo
