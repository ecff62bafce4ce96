#include "settings/whole_file_save.h"

#include <cerrno>

#include "settings/in_place_save.h"
#include "settings/save_steps.h"
#include "settings/temporary_file.h"

namespace balanzo {

namespace {

bool refused(int error) { return error == EACCES || error == EPERM; }

// No rename can replace the file: another file is mounted on its name (a
// container's bind mount: EBUSY), or it lies on another file system (EXDEV).
bool unrenamable(int error) { return error == EBUSY || error == EXDEV; }

// No new file can be had on a file system without a free inode (or over an
// inode quota), while the old file may still be written where it stands.
bool noRoom(int error) {
#ifdef EDQUOT  // not on Windows
  if (error == EDQUOT) return true;
#endif
  return error == ENOSPC;
}

// Refuses to replace anything but an ordinary file this process may write.
Status checkReplaceable(FileOps& ops, const std::string& target, const FileInfo& old) {
  if (!old.exists) return {};
  if (!old.regular || old.readOnly) return Status::failure(EACCES, FileStep::other);
  return Status::of(ops.checkWritable(target), FileStep::other);
}

// The turn on the old file, when the save holds it already (an update), and
// the content it read in that turn.
struct HeldTurn {
  FileInTurn* file = nullptr;
  const std::string* old = nullptr;
};

Status rewrite(FileOps& ops, const std::string& target, std::string_view content, const WaitNotice& notice,
               const HeldTurn& held) {
  if (held.file != nullptr) return rewriteInTurn(ops, *held.file, *held.old, content);
  return saveInPlace(ops, target, content, notice);
}

// The new file's owner, group and permissions from the old one; false where
// neither owner nor group can be given (the file is then rewritten in place).
bool giveAccess(FileOps& ops, const TemporaryFile& temporary, const FileInfo& old, Status& status) {
  // Giving the file to another owner needs privileges; without them it
  // belongs to this process's user, but keeps the group, so that those who
  // share the file through it keep their access, where this user belongs to
  // the group.
  if (ops.setOwner(temporary.file(), old.access) != 0 && ops.setGroup(temporary.file(), old.access) != 0) {
    return false;
  }
  status = Status::of(ops.setPermissions(temporary.file(), old.access), FileStep::other);
  return true;
}

// saveWholeFile for the resolved `target`, whose entry is `old`.
Status saveResolved(FileOps& ops, const std::string& target, const FileInfo& old, std::string_view content,
                    const WaitNotice& notice, const HeldTurn& held) {
  // A turn held was had by opening the file for writing (and on Windows the
  // file is not shared for writing meanwhile: no other opening could tell).
  if (held.file == nullptr) {
    if (Status replaceable = checkReplaceable(ops, target, old); !replaceable.ok()) return replaceable;
  }
  removeStaleTemporaries(ops, target);
  // A file with other names as well: a new file renamed over this name would
  // leave the other names with the old content. A file with an access list or
  // extended attributes: a new file would have none. Either is rewritten
  // where it stands; but never a file with other names where anybody may put
  // names (another user's hard link to a file of their choosing): there the
  // name alone is replaced.
  const bool plantedLinkPossible = old.linked && old.sharedDirectory;
  if (old.exists && !plantedLinkPossible && (old.linked || old.extended)) {
    return rewrite(ops, target, content, notice, held);
  }
  // Over an old file, nobody else may read the new one until it has the old
  // one's permissions.
  TemporaryFile temporary(ops, target, old.exists ? NewFileAccess::ownerOnly : NewFileAccess::usual);
  const int created = temporary.created().error();
  if (old.exists && (refused(created) || noRoom(created))) return rewrite(ops, target, content, notice, held);
  if (!temporary.created().ok()) return temporary.created();
  if (old.exists) {
    Status given;
    if (!giveAccess(ops, temporary, old, given)) {
      temporary.discard();
      return rewrite(ops, target, content, notice, held);
    }
    if (!given.ok()) return given;
  }
  if (Status written = writeAll(ops, temporary.file(), content); !written.ok()) return written;
  if (Status synced = Status::of(ops.sync(temporary.file()), FileStep::writing); !synced.ok()) return synced;
  if (Status closed = temporary.closeFile(); !closed.ok()) return closed;
  const int renamed = ops.rename(temporary.path(), target);
  if (old.exists && (refused(renamed) || unrenamable(renamed))) {
    // A directory that forbids replacing the file (sticky, another owner),
    // or a file mounted on the name, while the file itself may be written.
    temporary.discard();
    return rewrite(ops, target, content, notice, held);
  }
  if (renamed != 0) return Status::failure(renamed, FileStep::creating);
  temporary.renamed();
  // The name names the new file: the save is done. Its entry's sync is as
  // far as the system goes; where it fails, a crash of the system may still
  // bring the old file back, which no message could mend.
  static_cast<void>(ops.syncDirectory(directoryOf(target)));
  return {};
}

}  // namespace

Status saveWholeFile(FileOps& ops, const std::string& path, std::string_view content, const WaitNotice& notice) {
  std::string target;
  if (Status resolved = Status::of(ops.resolve(path, target), FileStep::other); !resolved.ok()) return resolved;
  FileInfo old;
  if (Status inspected = Status::of(ops.inspect(target, old), FileStep::other); !inspected.ok()) return inspected;
  return saveResolved(ops, target, old, content, notice, {});
}

Status updateWholeFile(FileOps& ops, const std::string& path, std::size_t largest, const std::string& tooLarge,
                       const FileEdit& edit, const WaitNotice& notice) {
  std::string target;
  if (Status resolved = Status::of(ops.resolve(path, target), FileStep::other); !resolved.ok()) return resolved;
  // Each new look follows another program's change of the name; a name that
  // changes at every look is given up.
  constexpr int kLooks = 100;
  for (int look = 0; look < kLooks; ++look) {
    FileInfo info;
    if (Status inspected = Status::of(ops.inspect(target, info), FileStep::other); !inspected.ok()) return inspected;
    if (!info.exists) {
      // An empty file to take turns on; another update making one at the
      // same moment has its way, and this one then takes its turn on that.
      FileHandle made = kNoFile;
      const int error = ops.createExclusive(target, NewFileAccess::usual, made);
      if (error == EEXIST) continue;
      if (error != 0) return Status::failure(error, FileStep::creating);
      static_cast<void>(ops.close(made));
      continue;
    }
    if (Status replaceable = checkReplaceable(ops, target, info); !replaceable.ok()) return replaceable;
    FileInTurn file(ops, target, notice);
    if (!file.opened().ok()) return file.opened();
    // The turn was had on the file the name named when it was opened; a save
    // that had its turn before may have put a new file in its place.
    bool same = false;
    if (Status looked = Status::of(ops.isFileAt(file.handle(), target, same), FileStep::other); !looked.ok()) {
      return looked;
    }
    if (!same) continue;
    if (Status inspected = Status::of(ops.inspect(target, info), FileStep::other); !inspected.ok()) return inspected;
    std::string old;
    if (Status read = readWhole(ops, file.handle(), largest, old); !read.ok()) {
      return read.error() == EFBIG ? Status::failure(EFBIG, tooLarge) : read;
    }
    const std::string content = edit(old);
    if (content.size() > largest) return Status::failure(EFBIG, tooLarge);
    return saveResolved(ops, target, info, content, notice, {&file, &old});
  }
  return Status::failure(EBUSY, FileStep::other);
}

}  // namespace balanzo
