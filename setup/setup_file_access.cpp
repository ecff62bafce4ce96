#include "setup/setup_file_access.h"

#include <array>
#include <cerrno>
#include <string_view>

#include "core/program_errors.h"
#include "settings/read_file.h"
#include "settings/status.h"

namespace balanzo {

bool readSetupFile(FileOps& ops, const std::string& path, std::string& content, std::size_t limit) {
  FileInfo info;
  if (ops.inspect(path, info) != 0 || !info.exists || !info.regular) return false;
  ReadFile file(ops, path);
  endOnFailure(file.opened(), "setup tools");
  content.clear();
  std::array<char, 4096> chunk{};
  for (;;) {
    std::string_view bytes;
    endOnFailure(file.read(chunk.data(), chunk.size(), bytes), "setup tools");
    if (bytes.empty()) break;
    if (content.size() + bytes.size() > limit) {
      throw FatalError(fileErrorMessage(EFBIG, FileStep::reading), "setup tools");
    }
    content.append(bytes);
  }
  return true;
}

}  // namespace balanzo
