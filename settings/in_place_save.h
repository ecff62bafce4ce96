// Saving a file where it stands, for a directory that takes no new file (or
// refuses the rename) while the file itself may be written.
#pragma once

#include <string>
#include <string_view>

#include "settings/file_ops.h"
#include "settings/file_turn.h"
#include "settings/status.h"

namespace balanzo {

// The largest old file this way of saving takes on: the whole old content is
// kept in memory, to be written back should the save fail.
inline constexpr std::size_t kLargestFileRewritten = 1 << 20;

// Replaces the content of the file at `target` with `content`, in its turn
// (openInTurn), never making it shorter than the new text before all of it
// is there:
//
// | the new text is        | the steps                                   |
// |------------------------|---------------------------------------------|
// | as long or longer      | written over the old from the start, synced |
// | shorter                | written over the old, the file cut, synced  |
//
// Until the cut, the file begins with the whole new text and a longer old
// tail follows it (every reader of a file saved so must stop before that
// tail: balanzo.ini's after its 17th field, balanzo-tools.ini's at "end";
// the setups log's appends never leave one, their new text being the old
// one and more, but a snapshot's deletion is shorter, and a program killed
// between its write and its cut leaves the old last bytes after the new
// rows, which the log has no end to stop at). A failure of any step writes the old content back (and cuts the
// file to its length where it grew): the status is then that step's, and
// the file holds the old content. Once the new text is synced the save is
// done, whatever closing the file reports. A file larger than
// kLargestFileRewritten is left untouched ("Path/File access error").
Status saveInPlace(FileOps& ops, const std::string& target, std::string_view content,
                   const WaitNotice& notice = {});

// The whole content of an open file (at most `largest` bytes: beyond,
// EFBIG at step FileStep::other).
Status readWhole(FileOps& ops, FileHandle file, std::size_t largest, std::string& content);

// The same save, in a turn already held, of a file whose whole content was
// read as `old` in that turn.
Status rewriteInTurn(FileOps& ops, FileInTurn& file, const std::string& old, std::string_view content);

}  // namespace balanzo
