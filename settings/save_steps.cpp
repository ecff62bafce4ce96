#include "settings/save_steps.h"

#include <cerrno>

#include "core/program_errors.h"

namespace balanzo {

namespace {

// 0, or the error that stopped the writing (ENOSPC for a file that takes no
// byte at all: it has no room left).
int writeAllOrError(FileOps& ops, FileHandle file, std::string_view content) noexcept {
  while (!content.empty()) {
    std::size_t written = 0;
    const int error = ops.write(file, content.data(), content.size(), written);
    if (error == EINTR) continue;
    if (error != 0) return error;
    if (written == 0) return ENOSPC;
    content.remove_prefix(written);
  }
  return 0;
}

}  // namespace

void failSave(int error, FileStep step) {
  throw FatalError(fileErrorMessage(error, step), "saveSettings");
}

void checkSave(int error, FileStep step) {
  if (error != 0) failSave(error, step);
}

void writeAll(FileOps& ops, FileHandle file, std::string_view content) {
  checkSave(writeAllOrError(ops, file, content), FileStep::writing);
}

bool tryWriteAll(FileOps& ops, FileHandle file, std::string_view content) noexcept {
  return writeAllOrError(ops, file, content) == 0;
}

}  // namespace balanzo
