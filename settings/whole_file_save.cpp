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
void checkReplaceable(FileOps& ops, const std::string& target, const FileInfo& old) {
  if (!old.exists) return;
  if (!old.regular || old.readOnly) failSave(EACCES, FileStep::other);
  checkSave(ops.checkWritable(target), FileStep::other);
}

}  // namespace

void saveWholeFile(FileOps& ops, const std::string& path, std::string_view content) {
  std::string target;
  checkSave(ops.resolve(path, target), FileStep::other);
  FileInfo old;
  checkSave(ops.inspect(target, old), FileStep::other);
  checkReplaceable(ops, target, old);

  removeStaleTemporaries(ops, target);
  // A file with other names as well: a new file renamed over this name would
  // leave the other names with the old content. A file with an access list or
  // extended attributes: a new file would have none. Either is rewritten
  // where it stands; but never a file with other names where anybody may put
  // names (another user's hard link to a file of their choosing): there the
  // name alone is replaced.
  const bool plantedLinkPossible = old.linked && old.sharedDirectory;
  if (old.exists && !plantedLinkPossible && (old.linked || old.extended)) {
    return saveInPlace(ops, target, content);
  }
  int created = 0;
  // Over an old file, nobody else may read the new one until it has the old
  // one's permissions.
  TemporaryFile temporary(ops, target, old.exists ? NewFileAccess::ownerOnly : NewFileAccess::usual,
                          created);
  // A directory that takes no new file: the file is rewritten where it
  // stands.
  if (old.exists && (refused(created) || noRoom(created))) {
    return saveInPlace(ops, target, content);
  }
  checkSave(created, FileStep::creating);
  if (old.exists) {
    // Giving the file to another owner needs privileges; without them it
    // belongs to this process's user, but keeps the group, so that those who
    // share the file through it keep their access, where this user belongs
    // to the group. Where the group cannot be kept either, the file is
    // rewritten where it stands, keeping both.
    if (ops.setOwner(temporary.file(), old.access) != 0 &&
        ops.setGroup(temporary.file(), old.access) != 0) {
      temporary.discard();
      return saveInPlace(ops, target, content);
    }
    checkSave(ops.setPermissions(temporary.file(), old.access), FileStep::other);
  }
  writeAll(ops, temporary.file(), content);
  checkSave(ops.sync(temporary.file()), FileStep::writing);
  checkSave(temporary.closeFile(), FileStep::writing);
  const int renamed = ops.rename(temporary.path(), target);
  if (old.exists && (refused(renamed) || unrenamable(renamed))) {
    // A directory that forbids replacing the file (sticky, another owner),
    // or a file mounted on the name, while the file itself may be written.
    temporary.discard();
    return saveInPlace(ops, target, content);
  }
  checkSave(renamed, FileStep::creating);
  temporary.renamed();
  checkSave(ops.syncDirectory(directoryOf(target)), FileStep::other);
}

}  // namespace balanzo
