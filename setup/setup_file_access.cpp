#include "setup/setup_file_access.h"

#include <array>
#include <cerrno>

#include "core/program_errors.h"
#include "settings/save_steps.h"

namespace balanzo {

namespace {

[[noreturn]] void failRead(int error, FileStep step) {
  throw FatalError(fileErrorMessage(error, step), "setup tools");
}

}  // namespace

bool readSetupFile(FileOps& ops, const std::string& path, std::string& content, std::size_t limit) {
  FileInfo info;
  if (ops.inspect(path, info) != 0 || !info.exists || !info.regular) return false;
  FileHandle file = kNoFile;
  if (const int error = ops.openForReading(path, file); error != 0) {
    stopIfAsked(ops);
    failRead(error, FileStep::openForReading);
  }
  content.clear();
  std::array<char, 4096> chunk{};
  for (;;) {
    stopIfAsked(ops);
    std::size_t count = 0;
    const int error = ops.read(file, chunk.data(), chunk.size(), count);
    if (error == EINTR) continue;
    if (error != 0 || content.size() + count > limit) {
      ops.close(file);
      failRead(error != 0 ? error : EFBIG, FileStep::reading);
    }
    if (count == 0) break;
    content.append(chunk.data(), count);
  }
  ops.close(file);
  return true;
}

std::string besideSettingsFile(const std::string& settingsPath, const std::string& name) {
  const std::size_t slash = settingsPath.rfind('/');
  if (slash == std::string::npos) return name;
  return settingsPath.substr(0, slash + 1) + name;
}

}  // namespace balanzo
