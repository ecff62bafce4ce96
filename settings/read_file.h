// A file read through the FileOps seam, chunk by chunk, closed on every way
// out: balanzo.ini's load and the setup tools' files share it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "settings/file_ops.h"
#include "settings/status.h"

namespace balanzo {

class ReadFile {
 public:
  // Opens `path`; opened() tells whether it was, with the failure table's
  // message (a request to end, which the opening may have waited on, throws
  // ProgramExit).
  ReadFile(FileOps& ops, const std::string& path);
  ReadFile(const ReadFile&) = delete;
  ReadFile& operator=(const ReadFile&) = delete;
  ~ReadFile();

  const Status& opened() const { return opened_; }

  // The next bytes, into `buffer`, as `bytes`; empty at the end of the file.
  // A request to end stops the reading of a file however long.
  Status read(char* buffer, std::size_t size, std::string_view& bytes);

 private:
  FileOps& ops_;
  FileHandle file_ = kNoFile;
  Status opened_;
};

}  // namespace balanzo
