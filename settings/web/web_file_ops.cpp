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
// Whether the runtime keeps the files in IndexedDB: the program's does
// (settings_storage.js is part of it); a test program's plain file system
// has nothing beyond memory to write to.
EM_JS(int, balanzo_files_stored, (), {
  return typeof balanzoStoreFiles === 'function' ? 1 : 0;
});
// clang-format on

int storeFiles() { return balanzo_files_stored() != 0 ? balanzo_store_files() : 0; }

}  // namespace

std::unique_ptr<FileOps> makeHostFileOps(StopStatus stop) { return std::make_unique<WebFileOps>(std::move(stop)); }

int WebFileOps::sync(FileHandle file) {
  const int result = PosixFileOps::sync(file);
  return result != 0 ? result : storeFiles();
}

int WebFileOps::syncDirectory(const std::string& directory) {
  const int result = PosixFileOps::syncDirectory(directory);
  return result != 0 ? result : storeFiles();
}

}  // namespace balanzo
