#include "settings/settings_file.h"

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

// A file opened for reading, closed on every way out.
class ReadFile {
 public:
  ReadFile(FileOps& ops, const char* path) : ops_(ops) {
    const int error = ops.openForReading(path, file_);
    if (error != 0) failLoad(error, FileStep::openForReading);
  }
  ReadFile(const ReadFile&) = delete;
  ReadFile& operator=(const ReadFile&) = delete;
  ~ReadFile() { ops_.close(file_); }

  // The next bytes, into `buffer`; empty at the end of the file.
  std::string_view read(char* buffer, std::size_t size) {
    for (;;) {
      std::size_t count = 0;
      const int error = ops_.read(file_, buffer, size, count);
      if (error == 0) return {buffer, count};
      if (error != EINTR) failLoad(error, FileStep::reading);
    }
  }

 private:
  FileOps& ops_;
  FileHandle file_ = kNoFile;
};

// The temporary file of a save: closed and removed on every way out unless
// the save kept it.
class TemporaryFile {
 public:
  TemporaryFile(FileOps& ops, std::string path, FileHandle file)
      : ops_(ops), path_(std::move(path)), fd_(file) {}
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    if (fd_ != kNoFile) ops_.close(fd_);
    if (!kept_) ops_.remove(path_);
  }

  const std::string& path() const { return path_; }
  FileHandle fd() const { return fd_; }
  int close() {
    const int result = ops_.close(fd_);
    fd_ = kNoFile;
    return result;
  }
  void keep() { kept_ = true; }

 private:
  FileOps& ops_;
  std::string path_;
  FileHandle fd_;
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

// Differs between processes and between calls.
std::uint_fast32_t nameSeed() {
  const auto clock = std::chrono::steady_clock::now().time_since_epoch().count();
  std::uint_fast32_t seed = static_cast<std::uint_fast32_t>(clock);
  try {
    seed ^= std::random_device()();
  } catch (const std::exception&) {
    // The clock alone: a taken name is only skipped.
  }
  return seed;
}

// Creates the temporary file beside `target`: 0, or the error of the attempt
// that failed.
int createTemporary(FileOps& ops, const std::string& target, std::string& path, FileHandle& fd) {
  constexpr std::string_view letters =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  constexpr int attempts = 100;
  const std::string prefix = temporaryPrefix(target);
  // Names need only be unlikely to be taken; a taken one is skipped.
  std::minstd_rand random(nameSeed());
  std::uniform_int_distribution<std::size_t> pick(0, letters.size() - 1);
  for (int attempt = 0; attempt < attempts; ++attempt) {
    path = prefix;
    for (int i = 0; i < 6; ++i) path += letters[pick(random)];
    const int error = ops.createExclusive(path, fd);
    if (error != EEXIST) return error;
  }
  return EEXIST;
}

void writeAll(FileOps& ops, FileHandle fd, std::string_view content) {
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
void checkReplaceable(FileOps& ops, const std::string& target, const FileInfo& old) {
  if (!old.exists) return;
  if (!old.regular || old.readOnly) failSave(EACCES, FileStep::other);
  checkSave(ops.checkWritable(target), FileStep::other);
}

// A directory that takes no new file, holding a file this process may write:
// the file is rewritten where it stands, the only way left (a failure
// part-way then leaves it incomplete).
void saveInPlace(FileOps& ops, const std::string& target, std::string_view content) {
  FileHandle fd = kNoFile;
  checkSave(ops.openForUpdate(target, fd), FileStep::other);
  struct Closer {
    FileOps& ops;
    FileHandle fd;
    ~Closer() {
      if (fd != kNoFile) ops.close(fd);
    }
  } closer{ops, fd};
  checkSave(ops.resize(fd, 0), FileStep::writing);
  writeAll(ops, fd, content);
  checkSave(ops.sync(fd), FileStep::writing);
  closer.fd = kNoFile;
  checkSave(ops.close(fd), FileStep::writing);
}

}  // namespace

bool settingsFileExists() {
  FileInfo info;
  return hostFileOps().inspect(settingsFileName, info) == 0 && info.exists && info.regular;
}

void readSettingsFile(WeightSheet& sheet) { readSettingsFile(sheet, hostFileOps()); }

void readSettingsFile(WeightSheet& sheet, FileOps& ops) {
  ReadFile file(ops, settingsFileName);
  std::array<char, 4096> chunk{};
  // Read as the fields need it: bytes after the 17th field are never read.
  FieldReader reader([&file, &chunk] { return file.read(chunk.data(), chunk.size()); });
  readSettings(reader, sheet);
}

void saveSettings(const WeightSheet& sheet) { saveSettings(sheet, hostFileOps()); }

void saveSettings(const WeightSheet& sheet, FileOps& ops) {
  const std::string content = settingsText(sheet);
  std::string target;
  checkSave(ops.resolve(settingsFileName, target), FileStep::other);
  FileInfo old;
  checkSave(ops.inspect(target, old), FileStep::other);
  checkReplaceable(ops, target, old);

  std::string path;
  FileHandle fd = kNoFile;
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
    ops.setOwner(temporary.fd(), old.access);
    checkSave(ops.setPermissions(temporary.fd(), old.access), FileStep::other);
  }
  writeAll(ops, temporary.fd(), content);
  checkSave(ops.sync(temporary.fd()), FileStep::writing);
  checkSave(temporary.close(), FileStep::writing);
  checkSave(ops.rename(temporary.path(), target), FileStep::creating);
  temporary.keep();
  checkSave(ops.syncDirectory(directoryOf(target)), FileStep::other);
}

}  // namespace balanzo
