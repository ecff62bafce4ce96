#include "settings/posix/posix_file_ops.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

namespace balanzo {

namespace {

int failure() { return errno != 0 ? errno : EIO; }

int fd(FileHandle file) { return static_cast<int>(file); }

int openRetrying(const std::string& path, int flags, FileHandle& file, mode_t mode = 0) {
  int opened = -1;
  do {
    opened = ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY, mode);
  } while (opened < 0 && errno == EINTR);
  file = opened;
  return opened >= 0 ? 0 : failure();
}

}  // namespace

std::unique_ptr<FileOps> makeHostFileOps() { return std::make_unique<PosixFileOps>(); }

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
  // Under root, open() would write a file without any write permission bit:
  // such a file counts as read-only for everybody.
  info.readOnly = (entry.st_mode & 0222) == 0;
  info.linked = entry.st_nlink > 1;
  info.access.permissions = entry.st_mode & 07777;
  info.access.owner = entry.st_uid;
  info.access.group = entry.st_gid;
  return 0;
}

int PosixFileOps::checkWritable(const std::string& path) {
  return ::access(path.c_str(), W_OK) == 0 ? 0 : failure();
}

int PosixFileOps::listDirectory(const std::string& directory, std::vector<std::string>& names) {
  names.clear();
  struct CloseDir {
    void operator()(DIR* dir) const { ::closedir(dir); }
  };
  const std::unique_ptr<DIR, CloseDir> dir(::opendir(directory.c_str()));
  if (!dir) return failure();
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir.get());
    if (entry == nullptr) return errno == 0 ? 0 : failure();
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
      names.emplace_back(entry->d_name);
    }
  }
}

int PosixFileOps::openForReading(const std::string& path, FileHandle& file) {
  return openRetrying(path, O_RDONLY, file);
}

int PosixFileOps::openForUpdate(const std::string& path, FileHandle& file) {
  return openRetrying(path, O_RDWR, file);
}

int PosixFileOps::createExclusive(const std::string& path, FileHandle& file) {
  return openRetrying(path, O_CREAT | O_EXCL | O_WRONLY, file, 0666);
}

int PosixFileOps::read(FileHandle file, char* data, std::size_t size, std::size_t& count) {
  count = 0;
  const ssize_t result = ::read(fd(file), data, size);
  if (result < 0) return failure();
  count = static_cast<std::size_t>(result);
  return 0;
}

int PosixFileOps::write(FileHandle file, const char* data, std::size_t size, std::size_t& written) {
  written = 0;
  const ssize_t count = ::write(fd(file), data, size);
  if (count < 0) return failure();
  written = static_cast<std::size_t>(count);
  return 0;
}

int PosixFileOps::seek(FileHandle file, std::uint64_t offset) {
  if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) return EINVAL;
  return ::lseek(fd(file), static_cast<off_t>(offset), SEEK_SET) >= 0 ? 0 : failure();
}

int PosixFileOps::resize(FileHandle file, std::uint64_t length) {
  if (length > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) return EINVAL;
  int result = 0;
  do {
    result = ::ftruncate(fd(file), static_cast<off_t>(length));
  } while (result != 0 && errno == EINTR);
  return result == 0 ? 0 : failure();
}

int PosixFileOps::sync(FileHandle file) {
#ifdef F_FULLFSYNC
  // Where fsync stops at the drive's cache (macOS), this asks the drive to
  // write it out; a file system that does not know it gets fsync.
  if (::fcntl(fd(file), F_FULLFSYNC) == 0) return 0;
#endif
  return ::fsync(fd(file)) == 0 ? 0 : failure();
}

int PosixFileOps::close(FileHandle file) {
  // On an interrupted close the descriptor is already released; the data
  // went through sync before.
  if (::close(fd(file)) == 0 || errno == EINTR) return 0;
  return failure();
}

int PosixFileOps::lockExclusive(FileHandle file) {
  // flock, not fcntl: an fcntl lock would go with the first close of any
  // descriptor of the file in this process.
  int result = 0;
  do {
    result = ::flock(fd(file), LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result == 0) return 0;
  return errno == EAGAIN ? EWOULDBLOCK : failure();
}

int PosixFileOps::isFileAt(FileHandle file, const std::string& path, bool& same) {
  same = false;
  struct stat open {};
  if (::fstat(fd(file), &open) != 0) return failure();
  struct stat named {};
  if (::lstat(path.c_str(), &named) != 0) return errno == ENOENT ? 0 : failure();
  same = open.st_dev == named.st_dev && open.st_ino == named.st_ino;
  return 0;
}

int PosixFileOps::setOwner(FileHandle file, const FileAccess& access) {
  return ::fchown(fd(file), static_cast<uid_t>(access.owner), static_cast<gid_t>(access.group)) == 0
             ? 0
             : failure();
}

int PosixFileOps::setPermissions(FileHandle file, const FileAccess& access) {
  return ::fchmod(fd(file), static_cast<mode_t>(access.permissions & 07777)) == 0 ? 0 : failure();
}

int PosixFileOps::rename(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : failure();
}

int PosixFileOps::remove(const std::string& path) {
  return ::unlink(path.c_str()) == 0 ? 0 : failure();
}

int PosixFileOps::syncDirectory(const std::string& directory) {
  const int dir = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return 0;
  int result = ::fsync(dir) == 0 ? 0 : failure();
  if (result == EINVAL || result == ENOTSUP || result == EROFS) result = 0;
  ::close(dir);
  return result;
}

}  // namespace balanzo
