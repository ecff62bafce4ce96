#include "settings/file_ops.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

namespace balanzo {

namespace {
int failure() { return errno != 0 ? errno : EIO; }
}  // namespace

int PosixFileOps::resolve(const std::string& path, std::string& target) {
  struct stat entry {};
  if (::lstat(path.c_str(), &entry) != 0) {
    if (errno != ENOENT) return failure();
    target = path;
    return 0;
  }
  if (!S_ISLNK(entry.st_mode)) {
    target = path;
    return 0;
  }
  const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                             &std::free);
  if (!resolved) return failure();
  target = resolved.get();
  return 0;
}

int PosixFileOps::inspect(const std::string& path, FileInfo& info) {
  info = {};
  struct stat entry {};
  if (::stat(path.c_str(), &entry) != 0) return errno == ENOENT ? 0 : failure();
  info.exists = true;
  info.regular = S_ISREG(entry.st_mode);
  info.mode = entry.st_mode & 07777;
  info.owner = entry.st_uid;
  info.group = entry.st_gid;
  return 0;
}

int PosixFileOps::checkWritable(const std::string& path) {
  return ::access(path.c_str(), W_OK) == 0 ? 0 : failure();
}

int PosixFileOps::createExclusive(const std::string& path, int& fd) {
  do {
    fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOCTTY, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd >= 0 ? 0 : failure();
}

int PosixFileOps::openTruncated(const std::string& path, int& fd) {
  do {
    fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  return fd >= 0 ? 0 : failure();
}

int PosixFileOps::write(int fd, const char* data, std::size_t size, std::size_t& written) {
  written = 0;
  const ssize_t count = ::write(fd, data, size);
  if (count < 0) return failure();
  written = static_cast<std::size_t>(count);
  return 0;
}

int PosixFileOps::setOwner(int fd, uid_t owner, gid_t group) {
  return ::fchown(fd, owner, group) == 0 ? 0 : failure();
}

int PosixFileOps::setMode(int fd, mode_t mode) {
  return ::fchmod(fd, mode) == 0 ? 0 : failure();
}

int PosixFileOps::sync(int fd) { return ::fsync(fd) == 0 ? 0 : failure(); }

int PosixFileOps::close(int fd) {
  // On an interrupted close the descriptor is already released; the data
  // went through sync before.
  if (::close(fd) == 0 || errno == EINTR) return 0;
  return failure();
}

int PosixFileOps::rename(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : failure();
}

int PosixFileOps::remove(const std::string& path) {
  return ::unlink(path.c_str()) == 0 ? 0 : failure();
}

int PosixFileOps::syncDirectory(const std::string& directory) {
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return 0;
  int result = ::fsync(fd) == 0 ? 0 : failure();
  if (result == EINVAL || result == ENOTSUP || result == EROFS) result = 0;
  ::close(fd);
  return result;
}

const char* fileErrorMessage(int error, FileStep step) {
  switch (error) {
    case ENOENT:
      if (step == FileStep::openForReading) return "File not found";
      break;
    case EMFILE:
    case ENFILE:
      return "Too many files";
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
    case EAGAIN:
    case EBUSY:
    case ETXTBSY:
    case ENOLCK:
      return "Permission denied";
    case ENOSPC:
    case EDQUOT:
      if (step == FileStep::writing) return "Disk full";
      if (step == FileStep::creating) return "Too many files";
      break;
    default:
      break;
  }
  return "Path/File access error";
}

}  // namespace balanzo
