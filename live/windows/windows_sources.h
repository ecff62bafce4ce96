// The Windows sources behind ReadingSource: a COM port through the
// communications API, and a TCP connection through Winsock, each with an
// event as its wait handle and each opening itself again when it drops.
#pragma once

#include <memory>
#include <string>

#include "live/reading_source.h"

namespace balanzo {

// COM1 to COM256 in any case, or \\.\COMn.
bool isComPortName(const std::string& name);

// These throw FatalError("NAME: reason", 255) when the first open fails.
std::unique_ptr<ReadingSource> openComSource(const std::string& name, int baud, const Clock& clock);
std::unique_ptr<ReadingSource> openTcpSource(const std::string& name, const Clock& clock);

}  // namespace balanzo
