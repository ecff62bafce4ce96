// The new file a save writes beside the settings file before it takes the
// settings file's place, and the leftovers of saves that never finished.
//
// A temporary file is named ".<name>.balanzo-save-RRRRRRRRCCCC": eight
// random lower-case letters or digits, then four of them that check the rest
// (a name a user gives a file does not carry them by accident). It is
// locked (FileOps::lockExclusive) from just after it is created until it has
// been renamed or removed, through a second handle or, where none can be
// had, through the one written to. The lock goes with the process however it ends,
// so a temporary file whose lock can be taken belongs to a save that will
// never finish: the next save removes it. One that another running program
// is writing stays locked and is left alone.
#pragma once

#include <string>

#include "settings/file_ops.h"
#include "settings/status.h"

namespace balanzo {

// The name (without directory) of a temporary file of `target` with the
// eight `random` letters, its check letters added.
std::string temporaryName(const std::string& target, const std::string& random);

// Whether `name` (without directory) has the form of a temporary file of
// `target`'s file name, check letters and all.
bool isTemporaryName(const std::string& name, const std::string& target);

// Removes the temporary files of `target` that no save is writing any more:
// a name of that form, an ordinary file of this process's user with no
// other name, unlocked. Never waits; best effort: what cannot be checked or
// removed stays.
void removeStaleTemporaries(FileOps& ops, const std::string& target);

class TemporaryFile {
 public:
  // A new, locked temporary file beside `target`, created with `access`
  // (created() tells whether it was; when not, no file exists). Another save
  // removing it as a leftover before it is locked only makes it try another
  // name.
  TemporaryFile(FileOps& ops, const std::string& target, NewFileAccess access);
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  // Closed, and removed unless it took the target's place.
  ~TemporaryFile();

  // Done, or the failure of the attempt that failed (step FileStep::creating).
  const Status& created() const { return created_; }
  const std::string& path() const { return path_; }
  FileHandle file() const { return file_; }
  // Closes the file written to (the lock stays until the end; step
  // FileStep::writing); where that handle holds the lock itself, it stays
  // open until the end, unchecked.
  Status closeFile();
  // Removes it now.
  void discard();
  // It has taken the target's place: nothing to remove any more.
  void renamed() { removed_ = true; }

 private:
  // 0 when `path_` was created and locked; EEXIST when it must be tried
  // under another name.
  int createLocked(NewFileAccess access);

  FileOps& ops_;
  std::string path_;
  FileHandle file_ = kNoFile;
  FileHandle lock_ = kNoFile;  // a second handle that holds the lock
  bool lockedWhereWritten_ = false;  // or file_ holds it, no second handle to be had
  bool removed_ = false;
  Status created_;
};

}  // namespace balanzo
