#include "settings/web/web_file_ops.h"

#include <emscripten.h>

#include <memory>
#include <utility>

namespace balanzo {
namespace {

// settings_storage.js: 0 once IndexedDB holds the file system's state, else
// an errno value. The program waits for it (ASYNCIFY).
// clang-format off
EM_ASYNC_JS(int, balanzo_store_files, (), {
  return await balanzoStoreFiles();
});
// clang-format on

}  // namespace

std::unique_ptr<FileOps> makeHostFileOps(StopStatus stop) { return std::make_unique<WebFileOps>(std::move(stop)); }

int WebFileOps::sync(FileHandle file) {
  const int result = PosixFileOps::sync(file);
  return result != 0 ? result : balanzo_store_files();
}

int WebFileOps::syncDirectory(const std::string& directory) {
  const int result = PosixFileOps::syncDirectory(directory);
  return result != 0 ? result : balanzo_store_files();
}

}  // namespace balanzo
