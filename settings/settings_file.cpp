#include "settings/settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <random>
#include <string_view>

#include "core/program_errors.h"
#include "settings/field_reader.h"
#include "settings/settings_text.h"

namespace balanzo {

namespace {

constexpr char loadLocation[] = "loadSettings";
constexpr char saveLocation[] = "saveSettings";

[[noreturn]] void failLoad(int error, FileStep step) {
  throw FatalError(fileErrorMessage(error, step), loadLocation);
}

[[noreturn]] void failSave(int error, FileStep step) {
  throw FatalError(fileErrorMessage(error, step), saveLocation);
}

void checkSave(int error, FileStep step) {
  if (error != 0) failSave(error, step);
}

// A descriptor opened for reading, closed on every way out.
class ReadDescriptor {
 public:
  explicit ReadDescriptor(const char* path) {
    do {
      fd_ = ::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) failLoad(errno, FileStep::openForReading);
  }
  ReadDescriptor(const ReadDescriptor&) = delete;
  ReadDescriptor& operator=(const ReadDescriptor&) = delete;
  ~ReadDescriptor() { ::close(fd_); }
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
};

// The temporary file of a save: closed and removed on every way out unless
// the save kept it.
class TemporaryFile {
 public:
  TemporaryFile(FileOps& ops, std::string path, int fd)
      : ops_(ops), path_(std::move(path)), fd_(fd) {}
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    if (fd_ >= 0) ops_.close(fd_);
    if (!kept_) ops_.remove(path_);
  }

  const std::string& path() const { return path_; }
  int fd() const { return fd_; }
  int close() {
    const int result = ops_.close(fd_);
    fd_ = -1;
    return result;
  }
  void keep() { kept_ = true; }

 private:
  FileOps& ops_;
  std::string path_;
  int fd_;
  bool kept_ = false;
};

std::string directoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string temporaryPrefix(const std::string& target) {
  const std::size_t slash = target.rfind('/');
  if (slash == std::string::npos) return "." + target + ".";
  return target.substr(0, slash + 1) + "." + target.substr(slash + 1) + ".";
}

// Creates the temporary file beside `target`: 0, or the error of the attempt
// that failed.
int createTemporary(FileOps& ops, const std::string& target, std::string& path, int& fd) {
  constexpr std::string_view letters =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  constexpr int attempts = 100;
  const std::string prefix = temporaryPrefix(target);
  // Names need only be unlikely to be taken; a taken one is skipped.
  const auto clock = std::chrono::steady_clock::now().time_since_epoch().count();
  std::minstd_rand random(static_cast<std::uint_fast32_t>(clock) ^
                          (static_cast<std::uint_fast32_t>(::getpid()) << 12));
  std::uniform_int_distribution<std::size_t> pick(0, letters.size() - 1);
  for (int attempt = 0; attempt < attempts; ++attempt) {
    path = prefix;
    for (int i = 0; i < 6; ++i) path += letters[pick(random)];
    const int error = ops.createExclusive(path, fd);
    if (error != EEXIST) return error;
  }
  return EEXIST;
}

void writeAll(FileOps& ops, int fd, std::string_view content) {
  while (!content.empty()) {
    std::size_t written = 0;
    const int error = ops.write(fd, content.data(), content.size(), written);
    if (error == EINTR) continue;
    checkSave(error, FileStep::writing);
    // A regular file that takes no byte at all has no room left.
    if (written == 0) failSave(ENOSPC, FileStep::writing);
    content.remove_prefix(written);
  }
}

// Refuses to replace anything but an ordinary file this process may write.
// Under root, open() would write a file without any write permission bit, so
// such a file counts as read-only as well.
void checkReplaceable(FileOps& ops, const std::string& target, const FileInfo& old) {
  if (!old.exists) return;
  if (!old.regular || (old.mode & 0222) == 0) failSave(EACCES, FileStep::other);
  checkSave(ops.checkWritable(target), FileStep::other);
}

// A directory that takes no new file, holding a file this process may write:
// the file is rewritten where it stands, the only way left (a failure
// part-way then leaves it incomplete).
void saveInPlace(FileOps& ops, const std::string& target, std::string_view content) {
  int fd = -1;
  checkSave(ops.openTruncated(target, fd), FileStep::other);
  struct Closer {
    FileOps& ops;
    int fd;
    ~Closer() {
      if (fd >= 0) ops.close(fd);
    }
  } closer{ops, fd};
  writeAll(ops, fd, content);
  checkSave(ops.sync(fd), FileStep::writing);
  closer.fd = -1;
  checkSave(ops.close(fd), FileStep::writing);
}

}  // namespace

bool settingsFileExists() {
  struct stat entry {};
  return ::stat(settingsFileName, &entry) == 0 && S_ISREG(entry.st_mode);
}

void readSettingsFile(WeightSheet& sheet) {
  ReadDescriptor file(settingsFileName);
  std::array<char, 4096> chunk{};
  // Read as the fields need it: bytes after the 17th field are never read.
  FieldReader reader([&file, &chunk]() -> std::string_view {
    for (;;) {
      const ssize_t count = ::read(file.fd(), chunk.data(), chunk.size());
      if (count >= 0) return {chunk.data(), static_cast<std::size_t>(count)};
      if (errno != EINTR) failLoad(errno, FileStep::reading);
    }
  });
  readSettings(reader, sheet);
}

void saveSettings(const WeightSheet& sheet) {
  PosixFileOps ops;
  saveSettings(sheet, ops);
}

void saveSettings(const WeightSheet& sheet, FileOps& ops) {
  const std::string content = settingsText(sheet);
  std::string target;
  checkSave(ops.resolve(settingsFileName, target), FileStep::other);
  FileInfo old;
  checkSave(ops.inspect(target, old), FileStep::other);
  checkReplaceable(ops, target, old);

  std::string path;
  int fd = -1;
  const int created = createTemporary(ops, target, path, fd);
  if (old.exists && (created == EACCES || created == EPERM)) {
    saveInPlace(ops, target, content);
    return;
  }
  checkSave(created, FileStep::creating);
  TemporaryFile temporary(ops, std::move(path), fd);
  if (old.exists) {
    // Giving the file to another owner needs privileges; without them it
    // belongs to this process's user but still has the old permission bits.
    ops.setOwner(temporary.fd(), old.owner, old.group);
    checkSave(ops.setMode(temporary.fd(), old.mode), FileStep::other);
  }
  writeAll(ops, temporary.fd(), content);
  checkSave(ops.sync(temporary.fd()), FileStep::writing);
  checkSave(temporary.close(), FileStep::writing);
  checkSave(ops.rename(temporary.path(), target), FileStep::creating);
  temporary.keep();
  checkSave(ops.syncDirectory(directoryOf(target)), FileStep::other);
}

}  // namespace balanzo
