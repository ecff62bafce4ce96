#include "settings/web/web_file_ops.h"

#include <emscripten.h>

#include <memory>
#include <utility>

namespace balanzo {
namespace {

// settings_storage.js: 0 once IndexedDB holds the file system's state, else
// an errno value. The program waits for it (ASYNCIFY). `file` is the file
// whose sync it is (kNoFile: the directory's), whose bytes the page offers
// when they could not be stored.
// clang-format off
EM_ASYNC_JS(int, balanzo_store_files, (int file), {
  return await balanzoStoreFiles(file);
});
// Whether the runtime keeps the files in IndexedDB: the program's does
// (settings_storage.js is part of it); a test program's plain file system
// has nothing beyond memory to write to.
EM_JS(int, balanzo_files_stored, (), {
  return typeof balanzoStoreFiles === 'function' ? 1 : 0;
});
// clang-format on

int storeFiles(FileHandle file) {
  return balanzo_files_stored() != 0 ? balanzo_store_files(static_cast<int>(file)) : 0;
}

}  // namespace

std::unique_ptr<FileOps> makeHostFileOps(StopStatus stop) { return std::make_unique<WebFileOps>(std::move(stop)); }

// emscripten's own fsync, with waits on, stores the whole mount through the
// file system's sync, whose callback never comes when IndexedDB aborts the
// store (over the site's quota): the program would wait for it for good.
// The file system is in memory, with nothing to flush; the store is the
// page's own, which answers every outcome.
int WebFileOps::sync(FileHandle file) { return storeFiles(file); }

int WebFileOps::syncDirectory(const std::string&) { return storeFiles(kNoFile); }

}  // namespace balanzo
