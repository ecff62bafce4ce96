/*
 * Reads a file in caller-sized chunks, holding an opening failure in opened_ until opened() or
 * read() reports it.
 */
#include "settings/read_file.h"

#include <cerrno>

namespace balanzo {

ReadFile::ReadFile(FileOps& ops, const std::string& path) : ops_(ops) {
  const int error = ops.openForReading(path, file_);
  if (error != 0) {
    // Keeps the destructor from closing a handle that never opened.
    file_ = kNoFile;
    stopIfAsked(ops);  // the opening waited for another program, and gave up
    opened_ = Status::failure(error, FileStep::openForReading);
  }
}

ReadFile::~ReadFile() {
  if (file_ != kNoFile) ops_.close(file_);
}

Status ReadFile::read(char* buffer, std::size_t size, std::string_view& bytes) {
  bytes = {};
  if (!opened_.ok()) return opened_;
  for (;;) {
    // Asked before each retry too, so repeated EINTR cannot hold off a request to end.
    stopIfAsked(ops_);
    std::size_t count = 0;
    const int error = ops_.read(file_, buffer, size, count);
    if (error == 0) {
      bytes = {buffer, count};
      return {};
    }
    if (error != EINTR) return Status::failure(error, FileStep::reading);
  }
}

}  // namespace balanzo
