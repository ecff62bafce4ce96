// The file operations in a web page: the POSIX ones on emscripten's file
// system, whose directory of the settings file lives in memory and is kept
// in the page's IndexedDB (settings_storage.js mounts and loads it before
// the program starts). Each sync (of a file or of the directory) writes the
// directory's changes through to IndexedDB and waits until they are stored
// there, so a save that the program reports done outlives the page; a store
// that fails, or does not answer within a limit, fails the sync.
#pragma once

#include "settings/posix/posix_file_ops.h"

namespace balanzo {

class WebFileOps final : public PosixFileOps {
 public:
  using PosixFileOps::PosixFileOps;

  int sync(FileHandle file) override;
  int syncDirectory(const std::string& directory) override;
};

}  // namespace balanzo
