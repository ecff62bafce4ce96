/*
 * Gives the caller sole ownership of a PosixFileOps; without `stop`, stopStatus returns 0.
 */
#include <memory>
#include <utility>

#include "settings/posix/posix_file_ops.h"

namespace balanzo {

std::unique_ptr<FileOps> makeHostFileOps(StopStatus stop) { return std::make_unique<PosixFileOps>(std::move(stop)); }

}  // namespace balanzo
