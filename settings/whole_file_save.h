// Saving a whole file of any name and content in one step, as balanzo.ini is
// saved: the ways of saving (a new file renamed over the old one, or the old
// file rewritten where it stands), the checks of a shared directory and the
// removal of leftovers of saves that never finished. Any file the program
// keeps beside balanzo.ini is saved through this.
#pragma once

#include <string>
#include <string_view>

#include "settings/file_ops.h"

namespace balanzo {

// Replaces the file at `path` with exactly the bytes of `content`, in one
// step: the content goes to a new file beside it (".<name>.XXXXXX", locked
// while it is written), which is flushed to disk and renamed over the old
// one. A symbolic link is followed and stays in place, unless another user
// planted it in a shared directory (FileOps::resolve): then nothing is
// saved. An existing file keeps its permissions and its group (and its owner
// where this process may set it; where it may set neither owner nor group,
// the file is rewritten in place), the new file being readable by nobody
// else until it has them; a new one gets 0666 less the umask. A read-only file or anything
// other than an ordinary file under that name is not replaced. Where the
// directory takes no new file, has no room for one (ENOSPC, EDQUOT) or
// refuses the rename (EACCES, EPERM), or no rename can replace the file (a
// file mounted on the name: EBUSY, EXDEV) but the file may be written, and where
// the file has other names too (hard links), an access list or extended
// attributes, it is rewritten in place (in_place_save.h: a kill between its
// write and its cut leaves the new content followed by the old content's
// tail past the new length). Leftovers of saves of the same file name that
// were killed are removed first (temporary_file.h); another save at the same
// moment never makes this one fail. On failure the old file is left as it
// was, no temporary file remains, and FatalError carries the message of the
// failure table (location "saveSettings"); ProgramExit when
// FileOps::stopStatus asks the program to end while the save waits.
void saveWholeFile(FileOps& ops, const std::string& path, std::string_view content);

}  // namespace balanzo
