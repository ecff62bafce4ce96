// Saving a whole file of any name and content in one step, as balanzo.ini is
// saved, and changing one in the turn of the saves that rewrite it where it
// stands. Any file the program keeps beside balanzo.ini is saved through
// this.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "settings/file_ops.h"
#include "settings/file_turn.h"
#include "settings/status.h"

namespace balanzo {

// Replaces the file at `path` with exactly the bytes of `content`. A
// symbolic link is followed and stays in place. How, by what stands there:
//
// | condition                                              | way of saving     |
// |--------------------------------------------------------|-------------------|
// | a link another user planted in a shared directory      | none: failure     |
// | not an ordinary file, read-only, or not writable       | none: failure     |
// | no file                                                | new file (*)      |
// | other names (hard links) in a shared directory         | new file (*), the |
// |   (FileInfo::sharedDirectory)                          |   name alone      |
// | other names elsewhere; an access list or extended      | in place (**)     |
// |   attributes                                           |                   |
// | the directory takes no new file (EACCES, EPERM), or    | in place (**)     |
// |   has no room for one (ENOSPC, EDQUOT)                 |                   |
// | neither the owner nor the group can be given to a new  | in place (**)     |
// |   file                                                 |                   |
// | the rename is refused (EACCES, EPERM) or cannot        | in place (**)     |
// |   replace the file (a file mounted on the name: EBUSY, |                   |
// |   EXDEV)                                               |                   |
// | any other ordinary file                                | new file (*)      |
//
// (*) The content goes to a new file beside it (temporary_file.h: a name of
// a fixed form, locked while it is written) with the old file's permissions
// and group (and owner, where this process may set it), readable by nobody
// else until it has them (a file where none was: 0666 less the umask); it is
// synced and renamed over the old one. Once renamed, the save is done.
// (**) in_place_save.h: in turn with any other save doing the same; a kill
// between the write and the cut leaves the new text followed by the old
// content's tail, which every reader of these files must stop before.
//
// Leftovers of killed saves of the same file name are removed first;
// another save at the same moment never makes this one fail. On failure the
// old file is left as it was and no temporary file remains. A request to
// end the program (FileOps::stopStatus) while the save waits for its turn
// ends it with ProgramExit; `notice` is told when that wait grows long.
Status saveWholeFile(FileOps& ops, const std::string& path, std::string_view content,
                     const WaitNotice& notice = {});

// The new content of a file from its old one ("" for a file that was not
// there).
using FileEdit = std::function<std::string(const std::string& old)>;

// Changes the file at `path` to edit(its content) without another update or
// in-place save between the reading and the saving: in their turn
// (file_turn.h), taken on the file the name still names once it has been
// had (a file where none was is first made, empty), then saved as
// saveWholeFile saves. An old file or a new text of more than `largest`
// bytes (at most kLargestFileRewritten) is a failure EFBIG with the message
// `tooLarge`, nothing changed.
Status updateWholeFile(FileOps& ops, const std::string& path, std::size_t largest, const std::string& tooLarge,
                       const FileEdit& edit, const WaitNotice& notice = {});

}  // namespace balanzo
