#include "settings/temporary_file.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <exception>
#include <random>
#include <string_view>
#include <vector>

namespace balanzo {

namespace {

// Lower case only: a file system that ignores case holds them apart too.
constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kRandomLetters = 8;
constexpr std::size_t kCheckLetters = 4;
// What follows the target's name and a dot in every temporary file's name.
constexpr std::string_view kMark = "balanzo-save-";

std::string fileNameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// ".balanzo.ini.balanzo-save-": what the names of the temporary files of
// `target` begin with. Built by appending: GCC 12 warns falsely (-Wrestrict)
// on "." + a temporary string in optimised builds.
std::string temporaryPrefix(const std::string& target) {
  std::string prefix = ".";
  prefix += fileNameOf(target);
  prefix += '.';
  prefix += kMark;
  return prefix;
}

// The check letters of a name's random letters: FNV-1a of the prefix and
// the random letters, in base 36. A name a user gave a file matches them
// by accident once in 1.7 million times at most, and only after taking the
// whole unusual form.
std::string checkLetters(std::string_view prefix, std::string_view random) {
  std::uint32_t hash = 2166136261u;
  for (const std::string_view part : {prefix, random}) {
    for (const char c : part) {
      hash ^= static_cast<unsigned char>(c);
      hash *= 16777619u;
    }
  }
  std::string letters(kCheckLetters, ' ');
  for (char& letter : letters) {
    letter = kLetters[hash % kLetters.size()];
    hash /= static_cast<std::uint32_t>(kLetters.size());
  }
  return letters;
}

// Differs between processes and between calls.
std::uint_fast32_t nameSeed() {
  const auto clock = std::chrono::steady_clock::now().time_since_epoch().count();
  auto seed = static_cast<std::uint_fast32_t>(clock);
  try {
    seed ^= std::random_device()();
  } catch (const std::exception&) {
    // The clock alone: a taken name is only skipped.
  }
  return seed;
}

// Removes one leftover when it is an ordinary file of this user's (never
// another user's, whatever this process may remove) with no other name (a
// save's new file never has one), its lock can be taken and the name still
// names the file that was locked. Nothing here waits.
void removeIfStale(FileOps& ops, const std::string& path) {
  FileHandle file = kNoFile;
  if (ops.openOwnFile(path, file) != 0) return;
  bool same = false;
  FileInfo info;
  if (ops.inspect(path, info) == 0 && info.regular && !info.linked && ops.lockExclusive(file) == 0 &&
      ops.isFileAt(file, path, same) == 0 && same) {
    ops.remove(path);
  }
  ops.close(file);
}

}  // namespace

std::string temporaryName(const std::string& target, const std::string& random) {
  const std::string prefix = temporaryPrefix(target);
  return prefix + random + checkLetters(prefix, random);
}

bool isTemporaryName(const std::string& name, const std::string& target) {
  const std::string prefix = temporaryPrefix(target);
  if (name.size() != prefix.size() + kRandomLetters + kCheckLetters ||
      name.compare(0, prefix.size(), prefix) != 0 ||
      name.find_first_not_of(kLetters, prefix.size()) != std::string::npos) {
    return false;
  }
  const std::string_view rest = std::string_view(name).substr(prefix.size());
  return rest.substr(kRandomLetters) == checkLetters(prefix, rest.substr(0, kRandomLetters));
}

void removeStaleTemporaries(FileOps& ops, const std::string& target) {
  std::vector<std::string> names;
  if (ops.listDirectory(directoryOf(target), names) != 0) return;
  for (const std::string& name : names) {
    if (isTemporaryName(name, target)) removeIfStale(ops, besideFile(target, name));
  }
}

TemporaryFile::TemporaryFile(FileOps& ops, const std::string& target, NewFileAccess access) : ops_(ops) {
  constexpr int attempts = 100;
  // Names need only be unlikely to be taken; a taken one is skipped.
  std::minstd_rand random(nameSeed());
  std::uniform_int_distribution<std::size_t> pick(0, kLetters.size() - 1);
  int created = EEXIST;
  for (int attempt = 0; attempt < attempts && created == EEXIST; ++attempt) {
    std::string letters;
    for (std::size_t i = 0; i < kRandomLetters; ++i) letters += kLetters[pick(random)];
    path_ = besideFile(target, temporaryName(target, letters));
    created = createLocked(access);
  }
  if (created != 0) removed_ = true;
  created_ = Status::of(created, FileStep::creating);
}

int TemporaryFile::createLocked(NewFileAccess access) {
  const int error = ops_.createExclusive(path_, access, file_);
  if (error != 0) {
    file_ = kNoFile;
    return error;
  }
  // The lock is taken through a handle of its own, so that the file written
  // to can be closed (and its errors seen) before the rename. Between the
  // creation and the lock, another save may find the new file unlocked,
  // take it for a leftover and remove it: then the name is gone (or names
  // another file), and another name is tried (EWOULDBLOCK: the other save
  // holds it to remove it). Where no second handle can be had (no descriptor
  // left, a file nobody may read), the handle written to takes the lock and
  // stays open until the end: a file being written is never left unlocked
  // for another save to remove. Where no lock can be had at all (a file
  // system without locks), the save goes on without one, as long as the name
  // still names the new file.
  // Where the name cannot be looked at, the save fails: the file stays,
  // unlocked, for the next save to remove (it cannot be told from another
  // save's new file here).
  bool same = false;
  int looked = 0;
  if (ops_.openForReading(path_, lock_) == 0) {
    if (ops_.lockExclusive(lock_) != EWOULDBLOCK && (looked = ops_.isFileAt(lock_, path_, same)) == 0 && same) {
      return 0;
    }
    ops_.close(lock_);
  } else if (ops_.lockExclusive(file_) != EWOULDBLOCK && (looked = ops_.isFileAt(file_, path_, same)) == 0 &&
             same) {
    lock_ = kNoFile;
    lockedWhereWritten_ = true;
    return 0;
  }
  lock_ = kNoFile;
  ops_.close(file_);
  file_ = kNoFile;
  return looked != 0 ? looked : EEXIST;
}

TemporaryFile::~TemporaryFile() {
  // Every handle that holds the lock goes only once nothing is left to do.
  if (file_ != kNoFile && !lockedWhereWritten_) static_cast<void>(closeFile());
  if (!removed_) ops_.remove(path_);
  if (file_ != kNoFile) ops_.close(file_);
  if (lock_ != kNoFile) ops_.close(lock_);
}

Status TemporaryFile::closeFile() {
  if (lockedWhereWritten_) return {};  // closed at the end
  const int result = ops_.close(file_);
  file_ = kNoFile;
  return Status::of(result, FileStep::writing);
}

void TemporaryFile::discard() {
  if (file_ != kNoFile) static_cast<void>(closeFile());
  if (!removed_) ops_.remove(path_);
  removed_ = true;
}

}  // namespace balanzo
