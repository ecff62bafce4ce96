/*
 * Picks the opener by the form of the name: the tcp: prefix is tested first, then a COM port name,
 * and anything else throws. Only the COM port uses the baud.
 */
#include "core/program_errors.h"
#include "live/source_opening.h"
#include "live/tcp_address.h"
#include "live/windows/windows_sources.h"

namespace balanzo {

std::unique_ptr<ReadingSource> openReadingSource(const std::string& source, const SourceSettings& settings,
                                                 const Clock& clock) {
  if (isTcpSource(source)) return openTcpSource(source, clock);
  if (isComPortName(source)) return openComSource(source, settings.baud, clock);
  throw FatalError(source + ": not a COM port (COM1, COM2, ...) or tcp:HOST:PORT", {}, kFailureStatus);
}

}  // namespace balanzo
