// The few file-system operations that saving the settings file uses, behind
// an interface so that tests can make any one of them fail.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

namespace balanzo {

struct FileInfo {
  bool exists = false;   // an entry is there (symbolic links followed)
  bool regular = false;  // and it is an ordinary file
  mode_t mode = 0;       // permission bits, setuid/setgid/sticky included
  uid_t owner = 0;
  gid_t group = 0;
};

// Every operation returns 0 on success or the errno value of its failure.
class FileOps {
 public:
  virtual ~FileOps() = default;

  // The path of the file that `path` names: the target of a symbolic link,
  // else `path` itself (also when nothing is there).
  virtual int resolve(const std::string& path, std::string& target) = 0;
  // Follows symbolic links; a missing entry is a success with exists false.
  virtual int inspect(const std::string& path, FileInfo& info) = 0;
  // Whether this process may write the file (for its user and file system).
  virtual int checkWritable(const std::string& path) = 0;
  // A new file opened for writing only; fails with EEXIST when the name is
  // taken. Permissions 0666 less the umask.
  virtual int createExclusive(const std::string& path, int& fd) = 0;
  // An existing file opened for writing only and emptied.
  virtual int openTruncated(const std::string& path, int& fd) = 0;
  // Writes up to `size` bytes; `written` tells how many went.
  virtual int write(int fd, const char* data, std::size_t size, std::size_t& written) = 0;
  virtual int setOwner(int fd, uid_t owner, gid_t group) = 0;
  virtual int setMode(int fd, mode_t mode) = 0;
  virtual int sync(int fd) = 0;
  // The descriptor is gone afterwards, whatever the result.
  virtual int close(int fd) = 0;
  // Replaces `to` with `from` in one step.
  virtual int rename(const std::string& from, const std::string& to) = 0;
  virtual int remove(const std::string& path) = 0;
  // Makes the directory's entries durable; a directory that cannot be opened
  // or a file system without that notion counts as done.
  virtual int syncDirectory(const std::string& directory) = 0;
};

// The operations of the host system.
class PosixFileOps : public FileOps {
 public:
  int resolve(const std::string& path, std::string& target) override;
  int inspect(const std::string& path, FileInfo& info) override;
  int checkWritable(const std::string& path) override;
  int createExclusive(const std::string& path, int& fd) override;
  int openTruncated(const std::string& path, int& fd) override;
  int write(int fd, const char* data, std::size_t size, std::size_t& written) override;
  int setOwner(int fd, uid_t owner, gid_t group) override;
  int setMode(int fd, mode_t mode) override;
  int sync(int fd) override;
  int close(int fd) override;
  int rename(const std::string& from, const std::string& to) override;
  int remove(const std::string& path) override;
  int syncDirectory(const std::string& directory) override;
};

// Where in an operation on the settings file a failure arose; the same
// errno value means different things at different steps.
enum class FileStep { openForReading, reading, creating, writing, other };

// The program's message for a failure of the host system: "File not found",
// "Too many files", "Disk full", "Permission denied" (a lock or sharing
// violation) or "Path/File access error" for everything else.
const char* fileErrorMessage(int error, FileStep step);

}  // namespace balanzo
