// Reading the setup tools' files (their targets and car, the setups log),
// which lie beside balanzo.ini (besideFile, settings/file_ops.h). They are
// saved as balanzo.ini is, by saveWholeFile (settings/whole_file_save.h).
#pragma once

#include <cstddef>
#include <string>

#include "settings/file_ops.h"
#include "settings/status.h"

namespace balanzo {

// What reading a setup tools' file found.
struct SetupFileRead {
  // Failed when the file is there but cannot be read, or holds more than
  // the limit ("Path/File access error").
  Status status;
  // An ordinary file (a symbolic link to one counts) is there.
  bool found = false;
  // Its whole content, when found and read.
  std::string content;
};

// Reads the whole content of an ordinary file, at most `limit` bytes; no
// entry, or one that is not an ordinary file, is found as none.
SetupFileRead readSetupFile(FileOps& ops, const std::string& path, std::size_t limit);


}  // namespace balanzo
