// A file read through the FileOps seam, chunk by chunk, closed on every way
// out: balanzo.ini's load and the setup tools' files share it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "settings/file_ops.h"

namespace balanzo {

class ReadFile {
 public:
  // Opens `path`; a failure throws FatalError with the failure table's
  // message at `location` (a request to end, which the opening may have
  // waited on, throws ProgramExit).
  ReadFile(FileOps& ops, const std::string& path, const char* location);
  ReadFile(const ReadFile&) = delete;
  ReadFile& operator=(const ReadFile&) = delete;
  ~ReadFile();

  // The next bytes, into `buffer`; empty at the end of the file. A request
  // to end stops the reading of a file however long.
  std::string_view read(char* buffer, std::size_t size);

 private:
  FileOps& ops_;
  const char* location_;
  FileHandle file_ = kNoFile;
};

}  // namespace balanzo
