// The settings file in a directory shared with other users and with other
// running copies of the program: a link another user planted, a FIFO or a
// lease where a file was, who may read the new file while it is written,
// access lists and extended attributes, two saves at the same moment, and a
// request to end while a load waits or reads at length. Cases that act as
// another user need root (they switch to the user nobody in a child) and
// are skipped, with a message, without it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "core/program_errors.h"
#include "settings/posix/posix_file_ops.h"
#include "settings/settings_file.h"
#include "settings/temporary_file.h"
#include "support/child_process.h"
#include "support/settings_fixtures.h"

namespace balanzo {
namespace {

namespace fs = std::filesystem;

using namespace balanzo::testing;  // the shared settings fixtures


// The name of a leftover of a save that never finished.
std::string leftoverName() { return temporaryName("balanzo.ini", "left0ver"); }

// Every test runs in a fresh directory of its own.
class SharedDirectoryTest : public ::testing::Test {
 protected:
  TempDirectory directory_;
};

// The host's operations in a directory that takes no new file: the old file
// is rewritten where it stands.
class NoNewFileOps : public PosixFileOps {
 public:
  int createExclusive(const std::string&, NewFileAccess, FileHandle&) override { return EACCES; }
};

// A save of `sheet` with `ops` in a process of its own, as another running
// copy of the program makes it: `fd`, this process's file, is closed there so
// that the two share no lock, and so is `alsoClosed` (-1: nothing else). The
// process ends with status 0 once its save has succeeded.
pid_t saveInAnotherProcess(FileHandle fd, const WeightSheet& sheet, FileOps& ops, int alsoClosed = -1) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(static_cast<int>(fd));
    if (alsoClosed >= 0) ::close(alsoClosed);
    const std::string failure = failureOf([&] { saveSettings(sheet, ops); });
    ::_exit(failure == noFailure ? 0 : 1);
  }
  return pid;
}

// That the other process's save was started, has ended and succeeded.
void expectOtherSaveSucceeded(pid_t other) {
  ASSERT_GT(other, 0);
  int status = 0;
  waitFor(other, status);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other save failed";
}

bool isSymlink(const char* path) {
  struct stat entry {};
  return ::lstat(path, &entry) == 0 && S_ISLNK(entry.st_mode);
}

std::string failureOfSaving() {
  return failureOf([] { saveSettings(metricSheet(), hostOps()); });
}

// The parts of a child's report, separated by NUL bytes.
std::vector<std::string> partsOf(const std::string& report) {
  std::vector<std::string> parts;
  for (std::size_t start = 0;;) {
    const std::size_t end = report.find('\0', start);
    parts.push_back(report.substr(start, end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

// --- A symbolic link planted by another user -------------------------------

struct LinkCase {
  const char* name;
  mode_t directoryMode;
  uid_t directoryOwner;
  bool plantedByNobody;  // else by this user (root)
  bool followed;
};

// The system's own rule for shared directories: in a sticky directory that
// everybody may write to, only a link of the user or of the directory's
// owner is followed.
const LinkCase linkCases[] = {
    {"AnotherUsersLinkInStickyDirectory", 01777, 0, true, false},
    {"OwnLinkInStickyDirectory", 01777, 0, false, true},
    {"DirectoryOwnersLinkInStickyDirectory", 01777, nobodyUser, true, true},
    {"AnotherUsersLinkInDirectoryNotSticky", 0777, 0, true, true},
};

void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }

using LinkParam = std::tuple<LinkCase, bool>;  // and whether rewritten in place

std::string linkName(const ::testing::TestParamInfo<LinkParam>& param) {
  return std::string(std::get<0>(param.param).name) + (std::get<1>(param.param) ? "_InPlace" : "");
}

class PlantedLink : public SharedDirectoryTest, public ::testing::WithParamInterface<LinkParam> {};

// balanzo.ini becomes a link to a file only root may read, such as another
// user could plant after the program started. As root, or as the root of a
// user namespace of this user's own (child_process.h: asRoot); the report
// is the save's message, then the secret file's content and mode, whether
// balanzo.ini is still the link, and the names in the two directories,
// separated by NUL bytes.
TEST_P(PlantedLink, IsFollowedOnlyAsTheSystemWouldFollowIt) {
  const auto& [c, inPlace] = GetParam();
  const std::string secret = (directory_.path() / "private/secret.ini").string();
  const ChildOutcome outcome = asRoot([&c = c, inPlace = inPlace, &secret] {
    fs::create_directory("private");
    ::chmod("private", 0700);
    writeFile("private/secret.ini", exampleFile);
    ::chmod("private/secret.ini", 0600);
    if (::chown(".", c.directoryOwner, c.directoryOwner) != 0) return errorText("chown");
    ::chmod(".", c.directoryMode);
    const ChildOutcome planted = inChild([&c, &secret] {
      if (c.plantedByNobody) {
        if (const std::string problem = becomeNobody(); !problem.empty()) return problem;
      }
      return ::symlink(secret.c_str(), "balanzo.ini") == 0 ? std::string() : errorText("symlink");
    });
    if (!planted.exitedNormally() || !planted.report.empty()) return "planting failed: " + planted.report;
    struct stat link {};
    if (::lstat("balanzo.ini", &link) != 0 || link.st_uid != (c.plantedByNobody ? nobodyUser : 0u)) {
      return std::string("the link is not the planter's");
    }
    NoNewFileOps noNewFile;
    FileOps& ops = inPlace ? static_cast<FileOps&>(noNewFile) : hostOps();
    const std::string failure = failureOf([&] { saveSettings(metricSheet(), ops); });
    ::chmod(".", 0700);
    if (::chown(".", 0, 0) != 0) return errorText("chown back");
    std::string report = failure + '\0' + contentOf("private/secret.ini") + '\0' +
                         std::to_string(modeOf("private/secret.ini")) + '\0' +
                         (isSymlink("balanzo.ini") ? "link" : "no link") + '\0';
    for (const std::string& name : entries()) report += name + " ";
    report += '\0';
    for (const auto& entry : fs::directory_iterator("private")) report += entry.path().filename().string() + " ";
    return report;
  });
  ASSERT_TRUE(outcome.exitedNormally()) << outcome.report;
  if (isSkip(outcome.report)) GTEST_SKIP() << outcome.report;
  const std::vector<std::string> parts = partsOf(outcome.report);
  ASSERT_EQ(parts.size(), 6u) << outcome.report;
  EXPECT_EQ(parts[0], c.followed ? noFailure : "Path/File access error");
  EXPECT_EQ(parts[1], c.followed ? metricFile : exampleFile);
  EXPECT_EQ(parts[2], std::to_string(0600));
  EXPECT_EQ(parts[3], "link");
  EXPECT_EQ(parts[4], "balanzo.ini private ");
  EXPECT_EQ(parts[5], "secret.ini ");
}

std::vector<LinkParam> linkParams() {
  std::vector<LinkParam> params;
  for (const LinkCase& c : linkCases) {
    params.emplace_back(c, false);
    params.emplace_back(c, true);
  }
  return params;
}

INSTANTIATE_TEST_SUITE_P(SharedDirectories, PlantedLink, ::testing::ValuesIn(linkParams()),
                         linkName);

// Between the checks of a save and the opening of the file, balanzo.ini is
// replaced with a link elsewhere: the file rewritten in place is what was
// checked, never what the name names now.
TEST_F(SharedDirectoryTest, LinkPutInPlaceOfTheCheckedFileIsNotWrittenThrough) {
  class SwappingOps : public PosixFileOps {
   public:
    int inspect(const std::string& path, FileInfo& info) override {
      const int result = PosixFileOps::inspect(path, info);
      if (!swapped_ && path == "balanzo.ini") {
        swapped_ = true;
        fs::remove("balanzo.ini");
        fs::create_symlink("secret.ini", "balanzo.ini");
      }
      return result;
    }
    bool swapped_ = false;
  } ops;
  writeFile("secret.ini", "secret");
  writeFile("balanzo.ini", exampleFile);
  fs::create_hard_link("balanzo.ini", "other.ini");  // rewritten in place
  EXPECT_EQ(failureOf([&] { saveSettings(metricSheet(), ops); }), "Path/File access error");
  EXPECT_TRUE(ops.swapped_);
  EXPECT_EQ(contentOf("secret.ini"), "secret");
  EXPECT_EQ(contentOf("other.ini"), exampleFile);
  EXPECT_EQ(entries(), (std::set<std::string>{"balanzo.ini", "other.ini", "secret.ini"}));
}

// --- A hard link planted in a shared directory ---------------------------------

struct HardLinkCase {
  const char* name;
  mode_t directoryMode;
  bool noNewFile;       // the directory takes no new file: only in place would do
  const char* failure;  // nullptr: saved
  bool writtenThrough;  // the other name's file has the new sheet
};

// Where anybody may put names (sticky and world-writable), a second name of
// the file may be another user's link to a file of their choosing (the
// system's protected_hardlinks rule may be off): the save never writes
// through it, but replaces the name alone, or fails. Elsewhere every name
// keeps the same file.
const HardLinkCase hardLinkCases[] = {
    {"StickyWorldWritableReplacesTheName", 01777, false, nullptr, false},
    {"StickyWorldWritableNoNewFileFails", 01777, true, "Path/File access error", false},
    {"StickyGroupWritableKeepsTheLink", 01770, false, nullptr, true},
    {"WorldWritableNotStickyKeepsTheLink", 0777, true, nullptr, true},
};

void PrintTo(const HardLinkCase& c, std::ostream* os) { *os << c.name; }

class PlantedHardLink : public SharedDirectoryTest,
                        public ::testing::WithParamInterface<HardLinkCase> {};

TEST_P(PlantedHardLink, IsWrittenThroughOnlyOutsideSharedDirectories) {
  const HardLinkCase& c = GetParam();
  fs::create_directory("private");
  writeFile("private/secret.ini", exampleFile);
  fs::create_hard_link("private/secret.ini", "balanzo.ini");
  ASSERT_EQ(::chmod(".", c.directoryMode), 0);
  NoNewFileOps noNewFile;
  FileOps& ops = c.noNewFile ? static_cast<FileOps&>(noNewFile) : hostOps();
  const std::string failure = failureOf([&] { saveSettings(metricSheet(), ops); });
  ::chmod(".", 0700);

  EXPECT_EQ(failure, c.failure == nullptr ? noFailure : c.failure);
  EXPECT_EQ(contentOf("private/secret.ini"), c.writtenThrough ? metricFile : exampleFile);
  EXPECT_EQ(contentOf("balanzo.ini"), c.failure == nullptr ? metricFile : exampleFile);
  EXPECT_EQ(fs::equivalent("balanzo.ini", "private/secret.ini"), c.writtenThrough || c.failure != nullptr);
  EXPECT_EQ(entries(), (std::set<std::string>{"balanzo.ini", "private"}));
}

INSTANTIATE_TEST_SUITE_P(SharedDirectories, PlantedHardLink, ::testing::ValuesIn(hardLinkCases),
                         caseName<HardLinkCase>);

// --- A FIFO where a file was ----------------------------------------------------

// Ends the child (and so fails its test) should anything in it hang.
constexpr unsigned kHangSeconds = 20;

// balanzo.ini was an ordinary file when the program looked, and is a FIFO
// nobody writes to when it is opened.
TEST_F(SharedDirectoryTest, LoadRefusesAFifoWithoutWaitingForIt) {
  ASSERT_EQ(::mkfifo("balanzo.ini", 0666), 0);
  const ChildOutcome outcome = inChild([] {
    ::alarm(kHangSeconds);
    return failureOf([] {
      WeightSheet sheet;
      readSettingsFile(sheet, hostOps());
    });
  });
  ASSERT_TRUE(outcome.exitedNormally()) << "status " << outcome.status << ": " << outcome.report;
  EXPECT_EQ(outcome.report, "Path/File access error");
}

// A leftover's name that another user turns into a FIFO just before the save
// opens it.
class FlippingOps : public PosixFileOps {
 public:
  int openForReading(const std::string& path, FileHandle& file) override {
    flip(path);
    return PosixFileOps::openForReading(path, file);
  }
  int openOwnFile(const std::string& path, FileHandle& file) override {
    flip(path);
    return PosixFileOps::openOwnFile(path, file);
  }
  bool flipped_ = false;

 private:
  void flip(const std::string& path) {
    if (path != leftoverName()) return;
    fs::remove(path);
    flipped_ = ::mkfifo(path.c_str(), 0666) == 0;
  }
};

TEST_F(SharedDirectoryTest, SaveNeverWaitsForAFifoAtALeftoversName) {
  writeFile("balanzo.ini", exampleFile);
  writeFile(leftoverName(), "1,0");
  const ChildOutcome outcome = inChild([] {
    ::alarm(kHangSeconds);
    FlippingOps ops;
    const std::string failure = failureOf([&ops] { saveSettings(metricSheet(), ops); });
    return ops.flipped_ ? failure : "the name was never opened";
  });
  ASSERT_TRUE(outcome.exitedNormally()) << "status " << outcome.status << ": " << outcome.report;
  EXPECT_EQ(outcome.report, noFailure);
  EXPECT_EQ(contentOf("balanzo.ini"), metricFile);
  EXPECT_EQ(entries(), (std::set<std::string>{leftoverName(), "balanzo.ini"}));
}

// --- A lease held by another process -------------------------------------------

// A child process that holds a write lease on `path` (created, owned by the
// user nobody or by root) as long as this object lives, never giving it up,
// and tells at the end whether the system asked it to.
class LeaseHolder {
 public:
  LeaseHolder(const char* path, bool asNobody) {
    int ready[2];
    int release[2];
    if (::pipe(ready) != 0 || ::pipe(release) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      ::close(release[1]);
      static volatile std::sig_atomic_t asked = 0;
      struct sigaction onBreak {};
      onBreak.sa_handler = [](int) { asked = 1; };
      ::sigaction(SIGIO, &onBreak, nullptr);
      std::string answer = asNobody ? becomeNobody() : std::string();
      int fd = -1;
      if (answer.empty()) {
        fd = ::open(path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) answer = errorText("creating the leased file");
      }
      if (answer.empty() && ::fcntl(fd, F_SETLEASE, F_WRLCK) != 0) answer = errorText("F_SETLEASE");
      sendAll(ready[1], answer.empty() ? "y" : answer);
      ::close(ready[1]);
      char byte = 0;
      while (::read(release[0], &byte, 1) < 0 && errno == EINTR) {
      }
      ::_exit(asked != 0 ? 3 : 0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    release_ = release[1];
    if (pid_ > 0) problem_ = receiveAll(ready[0]);
    ::close(ready[0]);
    held_ = problem_ == "y";
  }
  ~LeaseHolder() { askedToLetGo(); }
  LeaseHolder(const LeaseHolder&) = delete;
  LeaseHolder& operator=(const LeaseHolder&) = delete;

  bool held() const { return held_; }
  const std::string& problem() const { return problem_; }
  // Ends the holder: whether the system asked it to give up its lease.
  bool askedToLetGo() {
    if (release_ >= 0) ::close(release_);
    release_ = -1;
    if (pid_ > 0) waitFor(pid_, status_);
    pid_ = -1;
    return WIFEXITED(status_) && WEXITSTATUS(status_) == 3;
  }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  int status_ = 0;
  bool held_ = false;
  std::string problem_;
};

struct LeaseCase {
  const char* name;
  bool heldByNobody;
  bool breakAsked;  // whether the save's opening asks the holder to let go
};

const LeaseCase leaseCases[] = {
    // Another user's file is never opened at all.
    {"AnotherUsersLeftover", true, false},
    // This user's is opened without waiting: busy, so left alone.
    {"OwnLeftover", false, true},
};

void PrintTo(const LeaseCase& c, std::ostream* os) { *os << c.name; }

class LeasedLeftover : public SharedDirectoryTest, public ::testing::WithParamInterface<LeaseCase> {};

// As root, or the root of a user namespace of this user's own
// (child_process.h: asRoot), for another user's lease. The report: whether
// the holder was asked to let go, how the save ended and its message, the
// content of balanzo.ini and the names beside it, separated by NUL bytes.
TEST_P(LeasedLeftover, NeverStallsTheSave) {
  const LeaseCase& c = GetParam();
  const ChildOutcome run = asRoot([&c] {
    writeFile("balanzo.ini", exampleFile);
    ::chmod(".", 01777);
    LeaseHolder holder(leftoverName().c_str(), c.heldByNobody);
    if (!holder.held()) {
      ::chmod(".", 0700);
      return std::string(skipMark) + "no lease to be had: " + holder.problem();
    }
    const ChildOutcome outcome = inChild([] {
      ::alarm(kHangSeconds);  // the system gives a lease holder 45 s to let go
      return failureOfSaving();
    });
    ::chmod(".", 0700);
    std::string report = std::string(holder.askedToLetGo() ? "asked" : "not asked") + '\0' +
                         (outcome.exitedNormally() ? "" : "status " + std::to_string(outcome.status) + ": ") +
                         outcome.report + '\0' + contentOf("balanzo.ini") + '\0';
    for (const std::string& name : entries()) report += name + " ";
    return report;
  });
  ASSERT_TRUE(run.exitedNormally()) << run.report;
  if (isSkip(run.report)) GTEST_SKIP() << run.report;
  const std::vector<std::string> parts = partsOf(run.report);
  ASSERT_EQ(parts.size(), 4u) << run.report;
  EXPECT_EQ(parts[0], c.breakAsked ? "asked" : "not asked");
  EXPECT_EQ(parts[1], noFailure);
  EXPECT_EQ(parts[2], metricFile);
  const std::set<std::string> names = {leftoverName(), "balanzo.ini"};
  std::string expected;
  for (const std::string& name : names) expected += name + " ";
  EXPECT_EQ(parts[3], expected);
}

INSTANTIATE_TEST_SUITE_P(Leases, LeasedLeftover, ::testing::ValuesIn(leaseCases),
                         caseName<LeaseCase>);

// --- Who may read the new file ----------------------------------------------------

// The permissions of the temporary file when it was created and when its
// first byte went out.
class ModeWatchingOps : public PosixFileOps {
 public:
  int createExclusive(const std::string& path, NewFileAccess access, FileHandle& fd) override {
    const int result = PosixFileOps::createExclusive(path, access, fd);
    if (result == 0) atCreation_ = modeOf(fd);
    return result;
  }
  int write(FileHandle fd, const char* data, std::size_t size, std::size_t& written) override {
    if (!atFirstByte_) atFirstByte_ = modeOf(fd);
    return PosixFileOps::write(fd, data, size, written);
  }
  std::optional<mode_t> atCreation_;
  std::optional<mode_t> atFirstByte_;

 private:
  static mode_t modeOf(FileHandle fd) {
    struct stat entry {};
    EXPECT_EQ(::fstat(static_cast<int>(fd), &entry), 0);
    return entry.st_mode & 07777;
  }
};

TEST_F(SharedDirectoryTest, NewFileIsReadableByNobodyElseBeforeItHasTheOldMode) {
  const mode_t previous = ::umask(022);
  for (const mode_t old : {0600u, 0640u, 0604u, 0666u}) {
    SCOPED_TRACE(old);
    writeFile("balanzo.ini", exampleFile);
    ::chmod("balanzo.ini", old);
    ModeWatchingOps ops;
    saveSettings(metricSheet(), ops);
    ASSERT_TRUE(ops.atCreation_ && ops.atFirstByte_);
    EXPECT_EQ(*ops.atCreation_ & 077, 0u);
    EXPECT_EQ(*ops.atFirstByte_, old);
    EXPECT_EQ(modeOf("balanzo.ini"), old);
  }
  // Without an old file, the new one has the usual permissions from the start.
  fs::remove("balanzo.ini");
  ModeWatchingOps fresh;
  saveSettings(metricSheet(), fresh);
  ::umask(previous);
  ASSERT_TRUE(fresh.atCreation_ && fresh.atFirstByte_);
  EXPECT_EQ(*fresh.atCreation_, 0644u);
  EXPECT_EQ(*fresh.atFirstByte_, 0644u);
  EXPECT_EQ(entries(), std::set<std::string>{"balanzo.ini"});
}

// --- Two saves at the same moment -------------------------------------------------

// A fresh English sheet saved over the metric file with `ops`, which let
// another save (of the example sheet) run in its midst: the save succeeds,
// the other ran, and the English sheet, which came last, stands alone.
template <class Ops>
void expectLastSaveStands(Ops& ops) {
  writeFile("balanzo.ini", metricFile);
  WeightSheet english;
  english.units = -1;
  EXPECT_EQ(failureOf([&] { saveSettings(english, ops); }), noFailure);
  EXPECT_TRUE(ops.othersSaved_);
  EXPECT_EQ(contentOf("balanzo.ini"), "-1,0,0,0,0,0,0,0,0,0\r\n0,0,0,0,0,0,0\r\n");
  EXPECT_EQ(entries(), std::set<std::string>{"balanzo.ini"});
}

// A save whose opening of its new file's lock comes late: another save runs
// meanwhile, finds the new file unlocked and removes it as a leftover.
class SlowedOps : public PosixFileOps {
 public:
  int openForReading(const std::string& path, FileHandle& file) override {
    if (!othersSaved_ && path.rfind(".balanzo.ini.", 0) == 0) {
      othersSaved_ = true;
      saveSettings(exampleSheet(), hostOps());
    }
    return PosixFileOps::openForReading(path, file);
  }
  bool othersSaved_ = false;
};

TEST_F(SharedDirectoryTest, SaveRacingAnotherNeverFailsAndLeavesOneSheet) {
  SlowedOps ops;
  expectLastSaveStands(ops);
}

// A save with no descriptor left for a second handle on its new file (the
// lock's), while another save runs as it writes: that one must not take the
// file being written for a leftover.
TEST_F(SharedDirectoryTest, SaveWithoutADescriptorToSpareStillLocksItsNewFile) {
  class ShortOfDescriptorsOps : public PosixFileOps {
   public:
    int openForReading(const std::string& path, FileHandle& file) override {
      if (path.rfind(".balanzo.ini.", 0) == 0) return EMFILE;
      return PosixFileOps::openForReading(path, file);
    }
    int write(FileHandle file, const char* data, std::size_t size, std::size_t& written) override {
      if (!othersSaved_) {
        othersSaved_ = true;
        saveSettings(exampleSheet(), hostOps());
      }
      return PosixFileOps::write(file, data, size, written);
    }
    bool othersSaved_ = false;
  } ops;
  expectLastSaveStands(ops);
}

// A save rewriting the file in place that pauses between writing its text
// and syncing it, while another process's save of a shorter sheet runs.
class PausedInPlaceOps : public NoNewFileOps {
 public:
  int sync(FileHandle fd) override {
    if (other_ < 0) {
      NoNewFileOps inPlace;
      other_ = saveInAnotherProcess(fd, metricSheet(), inPlace);
      // Time for the other save to reach the file; it finds it busy (or, were
      // the saves not to take turns, rewrites it before the cut below).
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return NoNewFileOps::sync(fd);
  }
  pid_t other_ = -1;
};

TEST_F(SharedDirectoryTest, SavesRewritingInPlaceTakeTurns) {
  writeFile("balanzo.ini", exampleFile);
  PausedInPlaceOps ops;
  EXPECT_EQ(failureOf([&] { saveSettings(exampleSheet(), ops); }), noFailure);
  ASSERT_NO_FATAL_FAILURE(expectOtherSaveSucceeded(ops.other_));
  // The other save came second: its sheet, exactly.
  EXPECT_EQ(contentOf("balanzo.ini"), metricFile);
  EXPECT_EQ(entries(), std::set<std::string>{"balanzo.ini"});
}

// Its save rewriting in place stalls between writing and cutting, for longer
// than any other save should be made to wait (a slow sync, a network file
// system, SIGSTOP); another process's save of a longer sheet waits for its
// turn all that time, never writing in between.
class StalledInPlaceOps : public NoNewFileOps {
 public:
  int resize(FileHandle fd, std::uint64_t length) override {
    if (other_ < 0) stallWhileAnotherSaves(fd);
    return NoNewFileOps::resize(fd, length);
  }
  pid_t other_ = -1;
  bool otherWaited_ = false;

 private:
  // The other save, which tells through a pipe when it first waits for its
  // turn (asking whether to end, as it does while it waits).
  class WaitingOps : public NoNewFileOps {
   public:
    explicit WaitingOps(int waiting) : waiting_(waiting) {}
    int stopStatus() override {
      if (waiting_ >= 0) {
        sendAll(waiting_, "w");
        ::close(waiting_);
        waiting_ = -1;
      }
      return 0;
    }

   private:
    int waiting_;
  };

  void stallWhileAnotherSaves(FileHandle fd) {
    const std::string written = contentOf("balanzo.ini");
    int waiting[2];
    if (::pipe(waiting) != 0) return;
    WaitingOps ops(waiting[1]);
    other_ = saveInAnotherProcess(fd, exampleSheet(), ops, waiting[0]);
    ::close(waiting[1]);
    otherWaited_ = receiveAll(waiting[0]) == "w";
    ::close(waiting[0]);
    // Past the few seconds after which a wait might give up, unless the
    // other save writes before.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(5500);
    while (std::chrono::steady_clock::now() < until && contentOf("balanzo.ini") == written) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
};

TEST_F(SharedDirectoryTest, SaveInPlaceWaitsForItsTurnHoweverLongTheOtherStalls) {
  writeFile("balanzo.ini", exampleFile);
  StalledInPlaceOps ops;
  EXPECT_EQ(failureOf([&] { saveSettings(metricSheet(), ops); }), noFailure);
  ASSERT_NO_FATAL_FAILURE(expectOtherSaveSucceeded(ops.other_));
  EXPECT_TRUE(ops.otherWaited_);
  // Not the stalled save's cut over the other's text: the other's sheet whole.
  EXPECT_EQ(contentOf("balanzo.ini"), exampleFile);
  EXPECT_EQ(entries(), std::set<std::string>{"balanzo.ini"});
}

// A request to end the program (a terminating signal) ends that wait, and
// nothing is written.
TEST_F(SharedDirectoryTest, RequestToEndStopsTheWaitForTheTurn) {
  class EndingOps : public NoNewFileOps {
   public:
    int stopStatus() override { return ++asked_ > 20 ? 143 : 0; }
    int asked_ = 0;
  };
  writeFile("balanzo.ini", exampleFile);
  const ChildOutcome outcome = inChild([] {
    ::alarm(kHangSeconds);
    // Another save's turn, held for as long as this process lives.
    const int fd = ::open("balanzo.ini", O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::flock(fd, LOCK_EX) != 0) return errorText("locking");
    EndingOps ops;
    try {
      saveSettings(metricSheet(), ops);
    } catch (const ProgramExit& exit) {
      return "ended with " + std::to_string(exit.status);
    }
    return std::string("saved");
  });
  ASSERT_TRUE(outcome.exitedNormally()) << "status " << outcome.status << ": " << outcome.report;
  EXPECT_EQ(outcome.report, "ended with 143");
  EXPECT_EQ(contentOf("balanzo.ini"), exampleFile);
  EXPECT_EQ(entries(), std::set<std::string>{"balanzo.ini"});
}

// --- Access lists and extended attributes ----------------------------------------

// An access list as the system stores it (system.posix_acl_access): version
// 2, then entries of a tag, permissions and an id, little-endian.
std::string accessList(std::uint32_t user) {
  struct Entry {
    std::uint16_t tag, permissions;
    std::uint32_t id;
  };
  constexpr std::uint32_t none = 0xffffffff;
  const Entry list[] = {{0x01, 6, none},  // the owner: rw
                        {0x02, 6, user},  // the named user: rw
                        {0x04, 4, none},  // the owning group: r
                        {0x10, 6, none},  // the mask: rw
                        {0x20, 4, none}};  // others: r
  std::string bytes;
  auto put = [&bytes](std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xff);
  };
  put(2, 4);
  for (const Entry& entry : list) {
    put(entry.tag, 2);
    put(entry.permissions, 2);
    put(entry.id, 4);
  }
  return bytes;
}

std::optional<std::string> attributeOf(const char* path, const char* name) {
  std::array<char, 256> value{};
  const ssize_t size = ::getxattr(path, name, value.data(), value.size());
  if (size < 0) return std::nullopt;
  return std::string(value.data(), static_cast<std::size_t>(size));
}

struct AttributeCase {
  const char* name;
  const char* attribute;
  std::string value;
};

class ExtendedAttribute : public SharedDirectoryTest,
                          public ::testing::WithParamInterface<AttributeCase> {};

TEST_P(ExtendedAttribute, IsKeptWithTheOwnerAndMode) {
  const AttributeCase& c = GetParam();
  writeFile("balanzo.ini", exampleFile);
  if (::setxattr("balanzo.ini", c.attribute, c.value.data(), c.value.size(), 0) != 0) {
    GTEST_SKIP() << errorText("this file system takes no such attribute");
  }
  struct stat before {};
  ASSERT_EQ(::stat("balanzo.ini", &before), 0);
  saveSettings(metricSheet(), hostOps());
  struct stat after {};
  ASSERT_EQ(::stat("balanzo.ini", &after), 0);
  EXPECT_EQ(contentOf("balanzo.ini"), metricFile);
  EXPECT_EQ(attributeOf("balanzo.ini", c.attribute), c.value);
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);
  EXPECT_EQ(entries(), std::set<std::string>{"balanzo.ini"});
}

INSTANTIATE_TEST_SUITE_P(
    Attributes, ExtendedAttribute,
    ::testing::Values(AttributeCase{"AccessList", "system.posix_acl_access", accessList(1234)},
                      AttributeCase{"UserAttribute", "user.balanzo.note", "kept"}),
    caseName<AttributeCase>);

// --- A request to end while a load waits or reads ---------------------------------

volatile std::sig_atomic_t gTerminateSignal = 0;

extern "C" void noteTerminate(int signo) { gTerminateSignal = signo; }

// What became of a load in a child that was sent SIGTERM while it ran.
struct LoadEnd {
  bool endedInTime = false;
  int status = 0;
  std::string report;
};

// Loads balanzo.ini in a child with the program's way of taking SIGTERM (a
// handler that notes it, calls not restarted) and host operations that ask
// the noted signal; sends it SIGTERM once the load has begun. A child still
// running kHangSeconds later is killed.
LoadEnd loadSentSigterm() {
  LoadEnd end;
  int ready[2];
  int report[2];
  if (::pipe(ready) != 0 || ::pipe(report) != 0) {
    end.report = errorText("pipe");
    return end;
  }
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(ready[0]);
    ::close(report[0]);
    struct sigaction action {};
    action.sa_handler = noteTerminate;
    ::sigaction(SIGTERM, &action, nullptr);
    PosixFileOps ops([] { return gTerminateSignal != 0 ? 128 + gTerminateSignal : 0; });
    sendAll(ready[1], "r");
    ::close(ready[1]);
    std::string outcome;
    try {
      WeightSheet sheet;
      readSettingsFile(sheet, ops);
      outcome = "loaded";
    } catch (const ProgramExit& exit) {
      outcome = "ended with " + std::to_string(exit.status);
    } catch (const FatalError& error) {
      outcome = error.what();
    }
    sendAll(report[1], outcome);
    ::_exit(0);
  }
  ::close(ready[1]);
  ::close(report[1]);
  char began = 0;
  while (::read(ready[0], &began, 1) < 0 && errno == EINTR) {
  }
  ::close(ready[0]);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  ::kill(pid, SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kHangSeconds);
  while (::waitpid(pid, &end.status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      waitFor(pid, end.status);
      ::close(report[0]);
      return end;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  end.endedInTime = true;
  end.report = receiveAll(report[0]);
  ::close(report[0]);
  return end;
}

// A sparse file of 8 GiB of NUL bytes takes many seconds to read through.
TEST_F(SharedDirectoryTest, SigtermEndsTheLoadOfAHugeFile) {
  const int fd = ::open("balanzo.ini", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  const bool sized = ::ftruncate(fd, off_t{8} << 30) == 0;
  ::close(fd);
  if (!sized) GTEST_SKIP() << errorText("no sparse file of 8 GiB here");
  const LoadEnd end = loadSentSigterm();
  ASSERT_TRUE(end.endedInTime) << "the load went on after SIGTERM";
  EXPECT_TRUE(WIFEXITED(end.status) && WEXITSTATUS(end.status) == 0) << end.status;
  EXPECT_EQ(end.report, "ended with 143");
}

// Another user's lease on balanzo.ini makes the opening wait until the
// system breaks it (45 s unless set otherwise).
TEST_F(SharedDirectoryTest, SigtermEndsALoadWaitingForAnotherUsersLease) {
  // The report: whether the holder was asked to let go, whether the load
  // ended in time, and what it said, separated by NUL bytes.
  const ChildOutcome run = asRoot([] {
    ::chmod(".", 01777);
    LeaseHolder holder("balanzo.ini", true);
    ::chmod(".", 0700);
    if (!holder.held()) return std::string(skipMark) + "no lease to be had: " + holder.problem();
    const LoadEnd end = loadSentSigterm();
    return std::string(holder.askedToLetGo() ? "asked" : "not asked") + '\0' +
           (end.endedInTime ? "in time" : "went on after SIGTERM") + '\0' + end.report;
  });
  ASSERT_TRUE(run.exitedNormally()) << run.report;
  if (isSkip(run.report)) GTEST_SKIP() << run.report;
  EXPECT_EQ(partsOf(run.report), (std::vector<std::string>{"asked", "in time", "ended with 143"}));
}

}  // namespace
}  // namespace balanzo
