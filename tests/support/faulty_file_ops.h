// A FileOps for tests that passes every call on to another one, but fails
// chosen calls of chosen operations with chosen errors: the N-th call, or
// every call from the N-th on (a disk that stays full, a file system that
// never cuts a file). A failed call does nothing at all. It also counts the
// calls of each operation, so that a test can fail each step of a save in
// turn.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "settings/file_ops.h"

namespace balanzo::testing {

enum class FileOp {
  resolve, inspect, checkWritable, listDirectory, openForReading, openForUpdate, createExclusive, openOwnFile,
  read, write, seek, resize, sync, close, lockExclusive, isFileAt, setOwner, setGroup, setPermissions, rename,
  remove, syncDirectory,
};
inline constexpr std::size_t kFileOps = static_cast<std::size_t>(FileOp::syncDirectory) + 1;

inline const char* fileOpName(FileOp op) {
  static constexpr std::array<const char*, kFileOps> names{
      "resolve", "inspect", "checkWritable", "listDirectory", "openForReading", "openForUpdate",
      "createExclusive", "openOwnFile", "read", "write", "seek", "resize", "sync", "close", "lockExclusive",
      "isFileAt", "setOwner", "setGroup", "setPermissions", "rename", "remove", "syncDirectory"};
  return names[static_cast<std::size_t>(op)];
}

// Calls of `op` that fail with `error`: the `nth` (from 1), or every one
// from it on.
struct FileFault {
  FileOp op;
  int nth;
  int error;
  bool fromThenOn = false;
};

class FaultyFileOps : public FileOps {
 public:
  explicit FaultyFileOps(FileOps& inner, std::vector<FileFault> faults = {})
      : inner_(inner), faults_(std::move(faults)) {}

  void add(const FileFault& fault) { faults_.push_back(fault); }
  // How often `op` was called (failed calls included).
  int calls(FileOp op) const { return calls_[static_cast<std::size_t>(op)]; }
  // How many calls failed by a fault.
  int failed() const { return failed_; }

  int resolve(const std::string& path, std::string& target) override {
    return pass(FileOp::resolve, [&] { return inner_.resolve(path, target); });
  }
  int inspect(const std::string& path, FileInfo& info) override {
    return pass(FileOp::inspect, [&] { return inner_.inspect(path, info); });
  }
  int checkWritable(const std::string& path) override {
    return pass(FileOp::checkWritable, [&] { return inner_.checkWritable(path); });
  }
  int listDirectory(const std::string& directory, std::vector<std::string>& names) override {
    return pass(FileOp::listDirectory, [&] { return inner_.listDirectory(directory, names); });
  }
  int openForReading(const std::string& path, FileHandle& file) override {
    return pass(FileOp::openForReading, [&] { return inner_.openForReading(path, file); });
  }
  int openForUpdate(const std::string& path, FileHandle& file) override {
    return pass(FileOp::openForUpdate, [&] { return inner_.openForUpdate(path, file); });
  }
  int createExclusive(const std::string& path, NewFileAccess access, FileHandle& file) override {
    return pass(FileOp::createExclusive, [&] { return inner_.createExclusive(path, access, file); });
  }
  int openOwnFile(const std::string& path, FileHandle& file) override {
    return pass(FileOp::openOwnFile, [&] { return inner_.openOwnFile(path, file); });
  }
  int read(FileHandle file, char* data, std::size_t size, std::size_t& count) override {
    count = 0;
    return pass(FileOp::read, [&] { return inner_.read(file, data, size, count); });
  }
  int write(FileHandle file, const char* data, std::size_t size, std::size_t& written) override {
    written = 0;
    return pass(FileOp::write, [&] { return inner_.write(file, data, size, written); });
  }
  int seek(FileHandle file, std::uint64_t offset) override {
    return pass(FileOp::seek, [&] { return inner_.seek(file, offset); });
  }
  int resize(FileHandle file, std::uint64_t length) override {
    return pass(FileOp::resize, [&] { return inner_.resize(file, length); });
  }
  int sync(FileHandle file) override {
    return pass(FileOp::sync, [&] { return inner_.sync(file); });
  }
  // The handle goes whatever the result, as the interface says: a failed
  // close still closes.
  int close(FileHandle file) override {
    const int fault = faultFor(FileOp::close);
    const int result = inner_.close(file);
    return fault != 0 ? fault : result;
  }
  int lockExclusive(FileHandle file) override {
    return pass(FileOp::lockExclusive, [&] { return inner_.lockExclusive(file); });
  }
  int isFileAt(FileHandle file, const std::string& path, bool& same) override {
    same = false;
    return pass(FileOp::isFileAt, [&] { return inner_.isFileAt(file, path, same); });
  }
  int setOwner(FileHandle file, const FileAccess& access) override {
    return pass(FileOp::setOwner, [&] { return inner_.setOwner(file, access); });
  }
  int setGroup(FileHandle file, const FileAccess& access) override {
    return pass(FileOp::setGroup, [&] { return inner_.setGroup(file, access); });
  }
  int setPermissions(FileHandle file, const FileAccess& access) override {
    return pass(FileOp::setPermissions, [&] { return inner_.setPermissions(file, access); });
  }
  int rename(const std::string& from, const std::string& to) override {
    return pass(FileOp::rename, [&] { return inner_.rename(from, to); });
  }
  int remove(const std::string& path) override {
    return pass(FileOp::remove, [&] { return inner_.remove(path); });
  }
  int syncDirectory(const std::string& directory) override {
    return pass(FileOp::syncDirectory, [&] { return inner_.syncDirectory(directory); });
  }
  int stopStatus() override { return inner_.stopStatus(); }

 private:
  // Counts the call; the error it is to fail with, or 0.
  int faultFor(FileOp op) {
    const int call = ++calls_[static_cast<std::size_t>(op)];
    for (const FileFault& fault : faults_) {
      if (fault.op == op && (call == fault.nth || (fault.fromThenOn && call > fault.nth))) {
        ++failed_;
        return fault.error;
      }
    }
    return 0;
  }
  template <typename Call>
  int pass(FileOp op, Call call) {
    const int fault = faultFor(op);
    return fault != 0 ? fault : call();
  }

  FileOps& inner_;
  std::vector<FileFault> faults_;
  std::array<int, kFileOps> calls_{};
  int failed_ = 0;
};

}  // namespace balanzo::testing
