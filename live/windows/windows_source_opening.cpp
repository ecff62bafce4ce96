#include "core/program_errors.h"
#include "live/source_opening.h"

namespace balanzo {

// The platform's sources come in the next commits; until then every source
// is refused by name.
std::unique_ptr<ReadingSource> openReadingSource(const std::string& source, const SourceSettings&, const Clock&) {
  throw FatalError(source + ": live sources are not built in yet", {}, kFailureStatus);
}

}  // namespace balanzo
