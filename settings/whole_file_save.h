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
// step: the content goes to a new file beside it (temporary_file.h: a name
// of a fixed form, locked while it is written), which is flushed to disk and
// renamed over the old one. A symbolic link is followed and stays in place,
// unless another user planted it in a shared directory (FileOps::resolve):
// then nothing is saved. An existing file keeps its permissions and its
// group (and its owner where this process may set it), the new file being
// readable by nobody else until it has them; a new one gets 0666 less the
// umask. A read-only file or anything other than an ordinary file under that
// name is not replaced.
//
// The file is rewritten in place instead (in_place_save.h), in turn with any
// other save doing the same, where the directory takes no new file, has no
// room for one (ENOSPC, EDQUOT) or refuses the rename (EACCES, EPERM), where
// no rename can replace the file (a file mounted on the name: EBUSY, EXDEV),
// where neither its owner nor its group can be given to a new file, and
// where the file has other names too (hard links), an access list or
// extended attributes; but never a file with other names in a shared
// directory (FileInfo::sharedDirectory), whose name alone is replaced, or
// the save fails. A kill between the in-place write and its cut leaves the
// new content followed by the old content's tail past the new length.
//
// Leftovers of killed saves of the same file name are removed first;
// another save at the same moment never makes this one fail. On failure the
// old file is left as it was, no temporary file remains, and FatalError
// carries the message of the failure table (location "saveSettings");
// ProgramExit when FileOps::stopStatus asks the program to end while the
// save waits for its turn.
void saveWholeFile(FileOps& ops, const std::string& path, std::string_view content);

}  // namespace balanzo
