/*
 * Saves a file by renaming a finished temporary file over it, and reads one back whole.
 * saveSetupFile resolves and inspects the target first, since what it finds there decides between
 * the temporary file and saveInPlace. An existing file can still fall back to saveInPlace when
 * creating or renaming the temporary is refused.
 */
#include "setup/setup_file_save.h"

#include <array>
#include <cerrno>

#include "core/program_errors.h"
#include "settings/in_place_save.h"
#include "settings/save_steps.h"
#include "settings/temporary_file.h"

namespace balanzo {

namespace {

bool refused(int error) { return error == EACCES || error == EPERM; }

bool noRoom(int error) {
#ifdef EDQUOT  // not on Windows
  if (error == EDQUOT) return true;
#endif
  return error == ENOSPC;
}

// On POSIX systems a rename needs rights on the directory, not on the file it replaces, so a
// read-only file would be replaced without this check.
void checkReplaceable(FileOps& ops, const std::string& target, const FileInfo& old) {
  if (!old.exists) return;
  if (!old.regular || old.readOnly) failSave(EACCES, FileStep::other);
  checkSave(ops.checkWritable(target), FileStep::other);
}

[[noreturn]] void failRead(int error, FileStep step) {
  throw FatalError(fileErrorMessage(error, step), "setup tools");
}

}  // namespace

void saveSetupFile(FileOps& ops, const std::string& path, std::string_view content) {
  std::string target;
  checkSave(ops.resolve(path, target), FileStep::other);
  FileInfo old;
  checkSave(ops.inspect(target, old), FileStep::other);
  checkReplaceable(ops, target, old);

  removeStaleTemporaries(ops, target);
  // A rename would put a new file under this one name and leave the other hard links on the old
  // content.
  if (old.exists && (old.linked || old.extended)) return saveInPlace(ops, target, content);
  int created = 0;
  TemporaryFile temporary(ops, target, old.exists ? NewFileAccess::ownerOnly : NewFileAccess::usual, created);
  // Rewriting needs no second copy on the disk, so it may work where there is no room for one.
  // Without an old file there is nothing to rewrite, and the error is reported below.
  if (old.exists && (refused(created) || noRoom(created))) return saveInPlace(ops, target, content);
  checkSave(created, FileStep::creating);
  if (old.exists) {
    // The owner comes before the permissions because changing it can clear the set-user and
    // set-group bits.
    ops.setOwner(temporary.file(), old.access);
    checkSave(ops.setPermissions(temporary.file(), old.access), FileStep::other);
  }
  writeAll(ops, temporary.file(), content);
  // The data must reach the disk before the rename, or a crash could leave the name on an
  // incomplete file.
  checkSave(ops.sync(temporary.file()), FileStep::writing);
  checkSave(temporary.closeFile(), FileStep::writing);
  const int renamed = ops.rename(temporary.path(), target);
  if (old.exists && refused(renamed)) {
    temporary.discard();
    return saveInPlace(ops, target, content);
  }
  checkSave(renamed, FileStep::creating);
  temporary.renamed();
  // The rename is a change to the directory, which needs its own sync to outlast a power cut.
  checkSave(ops.syncDirectory(directoryOf(target)), FileStep::other);
}

bool readSetupFile(FileOps& ops, const std::string& path, std::string& content, std::size_t limit) {
  FileInfo info;
  if (ops.inspect(path, info) != 0 || !info.exists || !info.regular) return false;
  FileHandle file = kNoFile;
  if (const int error = ops.openForReading(path, file); error != 0) {
    stopIfAsked(ops);
    failRead(error, FileStep::openForReading);
  }
  content.clear();
  std::array<char, 4096> chunk{};
  for (;;) {
    stopIfAsked(ops);
    std::size_t count = 0;
    const int error = ops.read(file, chunk.data(), chunk.size(), count);
    if (error == EINTR) continue;
    if (error != 0 || content.size() + count > limit) {
      // The handle is a plain value, so it is closed by hand before failRead throws.
      ops.close(file);
      failRead(error != 0 ? error : EFBIG, FileStep::reading);
    }
    if (count == 0) break;
    content.append(chunk.data(), count);
  }
  ops.close(file);
  return true;
}

std::string besideSettingsFile(const std::string& settingsPath, const std::string& name) {
  const std::size_t slash = settingsPath.rfind('/');
  if (slash == std::string::npos) return name;
  // Keeps the slash: "/a/b.ini" with "log" gives "/a/log", and "/b.ini" gives "/log".
  return settingsPath.substr(0, slash + 1) + name;
}

}  // namespace balanzo
