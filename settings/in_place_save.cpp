#include "settings/in_place_save.h"

#include <array>
#include <cerrno>

#include "settings/save_steps.h"

namespace balanzo {

namespace {

// Puts `old` back as the whole content of the file, after a failed write of
// `newLength` bytes over it; as far as it can.
void putBack(FileOps& ops, FileHandle file, const std::string& old, std::size_t newLength) {
  if (!Status::of(ops.seek(file, 0), FileStep::writing).ok() || !writeAll(ops, file, old).ok()) return;
  // Only a longer new text can have lengthened the file.
  if (newLength > old.size() && ops.resize(file, old.size()) != 0) return;
  static_cast<void>(ops.sync(file));
}

// The steps of the table in in_place_save.h; `touched` tells whether the
// file may have changed when one of them fails.
Status writeOver(FileOps& ops, FileHandle file, std::size_t oldLength, std::string_view content, bool& touched) {
  touched = false;
  if (Status seek = Status::of(ops.seek(file, 0), FileStep::writing); !seek.ok()) return seek;
  touched = true;
  if (Status written = writeAll(ops, file, content); !written.ok()) return written;
  if (content.size() < oldLength) {
    if (Status cut = Status::of(ops.resize(file, content.size()), FileStep::writing); !cut.ok()) return cut;
  }
  return Status::of(ops.sync(file), FileStep::writing);
}

}  // namespace

Status readWhole(FileOps& ops, FileHandle file, std::size_t largest, std::string& content) {
  content.clear();
  std::array<char, 4096> chunk{};
  for (;;) {
    std::size_t count = 0;
    const int error = ops.read(file, chunk.data(), chunk.size(), count);
    if (error == EINTR) continue;
    if (error != 0) return Status::failure(error, FileStep::reading);
    if (count == 0) return {};
    if (content.size() + count > largest) return Status::failure(EFBIG, FileStep::other);
    content.append(chunk.data(), count);
  }
}

Status rewriteInTurn(FileOps& ops, FileInTurn& file, const std::string& old, std::string_view content) {
  bool touched = false;
  Status written = writeOver(ops, file.handle(), old.size(), content, touched);
  if (!written.ok()) {
    if (touched) putBack(ops, file.handle(), old, content.size());
    return written;
  }
  // The new text is synced: the file holds it, whatever closing reports.
  file.close();
  return {};
}

Status saveInPlace(FileOps& ops, const std::string& target, std::string_view content, const WaitNotice& notice) {
  FileInTurn file(ops, target, notice);
  if (!file.opened().ok()) return file.opened();
  std::string old;
  if (Status read = readWhole(ops, file.handle(), kLargestFileRewritten, old); !read.ok()) return read;
  return rewriteInTurn(ops, file, old, content);
}

}  // namespace balanzo
