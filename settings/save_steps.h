// What the ways of saving a file share: writing a whole text.
#pragma once

#include <string_view>

#include "settings/file_ops.h"
#include "settings/status.h"

namespace balanzo {

// Writes all of `content` at the file position, through partial writes and
// interruptions (step FileStep::writing; ENOSPC for a file that takes no
// byte at all: it has no room left).
Status writeAll(FileOps& ops, FileHandle file, std::string_view content);

}  // namespace balanzo
