#include "core/program_errors.h"
#include "live/source_opening.h"
#include "live/web/web_serial_source.h"

namespace balanzo {

// In a browser the page connects the scales itself (Web Serial) and feeds
// their bytes in; a source named on a command line cannot be opened there.
std::unique_ptr<ReadingSource> openReadingSource(const std::string& source, const SourceSettings&, const Clock&) {
  if (const auto queue = webSerialQueue(source)) return openWebSerialSource(*queue);
  throw FatalError(source + ": in the page, scales are connected with \"Connect scales\"", {}, kFailureStatus);
}

}  // namespace balanzo
