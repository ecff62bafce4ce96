// The POSIX sources behind ReadingSource, each reopening itself when it
// drops: a serial device or pty (raw 8N1 at the baud) or a FIFO, a file
// being written, and a TCP connection.
#pragma once

#include <memory>
#include <string>

#include "live/reading_source.h"

namespace balanzo {

// The reason in words for an open's errno, naming the group of a serial
// device the user is not in (`path` the device).
std::string openFailure(const std::string& path, int error);

// These throw FatalError("NAME: reason", 255) when the first open fails.
std::unique_ptr<ReadingSource> openDeviceSource(const std::string& path, int baud, const Clock& clock);
std::unique_ptr<ReadingSource> openFileSource(const std::string& path, const Clock& clock);
std::unique_ptr<ReadingSource> openTcpSource(const std::string& name, const Clock& clock);

}  // namespace balanzo
