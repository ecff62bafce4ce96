#include "settings/in_place_save.h"

#include <array>
#include <cerrno>

#include "core/program_errors.h"
#include "settings/save_steps.h"

namespace balanzo {

namespace {

// A file opened for update, closed on every way out unless closed before.
class UpdateFile {
 public:
  UpdateFile(FileOps& ops, const std::string& path) : ops_(ops) {
    const int error = ops.openForUpdate(path, file_);
    if (error != 0) {
      file_ = kNoFile;
      stopIfAsked(ops);  // the opening waited for another program, and gave up
      failSave(error, FileStep::other);
    }
  }
  UpdateFile(const UpdateFile&) = delete;
  UpdateFile& operator=(const UpdateFile&) = delete;
  ~UpdateFile() {
    if (file_ != kNoFile) ops_.close(file_);
  }
  FileHandle handle() const { return file_; }
  int close() {
    const int result = ops_.close(file_);
    file_ = kNoFile;
    return result;
  }

 private:
  FileOps& ops_;
  FileHandle file_ = kNoFile;
};

std::string readWhole(FileOps& ops, FileHandle file) {
  std::string content;
  std::array<char, 4096> chunk{};
  for (;;) {
    std::size_t count = 0;
    const int error = ops.read(file, chunk.data(), chunk.size(), count);
    if (error == EINTR) continue;
    checkSave(error, FileStep::reading);
    if (count == 0) return content;
    if (content.size() + count > kLargestFileRewritten) failSave(EFBIG, FileStep::other);
    content.append(chunk.data(), count);
  }
}

// Puts `old` back as the whole content of the file; as far as it can.
void putBack(FileOps& ops, FileHandle file, const std::string& old) noexcept {
  if (ops.seek(file, 0) == 0 && tryWriteAll(ops, file, old)) {
    ops.resize(file, old.size());
    ops.sync(file);
  }
}

void writeOver(FileOps& ops, FileHandle file, std::string_view content) {
  checkSave(ops.seek(file, 0), FileStep::writing);
  writeAll(ops, file, content);
  checkSave(ops.resize(file, content.size()), FileStep::writing);
  checkSave(ops.sync(file), FileStep::writing);
}

}  // namespace

void saveInPlace(FileOps& ops, const std::string& target, std::string_view content) {
  UpdateFile file(ops, target);
  const std::string old = readWhole(ops, file.handle());
  try {
    writeOver(ops, file.handle(), content);
  } catch (const FatalError&) {
    putBack(ops, file.handle(), old);
    throw;
  }
  const int closed = file.close();
  if (closed == 0) return;
  // The content was synced, but the system reports a failure: the save has
  // failed, and the old content goes back.
  FileHandle again = kNoFile;
  if (ops.openForUpdate(target, again) == 0) {
    putBack(ops, again, old);
    ops.close(again);
  }
  failSave(closed, FileStep::writing);
}

}  // namespace balanzo
