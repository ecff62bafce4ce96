// Saving the settings file where it stands, for a directory that takes no
// new file (or refuses the rename) while the file itself may be written.
#pragma once

#include <string>
#include <string_view>

#include "settings/file_ops.h"

namespace balanzo {

// The largest old file this way of saving takes on: the whole old content is
// kept in memory, to be written back should the save fail.
inline constexpr std::size_t kLargestFileRewritten = 1 << 20;

// Replaces the content of the file at `target` with `content`, never making
// it shorter than the new text before all of it is there: the new text goes
// over the old from the start, the file is then cut to its length and
// synced. Until the cut, the file begins with the whole new text (a longer
// old tail after it is never read, the reader stopping after its 17th
// field); a kill at any point leaves the old content or the new. On any
// failure the old content is written back and FatalError carries the
// message of the step; a file larger than kLargestFileRewritten is left
// untouched ("Path/File access error").
void saveInPlace(FileOps& ops, const std::string& target, std::string_view content);

}  // namespace balanzo
