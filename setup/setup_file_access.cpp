/*
 * Reads a whole ordinary file in chunks of 4096 bytes and reports the outcome in the returned
 * struct, where a failed status comes with empty content.
 */
#include "setup/setup_file_access.h"

#include <array>
#include <cerrno>
#include <string_view>
#include <utility>

#include "settings/read_file.h"

namespace balanzo {

SetupFileRead readSetupFile(FileOps& ops, const std::string& path, std::size_t limit) {
  SetupFileRead read;
  FileInfo info;
  if (ops.inspect(path, info) != 0 || !info.exists || !info.regular) return read;
  read.found = true;
  ReadFile file(ops, path);
  read.status = file.opened();
  std::array<char, 4096> chunk{};
  while (read.status.ok()) {
    std::string_view bytes;
    read.status = file.read(chunk.data(), chunk.size(), bytes);
    if (!read.status.ok() || bytes.empty()) break;
    // Tested before appending, so the content never outgrows the limit; a file of exactly `limit`
    // bytes is still read.
    if (read.content.size() + bytes.size() > limit) {
      read.status = Status::failure(EFBIG, FileStep::reading);
      break;
    }
    read.content.append(bytes);
  }
  if (!read.status.ok()) read.content.clear();
  return read;
}

}  // namespace balanzo
