/*
 * Sends the text in as many writes as it takes, dropping from the front what each one took.
 */
#include "settings/save_steps.h"

#include <cerrno>

namespace balanzo {

Status writeAll(FileOps& ops, FileHandle file, std::string_view content) {
  while (!content.empty()) {
    std::size_t written = 0;
    const int error = ops.write(file, content.data(), content.size(), written);
    if (error == EINTR) continue;
    if (error != 0) return Status::failure(error, FileStep::writing);
    // Without this, a write that takes nothing would be repeated forever.
    if (written == 0) return Status::failure(ENOSPC, FileStep::writing);
    content.remove_prefix(written);
  }
  return {};
}

}  // namespace balanzo
