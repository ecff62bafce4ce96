// The Windows sources: COM port names and their open errors in words, and a
// TCP connection on the loopback that drops and is made again, waited on
// through its event.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "core/program_errors.h"
#include "live/source_opening.h"
#include "live/windows/windows_sources.h"

namespace balanzo {
namespace {

class TestClock : public Clock {
 public:
  Milliseconds nowMs() const override { return now; }
  Milliseconds now = 0;
};

std::string openError(const std::string& name) {
  TestClock clock;
  try {
    openReadingSource(name, {9600}, clock);
  } catch (const FatalError& failure) {
    EXPECT_EQ(failure.status(), 255);
    return failure.what();
  }
  return "(opened)";
}

// Waits (up to a limit only a hang reaches) on the source's event and reads
// until `text` has come or the source reports something other than data.
ReadResult readUntil(ReadingSource& source, const std::string& text, std::string& bytes) {
  while (bytes.find(text) == std::string::npos) {
    const auto handle = reinterpret_cast<HANDLE>(source.waitHandle());
    if (source.waitHandle() == -1 || WaitForSingleObject(handle, 20000) != WAIT_OBJECT_0) {
      return {ReadStatus::Nothing, "timed out"};
    }
    const ReadResult result = source.read(bytes);
    if (result.status != ReadStatus::Data && result.status != ReadStatus::Nothing) return result;
  }
  return {ReadStatus::Data, {}};
}

TEST(WindowsSources, ComPortNames) {
  for (const char* name : {"COM1", "com3", "COM256", "\\\\.\\COM10"}) EXPECT_TRUE(isComPortName(name)) << name;
  for (const char* name : {"COM", "COM0", "COM257", "COM01", "COMX", "/dev/ttyUSB0", "LPT1"}) {
    EXPECT_FALSE(isComPortName(name)) << name;
  }
}

TEST(WindowsSources, OpenErrorsInWords) {
  EXPECT_EQ(openError("COM199"), "COM199: no such device");
  EXPECT_EQ(openError("/dev/ttyUSB0"), "/dev/ttyUSB0: not a COM port (COM1, COM2, ...) or tcp:HOST:PORT");
  EXPECT_EQ(openError("tcp:pads.example.org"), "tcp:pads.example.org: give it as tcp:HOST:PORT");
}

TEST(WindowsSources, TcpReconnectsWhenTheConnectionDrops) {
  WSADATA data{};
  ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
  const SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 4), 0);
  int length = sizeof address;
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  const std::string name = "tcp:127.0.0.1:" + std::to_string(ntohs(address.sin_port));

  TestClock clock;
  auto source = openReadingSource(name, {}, clock);
  for (const std::string line : {"LF=1\n", "LF=2\n"}) {
    const SOCKET peer = accept(listener, nullptr, nullptr);
    ASSERT_NE(peer, INVALID_SOCKET);
    ASSERT_EQ(send(peer, line.data(), static_cast<int>(line.size()), 0), static_cast<int>(line.size()));
    std::string bytes;
    ASSERT_EQ(readUntil(*source, "\n", bytes).status, ReadStatus::Data);
    EXPECT_EQ(bytes, line);
    closesocket(peer);
    const ReadResult dropped = readUntil(*source, "never", bytes);
    EXPECT_EQ(dropped.status, ReadStatus::Error);
    EXPECT_EQ(dropped.message, name + ": the connection was closed; connecting again");
    EXPECT_EQ(source->nextReadyMs(), clock.now + 1000);
    clock.now += 1000;
    EXPECT_EQ(source->read(bytes).status, ReadStatus::Nothing);  // connecting
    EXPECT_NE(source->waitHandle(), -1);
  }
  closesocket(listener);
  WSACleanup();
}

}  // namespace
}  // namespace balanzo
