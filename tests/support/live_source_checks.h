// What the tests of every platform's sources share: the message of an open
// that fails, a read until some text has come (waited for through the
// platform's own source wait), and a TCP connection on the loopback that
// drops and is made again. Each platform's test gives the loopback pad its
// sockets.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/program_errors.h"
#include "live/source_opening.h"
#include "live/source_wait.h"
#include "support/test_clock.h"

namespace balanzo::testing {

// The message of the open of `name` that must fail (with status 255), or
// "(opened)".
inline std::string openError(const std::string& name, int baud = 9600) {
  TestClock clock;
  try {
    openReadingSource(name, {baud}, clock);
  } catch (const FatalError& failure) {
    EXPECT_EQ(failure.status(), 255);
    return failure.what();
  }
  return "(opened)";
}

// Waits (up to a limit only a hang reaches) until the source's handle is
// ready, then reads until `text` has come or the source reports something
// other than data.
inline ReadResult readUntil(ReadingSource& source, const std::string& text, std::string& bytes) {
  const Milliseconds limitMs = steadyClock().nowMs() + 20000;
  while (bytes.find(text) == std::string::npos) {
    const std::intptr_t handle = source.waitHandle();
    if (handle == -1) return {ReadStatus::Nothing, "timed out"};
    hostSourceWait().wait({&handle, 1}, limitMs, steadyClock());
    if (steadyClock().nowMs() >= limitMs) return {ReadStatus::Nothing, "timed out"};
    const ReadResult result = source.read(bytes);
    if (result.status != ReadStatus::Data && result.status != ReadStatus::Nothing) return result;
  }
  return {ReadStatus::Data, {}};
}

// A listening TCP socket on the loopback: a pad that the source connects
// to, one connection at a time.
class LoopbackPad {
 public:
  virtual ~LoopbackPad() = default;
  // tcp:127.0.0.1:PORT.
  virtual std::string sourceName() const = 0;
  // Takes the source's connection; false when none comes.
  virtual bool accept() = 0;
  // Sends all of `line` on it; false when it cannot.
  virtual bool send(const std::string& line) = 0;
  // Closes the connection taken.
  virtual void hangUp() = 0;
};

// The source of `pad` reads its lines, is told once when the pad hangs up,
// waits a second on its clock and connects again.
inline void expectTcpReconnects(LoopbackPad& pad) {
  const std::string name = pad.sourceName();
  TestClock clock;
  auto source = openReadingSource(name, {}, clock);
  EXPECT_EQ(source->name(), name);
  for (const std::string line : {"LF=1\n", "LF=2\n"}) {
    ASSERT_TRUE(pad.accept());
    ASSERT_TRUE(pad.send(line));
    std::string bytes;
    ASSERT_EQ(readUntil(*source, "\n", bytes).status, ReadStatus::Data);
    EXPECT_EQ(bytes, line);
    pad.hangUp();
    const ReadResult dropped = readUntil(*source, "never", bytes);
    // (Not dropped, the source would not connect again: the pad would wait
    // for it for ever.)
    ASSERT_EQ(dropped.status, ReadStatus::Error);
    EXPECT_EQ(dropped.message, name + ": the connection was closed; connecting again");
    EXPECT_EQ(source->nextReadyMs(), clock.now + 1000);
    EXPECT_EQ(source->read(bytes).status, ReadStatus::Nothing);  // not yet
    clock.now += 1000;
    EXPECT_EQ(source->read(bytes).status, ReadStatus::Nothing);  // connecting
    EXPECT_GE(source->waitHandle(), 0);
  }
}

}  // namespace balanzo::testing
