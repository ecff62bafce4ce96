#include "settings/read_file.h"

#include <cerrno>

#include "core/program_errors.h"

namespace balanzo {

ReadFile::ReadFile(FileOps& ops, const std::string& path, const char* location) : ops_(ops), location_(location) {
  const int error = ops.openForReading(path, file_);
  if (error != 0) {
    stopIfAsked(ops);  // the opening waited for another program, and gave up
    throw FatalError(fileErrorMessage(error, FileStep::openForReading), location_);
  }
}

ReadFile::~ReadFile() { ops_.close(file_); }

std::string_view ReadFile::read(char* buffer, std::size_t size) {
  for (;;) {
    stopIfAsked(ops_);
    std::size_t count = 0;
    const int error = ops_.read(file_, buffer, size, count);
    if (error == 0) return {buffer, count};
    if (error != EINTR) throw FatalError(fileErrorMessage(error, FileStep::reading), location_);
  }
}

}  // namespace balanzo
