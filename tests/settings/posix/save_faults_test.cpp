// Saving the settings file under faults that an injected error code cannot
// show: the process killed part-way through a save, a file system that is
// really full, a user without the right to write, and a lock held by another
// process. Each case that needs a separate process forks one; the child
// reports through a pipe and ends with _exit, never returning into the test
// framework.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#ifdef __linux__
#include <sched.h>
#include <sys/mount.h>
#endif
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "settings/posix/posix_file_ops.h"
#include "settings/settings_file.h"
#include "settings/temporary_file.h"
#include "support/child_process.h"
#include "support/settings_fixtures.h"

namespace balanzo {
namespace {

namespace fs = std::filesystem;

using namespace balanzo::testing;  // the shared settings fixtures

const std::string nextContent = "-1,125,0,0,0,0,0,0,0,0\r\n0,0,0,0,0,0,0\r\n";

WeightSheet nextSheet() {
  WeightSheet sheet;
  sheet.units = -1;
  sheet.rightFront = 125;
  return sheet;
}

// Leftovers of saves that never finished.
std::set<std::string> temporaryFiles() {
  std::set<std::string> names;
  for (const std::string& name : entries()) {
    if (name.rfind(".balanzo.ini.", 0) == 0) names.insert(name);
  }
  return names;
}

// The message that saving a fresh metric sheet stops with.
std::string failureOfSave() {
  return failureOf([] { saveSettings(metricSheet(), testing::hostOps()); });
}

// Every test runs in a fresh directory of its own.
class SaveFaultsTest : public ::testing::Test {
 protected:
  TempDirectory directory_;
};

// --- Locks held by another process -----------------------------------------

enum class LockKind { record, wholeFile };

bool takeLock(int fd, LockKind kind) {
  if (kind == LockKind::wholeFile) return ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  return ::fcntl(fd, F_SETLK, &lock) == 0;
}

// Whether some other process holds a lock of that kind on balanzo.ini.
bool lockedByOther(LockKind kind) {
  const int fd = ::open("balanzo.ini", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool locked = false;
  if (kind == LockKind::wholeFile) {
    locked = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  } else {
    struct flock probe {};
    probe.l_type = F_RDLCK;
    probe.l_whence = SEEK_SET;
    locked = ::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type == F_WRLCK;
  }
  ::close(fd);
  return locked;
}

// A child process that holds a write lock on a file (balanzo.ini unless
// named) as long as this object lives.
class LockHolder {
 public:
  explicit LockHolder(LockKind kind) : LockHolder("balanzo.ini", kind) {}
  LockHolder(const char* path, LockKind kind) {
    int ready[2];
    int release[2];
    if (::pipe(ready) != 0 || ::pipe(release) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      ::close(release[1]);
      const int fd = ::open(path, O_RDWR | O_CLOEXEC);
      const char answer = fd >= 0 && takeLock(fd, kind) ? 'y' : 'n';
      sendAll(ready[1], std::string_view(&answer, 1));
      ::close(ready[1]);
      receiveAll(release[0]);  // until the parent closes its end
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    release_ = release[1];
    held_ = pid_ > 0 && receiveAll(ready[0]) == "y";
    ::close(ready[0]);
  }
  ~LockHolder() {
    if (release_ >= 0) ::close(release_);
    int status = 0;
    if (pid_ > 0) waitFor(pid_, status);
  }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

  bool held() const { return held_; }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  bool held_ = false;
};

// --- The process killed part-way through a save ---------------------------

// The two ways of saving: a temporary file renamed over the old one, or the
// old file rewritten where it stands (a directory that takes no new file).
enum class SavePath { temporaryFile, inPlace };

enum class KillPoint { beforeCreate, duringWrite, afterResize, afterSync, afterRename };

// The host's operations, with the process killed at one point.
class KillingOps : public PosixFileOps {
 public:
  KillingOps(SavePath path, KillPoint point, std::size_t bytesBeforeKill)
      : path_(path), point_(point), budget_(bytesBeforeKill) {}

  int createExclusive(const std::string& path, NewFileAccess access, FileHandle& fd) override {
    if (point_ == KillPoint::beforeCreate) killSelf();
    if (path_ == SavePath::inPlace) return EACCES;
    return PosixFileOps::createExclusive(path, access, fd);
  }
  // Only the first bytes of the buffer go out before the process dies.
  int write(FileHandle fd, const char* data, std::size_t size, std::size_t& written) override {
    if (point_ != KillPoint::duringWrite) return PosixFileOps::write(fd, data, size, written);
    const std::size_t part = std::min(size, budget_);
    std::size_t sent = 0;
    while (sent < part) {
      std::size_t count = 0;
      if (PosixFileOps::write(fd, data + sent, part - sent, count) != 0 || count == 0) break;
      sent += count;
    }
    killSelf();
  }
  int resize(FileHandle fd, std::uint64_t length) override {
    const int result = PosixFileOps::resize(fd, length);
    if (point_ == KillPoint::afterResize) killSelf();
    return result;
  }
  int sync(FileHandle fd) override {
    const int result = PosixFileOps::sync(fd);
    if (point_ == KillPoint::afterSync) killSelf();
    return result;
  }
  // Right after the rename, before the directory is synced.
  int rename(const std::string& from, const std::string& to) override {
    const int result = PosixFileOps::rename(from, to);
    if (point_ == KillPoint::afterRename) killSelf();
    return result;
  }

 private:
  [[noreturn]] static void killSelf() {
    ::raise(SIGKILL);
    ::_exit(99);
  }

  SavePath path_;
  KillPoint point_;
  std::size_t budget_;
};

// What balanzo.ini holds after the kill.
enum class Left { oldFile, newFile, newTextOverOldTail };

struct KillCase {
  const char* name;
  SavePath path;
  KillPoint point;
  std::size_t bytesWritten;  // of the new content, before the kill
  Left left;
};

// In place the new text goes out in one write of a few dozen bytes at the
// start of the file, which a kill cannot split; a kill before it, between it
// and the cut, or after the cut is what can happen.
const KillCase killCases[] = {
    {"BeforeCreate", SavePath::temporaryFile, KillPoint::beforeCreate, 0, Left::oldFile},
    {"BeforeFirstByte", SavePath::temporaryFile, KillPoint::duringWrite, 0, Left::oldFile},
    {"AfterTenBytes", SavePath::temporaryFile, KillPoint::duringWrite, 10, Left::oldFile},
    {"BeforeLastByte", SavePath::temporaryFile, KillPoint::duringWrite, 35, Left::oldFile},
    {"AfterSync", SavePath::temporaryFile, KillPoint::afterSync, 36, Left::oldFile},
    {"AfterRename", SavePath::temporaryFile, KillPoint::afterRename, 36, Left::newFile},
    {"InPlaceBeforeFirstByte", SavePath::inPlace, KillPoint::duringWrite, 0, Left::oldFile},
    {"InPlaceBeforeTheCut", SavePath::inPlace, KillPoint::duringWrite, 36, Left::newTextOverOldTail},
    {"InPlaceAfterTheCut", SavePath::inPlace, KillPoint::afterResize, 36, Left::newFile},
    {"InPlaceAfterSync", SavePath::inPlace, KillPoint::afterSync, 36, Left::newFile},
};

void PrintTo(const KillCase& c, std::ostream* os) { *os << c.name; }

using KillParam = std::tuple<KillCase, bool>;

std::string killName(const ::testing::TestParamInfo<KillParam>& param) {
  return std::string(std::get<0>(param.param).name) +
         (std::get<1>(param.param) ? "_OverOldFile" : "_NoOldFile");
}

class SaveKilled : public SaveFaultsTest, public ::testing::WithParamInterface<KillParam> {};

TEST_P(SaveKilled, LeavesTheOldOrTheNewSheetAndTheNextSaveCleansUp) {
  const auto& [c, hadOldFile] = GetParam();
  if (hadOldFile) writeFile("balanzo.ini", exampleFile);

  const ChildOutcome outcome = inChild([&c = c] {
    KillingOps ops(c.path, c.point, c.bytesWritten);
    saveSettings(metricSheet(), ops);
    return std::string("the save finished without reaching the kill point");
  });
  ASSERT_TRUE(outcome.killedBySigkill()) << "status " << outcome.status << ": " << outcome.report;
  ASSERT_EQ(metricFile.size(), 36u);

  const std::set<std::string> leftovers = temporaryFiles();
  switch (c.left) {
    case Left::oldFile:
      if (hadOldFile) {
        EXPECT_EQ(contentOf("balanzo.ini"), exampleFile);
      } else {
        EXPECT_FALSE(fs::exists("balanzo.ini"));
      }
      break;
    case Left::newFile:
      EXPECT_EQ(contentOf("balanzo.ini"), metricFile);
      break;
    case Left::newTextOverOldTail:
      EXPECT_EQ(contentOf("balanzo.ini"), metricFile + exampleFile.substr(metricFile.size()));
      break;
  }
  if (fs::exists("balanzo.ini")) {
    WeightSheet loaded;
    readSettingsFile(loaded, testing::hostOps());
    EXPECT_EQ(loaded, c.left == Left::oldFile ? exampleSheet() : metricSheet());
  }
  const bool writingTemporary = c.path == SavePath::temporaryFile &&
                                c.point != KillPoint::beforeCreate &&
                                c.point != KillPoint::afterRename;
  if (writingTemporary) {
    // The temporary file that was being written, and nothing else.
    ASSERT_EQ(leftovers.size(), 1u);
    EXPECT_EQ(contentOf(*leftovers.begin()), metricFile.substr(0, c.bytesWritten));
  } else {
    EXPECT_TRUE(leftovers.empty());
  }

  // The next save removes what the killed one left.
  saveSettings(nextSheet(), testing::hostOps());
  EXPECT_EQ(contentOf("balanzo.ini"), nextContent);
  WeightSheet loaded;
  readSettingsFile(loaded, testing::hostOps());
  EXPECT_EQ(loaded, nextSheet());
  EXPECT_EQ(entries(), std::set<std::string>{"balanzo.ini"});
}

// Each case over an old file and without one; only an old file is rewritten
// in place.
std::vector<KillParam> killParams() {
  std::vector<KillParam> params;
  for (const KillCase& c : killCases) {
    params.emplace_back(c, true);
    if (c.path == SavePath::temporaryFile) params.emplace_back(c, false);
  }
  return params;
}

INSTANTIATE_TEST_SUITE_P(Points, SaveKilled, ::testing::ValuesIn(killParams()), killName);

// --- Leftovers of other saves ---------------------------------------------

// A leftover's name with its last check letter changed.
std::string withWrongCheck(std::string name) {
  name.back() = name.back() == 'a' ? 'b' : 'a';
  return name;
}

// A temporary file that another running save is writing is locked; the
// program's own leftovers are not, and carry a mark (a name of a fixed form
// whose last letters check the rest) that no file a user made has by
// accident. Whatever lacks any part of it stays.
TEST_F(SaveFaultsTest, SaveRemovesOnlyUnlockedLeftoversOfItsOwn) {
  writeFile("balanzo.ini", exampleFile);
  const std::string busy = temporaryName("balanzo.ini", "busy0001");
  const std::string symlink = temporaryName("balanzo.ini", "symlink1");
  const std::string folder = temporaryName("balanzo.ini", "folder01");
  const std::string linked = temporaryName("balanzo.ini", "linked01");
  const std::string valid = temporaryName("balanzo.ini", "abc12345");
  const std::set<std::string> kept = {
      busy,                                    // being written by another save
      withWrongCheck(valid),                   // the form, but not its check
      valid + "0",                             // one letter too many
      valid.substr(1),                         // no leading dot
      ".balanzo.ini." + valid.substr(valid.size() - 12),  // no mark
      temporaryName("other.ini", "abc12345"),  // another file's
      symlink,                                 // a symbolic link
      folder,                                  // a directory
      linked,                                  // a file with another name
      "linked-to",
      "other-name",
  };
  for (const std::string& name : kept) {
    if (name != symlink && name != folder && name != "other-name") writeFile(name, name);
  }
  fs::remove(symlink);
  fs::create_symlink("linked-to", symlink);
  fs::remove(folder);
  fs::create_directory(folder);
  fs::create_hard_link(linked, "other-name");
  writeFile(temporaryName("balanzo.ini", "stale001"), "1,0");
  writeFile(temporaryName("balanzo.ini", "9stale02"), "");
  const LockHolder holder(busy.c_str(), LockKind::wholeFile);
  ASSERT_TRUE(holder.held());

  saveSettings(metricSheet(), testing::hostOps());
  EXPECT_EQ(contentOf("balanzo.ini"), metricFile);
  std::set<std::string> expected = kept;
  expected.insert("balanzo.ini");
  EXPECT_EQ(entries(), expected);
  EXPECT_EQ(contentOf(busy), busy);
  EXPECT_EQ(contentOf("linked-to"), "linked-to");
  EXPECT_EQ(contentOf("other-name"), linked);
}

// Files of the user's own named like the saves' leftovers of old (a dot,
// the file's name, a dot and six letters or digits) are the user's.
TEST_F(SaveFaultsTest, UsersFilesNamedLikeLeftoversStay) {
  writeFile("balanzo.ini", exampleFile);
  const std::set<std::string> users = {".balanzo.ini.backup", ".balanzo.ini.2026v1",
                                       ".balanzo.ini.Abcdef", ".balanzo.ini.000000"};
  for (const std::string& name : users) writeFile(name, exampleFile);
  saveSettings(metricSheet(), testing::hostOps());
  std::set<std::string> expected = users;
  expected.insert("balanzo.ini");
  EXPECT_EQ(entries(), expected);
  EXPECT_EQ(contentOf(".balanzo.ini.backup"), exampleFile);
}

// The new file's names have the mark, each its own.
TEST_F(SaveFaultsTest, TemporaryFilesAreNamedWithTheMark) {
  class NamingOps : public PosixFileOps {
   public:
    int createExclusive(const std::string& path, NewFileAccess access, FileHandle& fd) override {
      names_.insert(path);
      // Taken, the first few: another name each time.
      return names_.size() <= 3 ? EEXIST : PosixFileOps::createExclusive(path, access, fd);
    }
    std::set<std::string> names_;
  } ops;
  saveSettings(metricSheet(), ops);
  ASSERT_EQ(ops.names_.size(), 4u);
  for (const std::string& name : ops.names_) {
    EXPECT_TRUE(isTemporaryName(name, "balanzo.ini")) << name;
    EXPECT_FALSE(isTemporaryName(withWrongCheck(name), "balanzo.ini")) << name;
    EXPECT_EQ(name.size(), std::string(".balanzo.ini.balanzo-save-").size() + 12) << name;
  }
  EXPECT_EQ(entries(), std::set<std::string>{"balanzo.ini"});
}

// --- A file-size limit -------------------------------------------------------

struct SizeLimitCase {
  const char* name;
  SavePath path;
  rlim_t limit;  // bytes a file may have
};

const SizeLimitCase sizeLimitCases[] = {
    {"NoByte", SavePath::temporaryFile, 0},
    {"TenBytes", SavePath::temporaryFile, 10},
    {"InPlaceNoByte", SavePath::inPlace, 0},
    {"InPlaceTenBytes", SavePath::inPlace, 10},
};

void PrintTo(const SizeLimitCase& c, std::ostream* os) { *os << c.name; }

// The host's operations in a directory that takes no new file.
class NoNewFileOps : public PosixFileOps {
 public:
  int createExclusive(const std::string&, NewFileAccess, FileHandle&) override { return EACCES; }
};

class SizeLimit : public SaveFaultsTest, public ::testing::WithParamInterface<SizeLimitCase> {};

// With SIGXFSZ ignored, as the program has it, a write past the limit fails
// with EFBIG: the disk is full for this process.
TEST_P(SizeLimit, IsADiskFullAndKeepsTheOldFile) {
  const SizeLimitCase& c = GetParam();
  writeFile("balanzo.ini", exampleFile);
  const ChildOutcome outcome = inChild([&c] {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{c.limit, c.limit};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return errorText("setrlimit");
    if (c.path == SavePath::temporaryFile) return failureOfSave();
    NoNewFileOps ops;
    return failureOf([&ops] { saveSettings(metricSheet(), ops); });
  });
  ASSERT_TRUE(outcome.exitedNormally()) << outcome.status << ": " << outcome.report;
  EXPECT_EQ(outcome.report, "Disk full");
  EXPECT_EQ(contentOf("balanzo.ini"), exampleFile);
  EXPECT_EQ(entries(), std::set<std::string>{"balanzo.ini"});
}

INSTANTIATE_TEST_SUITE_P(Limits, SizeLimit, ::testing::ValuesIn(sizeLimitCases),
                         caseName<SizeLimitCase>);

// --- A file system that is really full --------------------------------------

enum class Shortage { blocks, inodes };

struct DiskFullCase {
  const char* name;
  Shortage shortage;
  bool oldFile;
  const char* message;  // nullptr: the old file is rewritten where it stands
};

const DiskFullCase diskFullCases[] = {
    {"NoBlockLeftOverOldFile", Shortage::blocks, true, "Disk full"},
    {"NoBlockLeftForNewFile", Shortage::blocks, false, "Disk full"},
    {"NoInodeLeftOverOldFile", Shortage::inodes, true, nullptr},
    {"NoInodeLeftForNewFile", Shortage::inodes, false, "Too many files"},
};

void PrintTo(const DiskFullCase& c, std::ostream* os) { *os << c.name; }

#ifdef __linux__
// Uses up the chosen resource of the file system in the current directory;
// returns an empty text or what went wrong.
std::string fillUp(Shortage shortage) {
  if (shortage == Shortage::blocks) {
    const int fd = ::open("filler", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return errorText("filler");
    const std::string chunk(4096, 'f');
    while (::write(fd, chunk.data(), chunk.size()) > 0) {
    }
    const int error = errno;
    ::close(fd);
    return error == ENOSPC ? "" : "filling stopped with " + std::string(std::strerror(error));
  }
  for (int i = 0;; ++i) {
    const std::string name = "filler" + std::to_string(i);
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return errno == ENOSPC ? "" : errorText("filler");
    ::close(fd);
  }
}

bool writeProcFile(const char* path, const std::string& text) {
  const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool done = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(fd);
  return done;
}

// A mount namespace of this process's own. Without root it comes with a user
// namespace in which this user is root, where the kernel allows that.
bool enterOwnMountNamespace() {
  if (::geteuid() == 0) return ::unshare(CLONE_NEWNS) == 0;
  const std::string uid = std::to_string(::geteuid());
  const std::string gid = std::to_string(::getegid());
  return ::unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0 &&
         writeProcFile("/proc/self/setgroups", "deny") &&
         writeProcFile("/proc/self/uid_map", "0 " + uid + " 1") &&
         writeProcFile("/proc/self/gid_map", "0 " + gid + " 1");
}
#endif

// In a mount namespace of its own (so nothing reaches the host), a tiny tmpfs
// over `directory`, filled up, then a save. The report is the message, the
// content of balanzo.ini and the temporaries left, separated by NUL bytes.
std::string saveOnFullDisk(const fs::path& directory, const DiskFullCase& c) {
  const std::string reason = " (the injected ENOSPC cases of settings_file_test cover this)";
#ifndef __linux__
  (void)directory;
  (void)c;
  return std::string(skipMark) + "a tmpfs in a mount namespace of our own needs Linux" + reason;
#else
  if (!enterOwnMountNamespace()) {
    return std::string(skipMark) + errorText("no mount namespace of our own") + reason;
  }
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    return std::string(skipMark) + errorText("making mounts private") + reason;
  }
  const char* options = c.shortage == Shortage::blocks ? "size=16k" : "size=256k,nr_inodes=16";
  if (::mount("tmpfs", directory.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options) != 0) {
    return std::string(skipMark) + errorText("mounting a tmpfs") + reason;
  }
  // The old current directory lies under the new mount.
  if (::chdir(directory.c_str()) != 0) return errorText("chdir");
  if (c.oldFile) writeFile("balanzo.ini", exampleFile);
  if (const std::string problem = fillUp(c.shortage); !problem.empty()) return problem;

  const std::string message = failureOfSave();
  std::string report = message + '\0';
  report += fs::exists("balanzo.ini") ? contentOf("balanzo.ini") : "(absent)";
  report += '\0';
  for (const std::string& name : temporaryFiles()) report += name + " ";
  return report;
#endif
}

std::vector<std::string> splitAtNul(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find('\0', start);
    parts.push_back(text.substr(start, end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

class DiskFull : public SaveFaultsTest, public ::testing::WithParamInterface<DiskFullCase> {};

TEST_P(DiskFull, FailsWithTheMessageOfTheStepOrSavesInPlace) {
  const DiskFullCase& c = GetParam();
  const ChildOutcome outcome = inChild([&] { return saveOnFullDisk(directory_.path(), c); });
  ASSERT_TRUE(outcome.exitedNormally()) << outcome.report;
  if (isSkip(outcome.report)) GTEST_SKIP() << outcome.report;

  const std::vector<std::string> parts = splitAtNul(outcome.report);
  ASSERT_EQ(parts.size(), 3u) << outcome.report;
  if (c.message == nullptr) {
    EXPECT_EQ(parts[0], noFailure);
    EXPECT_EQ(parts[1], metricFile);
  } else {
    EXPECT_EQ(parts[0], c.message);
    EXPECT_EQ(parts[1], c.oldFile ? exampleFile : "(absent)");
  }
  EXPECT_EQ(parts[2], "") << "temporary files left";
  EXPECT_TRUE(entries().empty()) << "the tmpfs leaked out of the child's namespace";
}

INSTANTIATE_TEST_SUITE_P(Tmpfs, DiskFull, ::testing::ValuesIn(diskFullCases),
                         caseName<DiskFullCase>);

// --- A file mounted on the settings file ------------------------------------

// In a mount namespace of its own, another file bind-mounted on balanzo.ini,
// as containers mount one: no rename can replace it (EBUSY), so it is
// rewritten where it stands. The report is the message, then the content of
// the file mounted and of the file under the mount, separated by NUL bytes.
std::string saveOverBindMount() {
#ifndef __linux__
  return std::string(skipMark) + "a bind mount in a mount namespace of our own needs Linux";
#else
  const std::string reason = " (RefusedNewFileOrRenameGetsTheFileRewrittenInPlace injects EBUSY)";
  if (!enterOwnMountNamespace()) {
    return std::string(skipMark) + errorText("no mount namespace of our own") + reason;
  }
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    return std::string(skipMark) + errorText("making mounts private") + reason;
  }
  writeFile("mounted.ini", exampleFile);
  writeFile("balanzo.ini", "under the mount");
  if (::mount("mounted.ini", "balanzo.ini", nullptr, MS_BIND, nullptr) != 0) {
    return std::string(skipMark) + errorText("bind-mounting a file") + reason;
  }
  std::string report = failureOfSave() + '\0';
  report += contentOf("mounted.ini") + '\0';
  if (::umount("balanzo.ini") != 0) return errorText("umount");
  return report + contentOf("balanzo.ini");
#endif
}

TEST_F(SaveFaultsTest, FileMountedOnTheNameIsRewrittenInPlace) {
  const ChildOutcome outcome = inChild(saveOverBindMount);
  ASSERT_TRUE(outcome.exitedNormally()) << outcome.report;
  if (isSkip(outcome.report)) GTEST_SKIP() << outcome.report;
  const std::vector<std::string> parts = splitAtNul(outcome.report);
  ASSERT_EQ(parts.size(), 3u) << outcome.report;
  EXPECT_EQ(parts[0], noFailure);
  EXPECT_EQ(parts[1], metricFile);
  EXPECT_EQ(parts[2], "under the mount");
  EXPECT_EQ(entries(), (std::set<std::string>{"balanzo.ini", "mounted.ini"}));
}

// --- A user without the right to write --------------------------------------

struct AccessCase {
  const char* name;
  mode_t directoryMode;
  mode_t fileMode;        // 0: no old file
  const char* message;    // nullptr: the save succeeds
};

const AccessCase accessCases[] = {
    {"OwnFileInOwnDirectorySaves", 0700, 0644, nullptr},
    {"ReadOnlyFile", 0700, 0444, "Path/File access error"},
    // No temporary file can go beside it, but the file itself is writable:
    // it is rewritten in place.
    {"DirectoryNotWritableRewritesInPlace", 0500, 0644, nullptr},
    {"DirectoryNotWritableNoFile", 0500, 0, "Path/File access error"},
};

void PrintTo(const AccessCase& c, std::ostream* os) { *os << c.name; }

class SaveAsNobody : public SaveFaultsTest, public ::testing::WithParamInterface<AccessCase> {};

// What a save left, as one text: its message, then the content and mode of
// balanzo.ini (or "(absent)") and the names in the directory, separated by
// NUL bytes.
std::string saveLeft(const std::string& message) {
  std::string report = message + '\0';
  if (fs::exists("balanzo.ini")) {
    report += contentOf("balanzo.ini") + '\0' + std::to_string(modeOf("balanzo.ini")) + '\0';
  } else {
    report += std::string("(absent)") + '\0' + '\0';
  }
  for (const std::string& name : entries()) report += name + " ";
  return report;
}

// The test's directory back to the test's own user (root, or the user whose
// namespace it is), for it to remove; an empty text, or what went wrong.
std::string giveBackTheDirectory() {
  ::chmod(".", 0700);
  return ::chown(".", 0, 0) == 0 ? std::string() : errorText("giving the directory back");
}

// As root (or the root of a user namespace of this user's own), the files
// are made another user's; the user nobody saves.
TEST_P(SaveAsNobody, SavesOrKeepsTheOldFile) {
  const AccessCase& c = GetParam();
  const ChildOutcome outcome = asRoot([&c] {
    if (c.fileMode != 0) {
      writeFile("balanzo.ini", exampleFile);
      if (::chown("balanzo.ini", nobodyUser, nobodyGroup) != 0) return errorText("chown");
      ::chmod("balanzo.ini", c.fileMode);
    }
    if (::chown(".", nobodyUser, nobodyGroup) != 0) return errorText("chown");
    ::chmod(".", c.directoryMode);
    const ChildOutcome saved = inChild([] {
      if (const std::string problem = becomeNobody(); !problem.empty()) return problem;
      return failureOfSave();
    });
    if (const std::string problem = giveBackTheDirectory(); !problem.empty()) return problem;
    if (!saved.exitedNormally()) return "the save's process failed: " + saved.report;
    return saveLeft(saved.report);
  });
  ASSERT_TRUE(outcome.exitedNormally()) << outcome.report;
  if (isSkip(outcome.report)) GTEST_SKIP() << outcome.report;
  const std::vector<std::string> parts = splitAtNul(outcome.report);
  ASSERT_EQ(parts.size(), 4u) << outcome.report;
  if (c.message == nullptr) {
    EXPECT_EQ(parts[0], noFailure);
    EXPECT_EQ(parts[1], metricFile);
  } else {
    EXPECT_EQ(parts[0], c.message);
    if (c.fileMode != 0) {
      EXPECT_EQ(parts[1], exampleFile);
    }
  }
  if (c.fileMode != 0) {
    EXPECT_EQ(parts[2], std::to_string(c.fileMode));
  }
  EXPECT_EQ(parts[3], c.fileMode != 0 || c.message == nullptr ? "balanzo.ini " : "");
}

INSTANTIATE_TEST_SUITE_P(Permissions, SaveAsNobody, ::testing::ValuesIn(accessCases),
                         caseName<AccessCase>);

// --- A file shared by a group ------------------------------------------------

// A group that the user nobody is made a member of, or not, for a test.
constexpr gid_t crewGroup = 4242;

struct CrewCase {
  const char* name;
  mode_t directoryMode;  // the directory belongs to root and the crew
  mode_t fileMode;       // so does balanzo.ini
  bool saverInCrew;      // the user nobody saves, as a member of the crew or not
  uid_t owner;           // the file's owner afterwards (the crew's group stays)
};

// A save by a user who may write the file but not give a new file its owner
// keeps the group, so that the rest of the crew keep their access: the new
// file gets it where the user belongs to the group, else the file is
// rewritten where it stands (owner, group and all).
const CrewCase crewCases[] = {
    {"MemberKeepsTheGroup", 0770, 0660, true, nobodyUser},
    {"OutsiderRewritesInPlace", 0777, 0666, false, 0},
};

void PrintTo(const CrewCase& c, std::ostream* os) { *os << c.name; }

class SaveByCrew : public SaveFaultsTest, public ::testing::WithParamInterface<CrewCase> {};

TEST_P(SaveByCrew, KeepsTheFilesGroupAndMode) {
  const CrewCase& c = GetParam();
  const ChildOutcome outcome = asRoot([&c] {
    writeFile("balanzo.ini", exampleFile);
    if (::chown("balanzo.ini", 0, crewGroup) != 0 || ::chown(".", 0, crewGroup) != 0) return errorText("chown");
    ::chmod("balanzo.ini", c.fileMode);
    ::chmod(".", c.directoryMode);
    const ChildOutcome saved = inChild([&c] {
      const gid_t groups[] = {crewGroup};
      if (::setgroups(c.saverInCrew ? 1 : 0, groups) != 0 ||
          ::setresgid(nobodyGroup, nobodyGroup, nobodyGroup) != 0 ||
          ::setresuid(nobodyUser, nobodyUser, nobodyUser) != 0) {
        return errorText("switching to the user nobody");
      }
      return failureOfSave();
    });
    if (const std::string problem = giveBackTheDirectory(); !problem.empty()) return problem;
    if (!saved.exitedNormally()) return "the save's process failed: " + saved.report;
    struct stat after {};
    if (::stat("balanzo.ini", &after) != 0) return errorText("stat");
    return saveLeft(saved.report) + '\0' + std::to_string(after.st_uid) + '\0' + std::to_string(after.st_gid);
  });
  ASSERT_TRUE(outcome.exitedNormally()) << outcome.report;
  if (isSkip(outcome.report)) GTEST_SKIP() << outcome.report;
  const std::vector<std::string> parts = splitAtNul(outcome.report);
  ASSERT_EQ(parts.size(), 6u) << outcome.report;
  EXPECT_EQ(parts[0], noFailure);
  EXPECT_EQ(parts[1], metricFile);
  EXPECT_EQ(parts[2], std::to_string(c.fileMode));
  EXPECT_EQ(parts[3], "balanzo.ini ");
  EXPECT_EQ(parts[4], std::to_string(c.owner));
  EXPECT_EQ(parts[5], std::to_string(crewGroup));
}

INSTANTIATE_TEST_SUITE_P(Groups, SaveByCrew, ::testing::ValuesIn(crewCases), caseName<CrewCase>);

// --- A lock on the settings file -------------------------------------------

class LockedFile : public SaveFaultsTest, public ::testing::WithParamInterface<LockKind> {};

// The program takes no lock of its own, and locks here are advisory: another
// program's lock stops neither loading nor saving.
TEST_P(LockedFile, StopsNeitherLoadingNorSaving) {
  writeFile("balanzo.ini", exampleFile);
  const LockHolder holder(GetParam());
  ASSERT_TRUE(holder.held());
  ASSERT_TRUE(lockedByOther(GetParam()));

  WeightSheet loaded;
  readSettingsFile(loaded, testing::hostOps());
  EXPECT_EQ(loaded, exampleSheet());
  saveSettings(metricSheet(), testing::hostOps());
  EXPECT_EQ(contentOf("balanzo.ini"), metricFile);
  readSettingsFile(loaded, testing::hostOps());
  EXPECT_EQ(loaded, metricSheet());
  EXPECT_EQ(entries(), std::set<std::string>{"balanzo.ini"});
}

std::string lockName(const ::testing::TestParamInfo<LockKind>& param) {
  return param.param == LockKind::record ? "RecordLock" : "Flock";
}

INSTANTIATE_TEST_SUITE_P(Locks, LockedFile,
                         ::testing::Values(LockKind::record, LockKind::wholeFile), lockName);

}  // namespace
}  // namespace balanzo
