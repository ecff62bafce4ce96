// Reading the setup tools' files (their targets and car, the setups log),
// which lie beside balanzo.ini (besideFile, settings/file_ops.h). They are
// saved as balanzo.ini is, by saveWholeFile (settings/whole_file_save.h).
#pragma once

#include <string>

#include "settings/file_ops.h"

namespace balanzo {

// The whole content of an ordinary file, or nothing when there is none (no
// entry, or not an ordinary file). Throws FatalError when it cannot be read.
// Reads at most `limit` bytes ("Path/File access error" beyond).
bool readSetupFile(FileOps& ops, const std::string& path, std::string& content, std::size_t limit);

}  // namespace balanzo
