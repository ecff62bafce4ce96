#include "settings/posix/posix_file_ops.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#if defined(__linux__) || defined(__APPLE__)
#include <sys/xattr.h>
#endif
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <limits>
#include <memory>
#include <thread>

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

// A name in a directory (directoryOf's form).
std::string joined(const std::string& directory, const std::string& name) {
  if (directory == ".") return name;
  return directory.back() == '/' ? directory + name : directory + '/' + name;
}

// A sticky directory that everybody may write to: anybody may put names in
// it, and remove only their own.
bool isShared(const struct stat& directory) {
  return (directory.st_mode & S_ISVTX) != 0 && (directory.st_mode & S_IWOTH) != 0;
}

// The system's own rule for following symbolic links in shared directories
// (protected_symlinks on Linux), applied whether or not the system applies
// it: in a sticky directory that everybody may write to, only a link of this
// user or of the directory's owner is followed.
bool mayFollow(const struct stat& link, const std::string& directory) {
  struct stat holder {};
  if (::stat(directory.c_str(), &holder) != 0) return false;
  return !isShared(holder) || link.st_uid == ::geteuid() || link.st_uid == holder.st_uid;
}

// Whether anybody may put names in the directory of `path` (a directory
// that cannot be looked at counts as shared).
bool inSharedDirectory(const std::string& path) {
  struct stat holder {};
  return ::stat(directoryOf(path).c_str(), &holder) != 0 || isShared(holder);
}

int readLink(const std::string& path, std::string& destination) {
  std::string buffer(256, '\0');
  for (;;) {
    const ssize_t length = ::readlink(path.c_str(), buffer.data(), buffer.size());
    if (length < 0) return failure();
    if (static_cast<std::size_t>(length) < buffer.size()) {
      buffer.resize(static_cast<std::size_t>(length));
      destination = buffer;
      return 0;
    }
    if (buffer.size() > (1u << 20)) return ENAMETOOLONG;
    buffer.resize(buffer.size() * 2);
  }
}

// Whether the file carries an access list or other extended attributes,
// which a new file would not have.
bool hasExtendedAttributes(const std::string& path) {
#if defined(__linux__)
  return ::listxattr(path.c_str(), nullptr, 0) > 0;
#elif defined(__APPLE__)
  return ::listxattr(path.c_str(), nullptr, 0, 0) > 0;
#else
  (void)path;
  return false;
#endif
}

}  // namespace

int PosixFileOps::resolve(const std::string& path, std::string& target) {
  // The links are followed here, one by one, rather than by the system, so
  // that the rule for shared directories holds for each of them.
  constexpr int kMostLinks = 40;  // the system's own limit
  std::string current = path;
  for (int links = 0; links <= kMostLinks; ++links) {
    struct stat entry {};
    if (::lstat(current.c_str(), &entry) != 0) {
      // Nothing there: a new file, unless a link points at nothing.
      if (errno != ENOENT || links > 0) return failure();
      target = current;
      return 0;
    }
    if (!S_ISLNK(entry.st_mode)) {
      target = current;
      return 0;
    }
    const std::string directory = directoryOf(current);
    if (!mayFollow(entry, directory)) return EACCES;
    std::string destination;
    if (const int error = readLink(current, destination); error != 0) return error;
    if (destination.empty()) return ENOENT;
    current = destination.front() == '/' ? destination : joined(directory, destination);
  }
  return ELOOP;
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
  info.sharedDirectory = inSharedDirectory(path);
  info.extended = info.regular && hasExtendedAttributes(path);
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

int PosixFileOps::openExisting(const std::string& path, int flags, FileHandle& file) {
  file = kNoFile;
  // The opening breaks another program's lease, which the system gives
  // lease-break-time (45 s unless set otherwise) to let go; beyond a minute,
  // it is taken to be taken again each time.
  constexpr auto kLongestLeaseWait = std::chrono::seconds(60);
  constexpr auto kLeasePoll = std::chrono::milliseconds(10);
  const auto giveUp = std::chrono::steady_clock::now() + kLongestLeaseWait;
  int opened = -1;
  for (;;) {
    // Never waiting in the opening itself: a FIFO opens at once, and a lease
    // fails it with EWOULDBLOCK.
    opened = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (opened >= 0) break;
    const int error = errno;
    if (error != EINTR && error != EWOULDBLOCK) return error;
    if (stopStatus() != 0) return ECANCELED;
    if (error == EWOULDBLOCK) {
      if (std::chrono::steady_clock::now() >= giveUp) return error;
      std::this_thread::sleep_for(kLeasePoll);
    }
  }
  struct stat entry {};
  const int error = ::fstat(opened, &entry) != 0 ? failure() : S_ISREG(entry.st_mode) ? 0 : EACCES;
  if (error != 0) {
    ::close(opened);
    return error;
  }
  // Only the opening was not to wait.
  ::fcntl(opened, F_SETFL, ::fcntl(opened, F_GETFL) & ~O_NONBLOCK);
  file = opened;
  return 0;
}

int PosixFileOps::openForReading(const std::string& path, FileHandle& file) {
  return openExisting(path, O_RDONLY, file);
}

int PosixFileOps::openForUpdate(const std::string& path, FileHandle& file) {
  // The path was resolved and checked before (resolve); a link that has
  // taken its place since is not followed.
  const int error = openExisting(path, O_RDWR | O_NOFOLLOW, file);
  if (error != 0) return error;
  // The system's rule for hard links (protected_hardlinks on Linux), applied
  // whether or not the system applies it: where anybody may put names, a
  // second name may be another user's link to a file they may not write, and
  // the file is not written through. Asked of the file opened, whatever the
  // name named when it was looked at.
  struct stat opened {};
  if (::fstat(fd(file), &opened) != 0 || (opened.st_nlink > 1 && inSharedDirectory(path))) {
    ::close(fd(file));
    file = kNoFile;
    return EACCES;
  }
  // The turn (openInTurn waits for it): EWOULDBLOCK while another save has
  // it.
  const int locked = lockExclusive(file);
  if (locked != 0) {
    ::close(fd(file));
    file = kNoFile;
  }
  return locked;
}

int PosixFileOps::createExclusive(const std::string& path, NewFileAccess access, FileHandle& file) {
  const mode_t mode = access == NewFileAccess::ownerOnly ? 0600 : 0666;
  return openRetrying(path, O_CREAT | O_EXCL | O_WRONLY, file, mode);
}

int PosixFileOps::openOwnFile(const std::string& path, FileHandle& file) {
  file = kNoFile;
  // Checked before it is opened, so that another user's file is never
  // opened at all (which would break a lease on it), and again after.
  struct stat named {};
  if (::lstat(path.c_str(), &named) != 0) return failure();
  if (!S_ISREG(named.st_mode) || named.st_uid != ::geteuid()) return EPERM;
  int opened = -1;
  do {
    opened = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
  } while (opened < 0 && errno == EINTR && stopStatus() == 0);
  if (opened < 0) return failure();
  struct stat open {};
  const bool same = ::fstat(opened, &open) == 0 && S_ISREG(open.st_mode) &&
                    open.st_uid == named.st_uid && open.st_dev == named.st_dev &&
                    open.st_ino == named.st_ino;
  if (!same) {
    ::close(opened);
    return EPERM;
  }
  file = opened;
  return 0;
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

int PosixFileOps::setGroup(FileHandle file, const FileAccess& access) {
  return ::fchown(fd(file), static_cast<uid_t>(-1), static_cast<gid_t>(access.group)) == 0 ? 0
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
