/*
 * Throws FatalError for a failed Status and returns normally for a done one.
 */
#include "settings/status.h"

#include "core/program_errors.h"

namespace balanzo {

void endOnFailure(const Status& status, const char* location) {
  if (!status.ok()) throw FatalError(status.message(), location);
}

}  // namespace balanzo
