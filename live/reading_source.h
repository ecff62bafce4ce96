// Where readings come from: a serial device, a FIFO, a file being written,
// a TCP connection, a COM port, a recording played back. Every source is
// one of these, and none of them blocks: the program waits on their wait
// handles (and their next ready times) together with the keys.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "live/corner_settling.h"

namespace balanzo {

enum class ReadStatus : std::uint8_t {
  Data,     // bytes were appended
  Nothing,  // nothing there now
  End,      // the source has ended for good (a recording played out)
  Error,    // a failure, `message` in words; the source tries again itself
};

struct ReadResult {
  ReadStatus status = ReadStatus::Nothing;
  std::string message;
};

class ReadingSource {
 public:
  virtual ~ReadingSource() = default;

  // Appends whatever bytes are there now, without waiting. A source that
  // dropped (a pad unplugged, a connection closed) reports an Error once
  // and reopens itself later.
  virtual ReadResult read(std::string& appendTo) = 0;
  // POSIX: a descriptor that poll() can wait on for readability. Windows: a
  // HANDLE (an event set when an overlapped read completes). -1 when the
  // source is driven by time alone (a recording, a source reconnecting).
  virtual std::intptr_t waitHandle() const = 0;
  // When a time-driven source has its next bytes due, or retries its open;
  // nothing when only its wait handle wakes it.
  virtual std::optional<Milliseconds> nextReadyMs() const { return std::nullopt; }
  // The source as the user wrote it, for the status line and messages.
  virtual std::string name() const = 0;
};

// The time the sources and the feed go by: milliseconds of a steady clock.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual Milliseconds nowMs() const = 0;
};

// The steady clock of the machine.
const Clock& steadyClock();

}  // namespace balanzo
