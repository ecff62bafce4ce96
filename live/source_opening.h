// Opening a source by what the user wrote: a path (serial device, pty,
// FIFO, file being written), tcp:HOST:PORT, COMn on Windows. Each platform
// defines openReadingSource (live/posix/, live/windows/, live/web/).
#pragma once

#include <memory>
#include <string>

#include "live/reading_source.h"

namespace balanzo {

struct SourceSettings {
  int baud = 9600;  // a serial device's, set raw 8N1
};

// Throws FatalError("PATH: reason", status 255) when the source cannot be
// opened: no such device; permission denied (naming the dialout group where
// serial devices belong to it); not a device, FIFO or file; a bad baud.
std::unique_ptr<ReadingSource> openReadingSource(const std::string& source, const SourceSettings& settings,
                                                 const Clock& clock);

}  // namespace balanzo
