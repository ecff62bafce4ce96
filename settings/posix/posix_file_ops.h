// The file operations of a POSIX host.
#pragma once

#include <utility>

#include "settings/file_ops.h"

namespace balanzo {

class PosixFileOps : public FileOps {
 public:
  // `stop`, when given, is asked while an opening waits (stopStatus).
  explicit PosixFileOps(StopStatus stop = {}) : stop_(std::move(stop)) {}

  int resolve(const std::string& path, std::string& target) override;
  int inspect(const std::string& path, FileInfo& info) override;
  int checkWritable(const std::string& path) override;
  int listDirectory(const std::string& directory, std::vector<std::string>& names) override;
  int openForReading(const std::string& path, FileHandle& file) override;
  int openForUpdate(const std::string& path, FileHandle& file) override;
  int createExclusive(const std::string& path, NewFileAccess access, FileHandle& file) override;
  int openOwnFile(const std::string& path, FileHandle& file) override;
  int read(FileHandle file, char* data, std::size_t size, std::size_t& count) override;
  int write(FileHandle file, const char* data, std::size_t size, std::size_t& written) override;
  int seek(FileHandle file, std::uint64_t offset) override;
  int resize(FileHandle file, std::uint64_t length) override;
  int sync(FileHandle file) override;
  int close(FileHandle file) override;
  int lockExclusive(FileHandle file) override;
  int isFileAt(FileHandle file, const std::string& path, bool& same) override;
  int setOwner(FileHandle file, const FileAccess& access) override;
  int setGroup(FileHandle file, const FileAccess& access) override;
  int setPermissions(FileHandle file, const FileAccess& access) override;
  int rename(const std::string& from, const std::string& to) override;
  int remove(const std::string& path) override;
  int syncDirectory(const std::string& directory) override;
  int stopStatus() override { return stop_ ? stop_() : 0; }

 private:
  // Opens an existing file without waiting for a FIFO's other end, waiting
  // (as far as stopStatus allows) for another program's lease.
  int openExisting(const std::string& path, int flags, FileHandle& file);

  StopStatus stop_;
};

}  // namespace balanzo
