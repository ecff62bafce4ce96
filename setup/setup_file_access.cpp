#include "setup/setup_file_access.h"

#include <array>
#include <cerrno>
#include <string_view>

#include "core/program_errors.h"
#include "settings/read_file.h"

namespace balanzo {

bool readSetupFile(FileOps& ops, const std::string& path, std::string& content, std::size_t limit) {
  FileInfo info;
  if (ops.inspect(path, info) != 0 || !info.exists || !info.regular) return false;
  ReadFile file(ops, path, "setup tools");
  content.clear();
  std::array<char, 4096> chunk{};
  for (;;) {
    const std::string_view bytes = file.read(chunk.data(), chunk.size());
    if (bytes.empty()) break;
    if (content.size() + bytes.size() > limit) {
      throw FatalError(fileErrorMessage(EFBIG, FileStep::reading), "setup tools");
    }
    content.append(bytes);
  }
  return true;
}

}  // namespace balanzo
