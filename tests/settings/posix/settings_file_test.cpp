#include "settings/settings_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "settings/posix/posix_file_ops.h"
#include "settings/settings_file.h"
#include "settings/settings_text.h"
#include "settings/temporary_file.h"
#include "settings/whole_file_save.h"
#include "support/settings_fixtures.h"

namespace balanzo {
namespace {

namespace fs = std::filesystem;

using namespace balanzo::testing;  // the shared settings fixtures

// Every test runs in a fresh directory of its own.
class SettingsFileTest : public ::testing::Test {
 protected:
  // The tests use bare relative names such as balanzo.ini, so they depend on this directory being
  // the current one while a test body runs.
  TempDirectory directory_;
};

// The name is tried as nothing, a directory, a link to a file, a dangling link and a read-only
// file. Links are judged by their target, so only the link with an existing target counts. Each
// stage removes its entry, since the next one creates the same name again.
TEST_F(SettingsFileTest, OnlyAnOrdinaryFileCounts) {
  EXPECT_FALSE(settingsFileExists(testing::hostOps()));
  fs::create_directory("balanzo.ini");
  EXPECT_FALSE(settingsFileExists(testing::hostOps()));
  fs::remove("balanzo.ini");

  writeFile("elsewhere.ini", exampleFile);
  fs::create_symlink("elsewhere.ini", "balanzo.ini");
  EXPECT_TRUE(settingsFileExists(testing::hostOps()));
  fs::remove("balanzo.ini");

  fs::create_symlink("missing.ini", "balanzo.ini");
  EXPECT_FALSE(settingsFileExists(testing::hostOps()));
  fs::remove("balanzo.ini");

  writeFile("balanzo.ini", exampleFile);
  fs::permissions("balanzo.ini", fs::perms::owner_read | fs::perms::group_read);
  EXPECT_TRUE(settingsFileExists(testing::hostOps()));
}

TEST_F(SettingsFileTest, LoadingReadsTheFileAndNeverChangesIt) {
  writeFile("balanzo.ini", exampleFile);
  ::chmod("balanzo.ini", 0444);  // a read-only file loads normally
  // The whole status is taken before loading, so that a rewrite, a rename or a mode change during
  // the load shows up in the comparison below.
  struct stat before {};
  ASSERT_EQ(::stat("balanzo.ini", &before), 0);

  WeightSheet sheet;
  readSettingsFile(sheet, testing::hostOps());
  EXPECT_EQ(sheet.units, -1);
  // Exact comparison is sound here because 130.5 and 49 have exact binary representations as
  // floats.
  EXPECT_EQ(sheet.rightRear, 130.5f);
  EXPECT_EQ(sheet.crossPercent, 49.0f);

  struct stat after {};
  ASSERT_EQ(::stat("balanzo.ini", &after), 0);
  EXPECT_EQ(contentOf("balanzo.ini"), exampleFile);
  // A file replaced by an identical copy would pass the content check but have another inode
  // number. The access time is left out of the comparison because plain reading may update it.
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_EQ(after.st_ctim.tv_nsec, before.st_ctim.tv_nsec);
  EXPECT_EQ(entries(), std::set<std::string>{"balanzo.ini"});
}

TEST_F(SettingsFileTest, LoadingStopsAtCtrlZAndAtShortData) {
  // Byte 0x1a is Ctrl-Z, the old end-of-text mark. The 10000 bytes after it are no valid numbers,
  // and loading must still succeed with the last value before the mark intact.
  writeFile("balanzo.ini", exampleFile + "\x1a" + std::string(10000, 'x'));
  WeightSheet sheet;
  readSettingsFile(sheet, testing::hostOps());
  EXPECT_EQ(sheet.crossPercent, 49.0f);

  writeFile("balanzo.ini", "");
  // An empty file exists and opens, so the failure comes from running out of values and has a
  // different text from that of a missing file.
  EXPECT_EQ(failureOf([] {
              WeightSheet empty;
              readSettingsFile(empty, testing::hostOps());
            }),
            "Input past end of file");
}

TEST_F(SettingsFileTest, FileRemovedBeforeLoadingIsNotFound) {
  EXPECT_EQ(failureOf([] {
              WeightSheet sheet;
              readSettingsFile(sheet, testing::hostOps());
            }),
            "File not found");
}

// The host's reading operations, with one of them made to fail after
// `chunksBeforeFailure` good reads.
class FaultyReadOps : public PosixFileOps {
 public:
  // With atOpening set, the open call returns the error and the chunk count plays no part.
  // Otherwise opening succeeds and the error comes from read.
  FaultyReadOps(bool atOpening, int error, int chunksBeforeFailure = 0)
      : atOpening_(atOpening), error_(error), chunks_(chunksBeforeFailure) {}

  int openForReading(const std::string& path, FileHandle& file) override {
    return atOpening_ ? error_ : PosixFileOps::openForReading(path, file);
  }
  int read(FileHandle file, char* data, std::size_t size, std::size_t& count) override {
    // The count is cleared first so that a failing call reports no bytes.
    count = 0;
    // The counter is tested before it is decremented: 0 fails the first read, while 3 lets three
    // reads through and fails the fourth. It keeps falling afterwards, so later reads fail as
    // well.
    if (chunks_-- <= 0) return error_;
    // Reads are capped at 8 bytes so that a short file needs several of them. With 3 good chunks,
    // at most 24 bytes arrive before the error, which places it in the middle of the file.
    return PosixFileOps::read(file, data, std::min<std::size_t>(size, 8), count);
  }

 private:
  bool atOpening_;
  int error_;
  int chunks_;
};

struct LoadFaultCase {
  const char* name;
  bool atOpening;
  int error;
  // Counts successful read calls, not bytes, and matters only when atOpening is false.
  int chunksBeforeFailure;
  const char* message;
};

// The expected text depends on the errno value: EAGAIN, a lock held elsewhere, gives "Permission
// denied", whereas EACCES gives "Path/File access error".
const LoadFaultCase loadFaultCases[] = {
    {"NoFreeDescriptor", true, EMFILE, 0, "Too many files"},
    {"SystemTableFull", true, ENFILE, 0, "Too many files"},
    {"LockedAtOpening", true, EAGAIN, 0, "Permission denied"},
    {"RefusedAtOpening", true, EACCES, 0, "Path/File access error"},
    {"IoErrorAtFirstRead", false, EIO, 0, "Path/File access error"},
    {"IoErrorMidFile", false, EIO, 3, "Path/File access error"},
    {"LockedWhileReading", false, EAGAIN, 2, "Permission denied"},
};

// Joins the fresh directory of the fixture with a table row as parameter, so each row runs as a
// test of its own in an empty directory.
class LoadFault : public SettingsFileTest, public ::testing::WithParamInterface<LoadFaultCase> {};

TEST_P(LoadFault, StopsWithTheMessageOfTheStepAndLeavesTheFile) {
  const LoadFaultCase& c = GetParam();
  writeFile("balanzo.ini", exampleFile);
  FaultyReadOps ops(c.atOpening, c.error, c.chunksBeforeFailure);
  EXPECT_EQ(failureOf([&] {
              WeightSheet sheet;
              readSettingsFile(sheet, ops);
            }),
            c.message);
  // A failed load must leave the file as it was, even when part of it had already been read.
  EXPECT_EQ(contentOf("balanzo.ini"), exampleFile);
}

INSTANTIATE_TEST_SUITE_P(Faults, LoadFault, ::testing::ValuesIn(loadFaultCases),
                         caseName<LoadFaultCase>);

TEST_F(SettingsFileTest, InterruptedReadsAreTakenUpAgain) {
  writeFile("balanzo.ini", exampleFile);
  // Each odd call, the first included, reports EINTR with no bytes, and each even call delivers at
  // most 5. A loader that took EINTR for an error or for the end of the file would not get the
  // full sheet.
  class Interrupted : public PosixFileOps {
   public:
    int read(FileHandle file, char* data, std::size_t size, std::size_t& count) override {
      count = 0;
      if (++calls_ % 2 == 1) return EINTR;
      return PosixFileOps::read(file, data, std::min<std::size_t>(size, 5), count);
    }
    int calls_ = 0;
  } interrupted;
  WeightSheet sheet;
  readSettingsFile(sheet, interrupted);
  EXPECT_EQ(sheet, exampleSheet());
  // Guards the test itself: more than 20 calls means at least ten good reads of up to 5 bytes, so
  // the file really was read piecemeal with interruptions between.
  EXPECT_GT(interrupted.calls_, 20);
}

TEST_F(SettingsFileTest, SaveWritesExactlyTheTwoLines) {
  saveSettings(metricSheet(), testing::hostOps());
  EXPECT_EQ(contentOf("balanzo.ini"), metricFile);
  // The size includes the carriage return and line feed that end both lines.
  EXPECT_EQ(fs::file_size("balanzo.ini"), 36u);

  // Only units is set, so the other values show their initial zeros. The first line is 20
  // characters and the second 13, and two line ends of 2 bytes bring the total to 37.
  WeightSheet english;
  english.units = -1;
  saveSettings(english, testing::hostOps());
  EXPECT_EQ(contentOf("balanzo.ini"), "-1,0,0,0,0,0,0,0,0,0\r\n0,0,0,0,0,0,0\r\n");
  EXPECT_EQ(fs::file_size("balanzo.ini"), 37u);
  EXPECT_EQ(entries(), std::set<std::string>{"balanzo.ini"});
}

// The new sheet is on disk before it takes the file's name, and the rename
// itself is made durable: the file is synced, renamed, then its folder
// synced, so a power cut leaves the old sheet or the new one.
TEST_F(SettingsFileTest, SaveSyncsTheFileThenRenamesThenSyncsTheFolder) {
  TempDirectory::write("balanzo.ini", exampleFile);
  // Each override notes its step before forwarding it, so the vector holds the order of the calls
  // while the save still takes full effect on disk.
  class Recording : public PosixFileOps {
   public:
    int sync(FileHandle file) override {
      steps.emplace_back("sync");
      return PosixFileOps::sync(file);
    }
    int rename(const std::string& from, const std::string& to) override {
      steps.push_back("rename to " + to);
      return PosixFileOps::rename(from, to);
    }
    int syncDirectory(const std::string& directory) override {
      steps.push_back("sync folder " + directory);
      return PosixFileOps::syncDirectory(directory);
    }
    std::vector<std::string> steps;
  } ops;
  saveSettings(metricSheet(), ops);
  // The folder is "." because balanzo.ini has no directory part. Comparing the whole vector also
  // rules out extra syncs or renames, not just a wrong order.
  EXPECT_EQ(ops.steps, (std::vector<std::string>{"sync", "rename to balanzo.ini", "sync folder ."}));
  EXPECT_EQ(contentOf("balanzo.ini"), metricFile);
}

TEST_F(SettingsFileTest, SaveOverALongerFileLeavesNoTrace) {
  // The old content is far longer than the new text and ends in Ctrl-Z, so any tail left behind
  // would show in the comparison.
  writeFile("balanzo.ini", exampleFile + std::string(5000, '9') + "\x1a");
  saveSettings(metricSheet(), testing::hostOps());
  EXPECT_EQ(contentOf("balanzo.ini"), metricFile);
}

TEST_F(SettingsFileTest, SavedSheetLoadsBack) {
  WeightSheet sheet;
  ASSERT_TRUE(readSettingsText(exampleFile, sheet).ok());
  saveSettings(sheet, testing::hostOps());
  EXPECT_EQ(contentOf("balanzo.ini"), exampleFile);
  WeightSheet back;
  readSettingsFile(back, testing::hostOps());
  EXPECT_EQ(back, sheet);
}

TEST_F(SettingsFileTest, ReadOnlyFileIsNotReplaced) {
  writeFile("balanzo.ini", exampleFile);
  ::chmod("balanzo.ini", 0444);
  // Renaming over a file needs write permission on the directory only, so the file's own read-only
  // mode would not stop it. The save therefore has to ask whether the old file is writable before
  // replacing it.
  EXPECT_EQ(failureOf([] { saveSettings(metricSheet(), testing::hostOps()); }), "Path/File access error");
  EXPECT_EQ(contentOf("balanzo.ini"), exampleFile);
  EXPECT_EQ(modeOf("balanzo.ini"), 0444u);
  EXPECT_EQ(entries(), std::set<std::string>{"balanzo.ini"});
}

TEST_F(SettingsFileTest, DirectoryOfThatNameIsNotReplaced) {
  fs::create_directory("balanzo.ini");
  // The entry inside shows that the directory was neither emptied nor replaced.
  writeFile("balanzo.ini/keep", "x");
  EXPECT_FALSE(settingsFileExists(testing::hostOps()));
  EXPECT_EQ(failureOf([] { saveSettings(metricSheet(), testing::hostOps()); }), "Path/File access error");
  EXPECT_TRUE(fs::is_directory("balanzo.ini"));
  EXPECT_EQ(contentOf("balanzo.ini/keep"), "x");
  EXPECT_EQ(entries(), std::set<std::string>{"balanzo.ini"});
}

TEST_F(SettingsFileTest, ExistingFileKeepsItsPermissions) {
  // Mode 0604 is one that a new file would not get under a usual umask: 022 turns 0666 into 0644.
  // A replacement that forgot to copy the old mode would be noticed.
  writeFile("balanzo.ini", exampleFile);
  ::chmod("balanzo.ini", 0604);
  saveSettings(metricSheet(), testing::hostOps());
  EXPECT_EQ(contentOf("balanzo.ini"), metricFile);
  EXPECT_EQ(modeOf("balanzo.ini"), 0604u);
}

TEST_F(SettingsFileTest, NewFileGetsTheUsualPermissions) {
  // The umask belongs to the whole process, so the old value is kept and put back at the end. New
  // files ask for 0666, and 0666 without the bits of 027 is 0640.
  const mode_t previous = ::umask(027);
  saveSettings(metricSheet(), testing::hostOps());
  EXPECT_EQ(modeOf("balanzo.ini"), 0640u);
  // The file must go first, because a save over an existing file keeps that file's mode and would
  // not show the effect of the new umask.
  fs::remove("balanzo.ini");
  ::umask(0);
  saveSettings(metricSheet(), testing::hostOps());
  EXPECT_EQ(modeOf("balanzo.ini"), 0666u);
  ::umask(previous);
}

TEST_F(SettingsFileTest, SymbolicLinkIsFollowedAndStays) {
  fs::create_directory("real");
  writeFile("real/target.ini", exampleFile);
  fs::create_symlink("real/target.ini", "balanzo.ini");
  saveSettings(metricSheet(), testing::hostOps());
  // A rename onto the link's own name would turn it into an ordinary file and leave the target
  // with the old text. The save has to resolve the link and work on the target.
  EXPECT_TRUE(fs::is_symlink("balanzo.ini"));
  EXPECT_EQ(contentOf("real/target.ini"), metricFile);
  EXPECT_EQ(entries(), (std::set<std::string>{"balanzo.ini", "real"}));
  EXPECT_EQ(fs::directory_iterator("real")->path().filename(), "target.ini");
}

TEST_F(SettingsFileTest, HardLinkedFileIsRewrittenForEveryName) {
  writeFile("other.ini", exampleFile);
  fs::create_hard_link("other.ini", "balanzo.ini");
  saveSettings(metricSheet(), testing::hostOps());
  EXPECT_EQ(contentOf("other.ini"), metricFile);
  // A rename would give balanzo.ini a new inode and leave other.ini with the old content. Both
  // names must still refer to one file, which calls for a rewrite in place.
  EXPECT_TRUE(fs::equivalent("other.ini", "balanzo.ini"));
  EXPECT_EQ(entries(), (std::set<std::string>{"balanzo.ini", "other.ini"}));
}

// Any other file beside balanzo.ini is saved the same way, with any bytes:
// its own leftovers are cleaned, balanzo.ini's are not touched, and an old
// file keeps its permissions; each way of saving writes exactly the bytes.
TEST_F(SettingsFileTest, AnyFileNameAndBytesSaveAsTheSettingsFileDoes) {
  const std::string bytes = std::string("name;corner\n\0\x1a\xff", 15) + std::string(9000, 'x');
  writeFile("balanzo.ini", exampleFile);
  const std::string settingsLeftover = temporaryName("balanzo.ini", "stale001");
  writeFile(settingsLeftover, "1,0");
  writeFile(temporaryName("balanzo-setups.csv", "stale001"), "half");
  EXPECT_TRUE(saveWholeFile(testing::hostOps(), "balanzo-setups.csv", bytes).ok());
  EXPECT_EQ(contentOf("balanzo-setups.csv"), bytes);
  EXPECT_EQ(contentOf("balanzo.ini"), exampleFile);
  EXPECT_EQ(entries(), (std::set<std::string>{settingsLeftover, "balanzo-setups.csv", "balanzo.ini"}));

  ::chmod("balanzo-setups.csv", 0640);
  EXPECT_TRUE(saveWholeFile(testing::hostOps(), "./balanzo-setups.csv", "short").ok());
  EXPECT_EQ(contentOf("balanzo-setups.csv"), "short");
  EXPECT_EQ(modeOf("balanzo-setups.csv"), 0640u);

  fs::create_hard_link("balanzo-setups.csv", "linked.csv");  // rewritten in place
  EXPECT_TRUE(saveWholeFile(testing::hostOps(), "balanzo-setups.csv", bytes).ok());
  EXPECT_EQ(contentOf("linked.csv"), bytes);
  EXPECT_TRUE(saveWholeFile(testing::hostOps(), "balanzo-setups.csv", "").ok());
  EXPECT_EQ(contentOf("linked.csv"), "");
}

// The host's operations, with one of them made to fail.
enum class Step { access, create, write, setMode, sync, close, rename, openOld, readOld, resize };

// Fails at one chosen step and forwards the others. Write, resize, sync and close fail once only,
// because restoring the old content may need them again; the remaining steps fail on every call.
class FaultyOps : public PosixFileOps {
 public:
  // `inPlace`: the directory takes no new file, so the old one is rewritten.
  FaultyOps(Step step, int error, std::size_t bytesBeforeFailure = 0, bool inPlace = false)
      : step_(step), error_(error), budget_(bytesBeforeFailure), inPlace_(inPlace) {}

  int checkWritable(const std::string& path) override {
    return step_ == Step::access ? error_ : PosixFileOps::checkWritable(path);
  }
  // A fault chosen for creation takes precedence over inPlace_. Otherwise inPlace_ answers EACCES,
  // which sends the save to the rewrite, where the fault of step_ can then strike.
  int createExclusive(const std::string& path, NewFileAccess access, FileHandle& fd) override {
    if (step_ == Step::create) return error_;
    if (inPlace_) return EACCES;
    return PosixFileOps::createExclusive(path, access, fd);
  }
  int openForUpdate(const std::string& path, FileHandle& fd) override {
    return step_ == Step::openOld ? error_ : PosixFileOps::openForUpdate(path, fd);
  }
  int read(FileHandle fd, char* data, std::size_t size, std::size_t& count) override {
    count = 0;
    return step_ == Step::readOld ? error_ : PosixFileOps::read(fd, data, size, count);
  }
  int resize(FileHandle fd, std::uint64_t length) override {
    // Only the cut to the new length fails; writing the old content back may
    // lengthen the file again.
    if (step_ == Step::resize && !failed_) {
      failed_ = true;
      return error_;
    }
    return PosixFileOps::resize(fd, length);
  }
  int write(FileHandle fd, const char* data, std::size_t size, std::size_t& written) override {
    if (step_ != Step::write) return PosixFileOps::write(fd, data, size, written);
    written = 0;
    // After the failure the old content may be written back.
    if (failed_) return PosixFileOps::write(fd, data, size, written);
    // Lets exactly budget_ bytes through before the error. With 10 and a text of 36 bytes, the
    // first call is shortened to 10 and reports that partial count, and the next call for the rest
    // fails.
    if (budget_ == 0) {
      failed_ = true;
      return error_;
    }
    const int result = PosixFileOps::write(fd, data, std::min(size, budget_), written);
    // Subtracts what the host really wrote, which may be less than was asked for.
    budget_ -= written;
    return result;
  }
  int setPermissions(FileHandle fd, const FileAccess& access) override {
    return step_ == Step::setMode ? error_ : PosixFileOps::setPermissions(fd, access);
  }
  int sync(FileHandle fd) override {
    // Only the first sync fails, so that restored content can still be synced.
    if (step_ == Step::sync && !failed_) {
      failed_ = true;
      return error_;
    }
    return PosixFileOps::sync(fd);
  }
  int close(FileHandle fd) override {
    // The descriptor is really closed before the error is reported, so the simulated failure leaks
    // none. The error is given for the first close only.
    const int result = PosixFileOps::close(fd);
    if (step_ != Step::close || failed_) return result;
    failed_ = true;
    return error_;
  }
  int rename(const std::string& from, const std::string& to) override {
    return step_ == Step::rename ? error_ : PosixFileOps::rename(from, to);
  }

 private:
  Step step_;
  int error_;
  // Bytes still to be accepted before the failure; used only when step_ is write.
  std::size_t budget_;
  bool inPlace_;
  // Set once a one-time fault has been delivered, after which that step works normally.
  bool failed_ = false;
};

struct FaultCase {
  const char* name;
  Step step;
  int error;
  // Read only for Step::write; the other steps fail without regard to it.
  std::size_t bytesBeforeFailure;
  const char* message;
};

// Google Test finds this overload through the argument's type and prints the case name instead of
// the raw bytes of the struct.
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

const std::vector<FaultCase> faultCases{
    {"FileNotWritableForUser", Step::access, EACCES, 0, "Path/File access error"},
    {"FileOnReadOnlyFileSystem", Step::access, EROFS, 0, "Path/File access error"},
    {"DiskFullAtFirstByte", Step::write, ENOSPC, 0, "Disk full"},
    {"DiskFullMidWrite", Step::write, ENOSPC, 10, "Disk full"},
    {"QuotaAtLastByte", Step::write, EDQUOT, 35, "Disk full"},
    {"WriteIoError", Step::write, EIO, 20, "Path/File access error"},
    {"WriteLocked", Step::write, EAGAIN, 5, "Permission denied"},
    {"NoFreeDescriptor", Step::create, EMFILE, 0, "Too many files"},
    {"SystemTableFull", Step::create, ENFILE, 0, "Too many files"},
    {"ReadOnlyFileSystem", Step::create, EROFS, 0, "Path/File access error"},
    {"ModeRefused", Step::setMode, EPERM, 0, "Path/File access error"},
    {"DiskFullAtSync", Step::sync, ENOSPC, 0, "Disk full"},
    {"SyncIoError", Step::sync, EIO, 0, "Path/File access error"},
    {"DiskFullAtClose", Step::close, EDQUOT, 0, "Disk full"},
    {"RenameOnReadOnlyFileSystem", Step::rename, EROFS, 0, "Path/File access error"},
};

// Rewriting the old file where it stands: each step that can fail there.
// (Once the new text is synced the save is done: a failing close leaves it
// saved, as save_every_step_test shows.)
const std::vector<FaultCase> inPlaceFaultCases{
    {"NoFreeDescriptor", Step::openOld, EMFILE, 0, "Too many files"},
    {"OpenShared", Step::openOld, EBUSY, 0, "Permission denied"},
    {"ReadIoError", Step::readOld, EIO, 0, "Path/File access error"},
    {"DiskFullAtFirstByte", Step::write, ENOSPC, 0, "Disk full"},
    {"DiskFullMidWrite", Step::write, ENOSPC, 10, "Disk full"},
    {"QuotaAtLastByte", Step::write, EDQUOT, 35, "Disk full"},
    {"SizeLimitMidWrite", Step::write, EFBIG, 20, "Disk full"},
    {"WriteIoError", Step::write, EIO, 20, "Path/File access error"},
    {"WriteLocked", Step::write, EAGAIN, 5, "Permission denied"},
    {"CutIoError", Step::resize, EIO, 0, "Path/File access error"},
    {"DiskFullAtSync", Step::sync, ENOSPC, 0, "Disk full"},
    {"SyncIoError", Step::sync, EIO, 0, "Path/File access error"},
};

// Only an existing file is checked for writing and given its old mode; a
// directory that takes no new file, or a file system without a free inode,
// stops only the save of a new one.
std::vector<FaultCase> newFileFaultCases() {
  std::vector<FaultCase> cases;
  for (const FaultCase& c : faultCases) {
    if (c.step != Step::access && c.step != Step::setMode) cases.push_back(c);
  }
  cases.push_back({"DirectoryNotWritable", Step::create, EACCES, 0, "Path/File access error"});
  cases.push_back({"NoRoomForNewFile", Step::create, ENOSPC, 0, "Too many files"});
  cases.push_back({"NoInodeWithinQuota", Step::create, EDQUOT, 0, "Too many files"});
  cases.push_back({"RenameBusy", Step::rename, EBUSY, 0, "Permission denied"});
  return cases;
}

// A fault over an old file, on either way of saving.
struct OldFileFault {
  // Owns its text, since the names with a prefix are built at run time and no literal exists for
  // them to point to.
  std::string name;
  FaultCase fault;
  bool inPlace;  // the directory takes no new file, so the old one is rewritten
};

void PrintTo(const OldFileFault& c, std::ostream* os) { *os << c.name; }

std::vector<OldFileFault> oldFileFaults() {
  std::vector<OldFileFault> cases;
  for (const FaultCase& c : faultCases) cases.push_back({c.name, c, false});
  for (const FaultCase& c : inPlaceFaultCases) {
    // Both tables contain names such as DiskFullMidWrite. The prefix keeps them apart, as Google
    // Test requires unique names within an instantiated suite.
    cases.push_back({std::string("InPlace") + c.name, c, true});
  }
  return cases;
}

class SaveFault : public SettingsFileTest, public ::testing::WithParamInterface<OldFileFault> {};

// The old file, longer than the new text, stays or comes back byte for byte.
TEST_P(SaveFault, LeavesTheOldFileAndNoTemporaryFile) {
  const auto& [name, c, inPlace] = GetParam();
  // The mode set next, 0640, has to survive the failure together with the content, whether the old
  // file was never touched or was overwritten and restored.
  writeFile("balanzo.ini", exampleFile);
  ::chmod("balanzo.ini", 0640);
  FaultyOps ops(c.step, c.error, c.bytesBeforeFailure, inPlace);
  EXPECT_EQ(failureOf([&] { saveSettings(metricSheet(), ops); }), c.message);
  EXPECT_EQ(contentOf("balanzo.ini"), exampleFile);
  EXPECT_EQ(modeOf("balanzo.ini"), 0640u);
  EXPECT_EQ(entries(), std::set<std::string>{"balanzo.ini"});
}

INSTANTIATE_TEST_SUITE_P(Faults, SaveFault, ::testing::ValuesIn(oldFileFaults()),
                         caseName<OldFileFault>);

class NewFileSaveFault : public SettingsFileTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(NewFileSaveFault, LeavesNoFileBehind) {
  const FaultCase& c = GetParam();
  // inPlace stays false: without an old file there is nothing to rewrite, so a refused creation
  // ends the save.
  FaultyOps ops(c.step, c.error, c.bytesBeforeFailure);
  EXPECT_EQ(failureOf([&] { saveSettings(metricSheet(), ops); }), c.message);
  // Nothing existed before, so neither a partial balanzo.ini nor a temporary file may remain.
  EXPECT_TRUE(entries().empty());
}

INSTANTIATE_TEST_SUITE_P(Faults, NewFileSaveFault, ::testing::ValuesIn(newFileFaultCases()),
                         caseName<FaultCase>);

// A directory that takes no new file, a file system without a free inode
// (or an inode quota used up), a directory that refuses the rename (sticky,
// another owner's), or a file that no rename can replace (a file mounted on
// the name: EBUSY, or EXDEV), while the file itself may be written.
TEST_F(SettingsFileTest, RefusedNewFileOrRenameGetsTheFileRewrittenInPlace) {
  writeFile("balanzo.ini", exampleFile);
  ::chmod("balanzo.ini", 0640);
  for (const auto& [step, refusal] :
       {std::pair{Step::create, EACCES}, std::pair{Step::create, EPERM},
        std::pair{Step::create, ENOSPC}, std::pair{Step::create, EDQUOT},
        std::pair{Step::rename, EACCES}, std::pair{Step::rename, EPERM},
        std::pair{Step::rename, EBUSY}, std::pair{Step::rename, EXDEV}}) {
    SCOPED_TRACE(std::strerror(refusal));
    FaultyOps ops(step, refusal);
    EXPECT_EQ(failureOf([&] { saveSettings(metricSheet(), ops); }), noFailure);
    EXPECT_EQ(contentOf("balanzo.ini"), metricFile);
    EXPECT_EQ(modeOf("balanzo.ini"), 0640u);
    EXPECT_EQ(entries(), std::set<std::string>{"balanzo.ini"});
    writeFile("balanzo.ini", exampleFile + exampleFile);  // longer: no trace may remain
  }
  FaultyOps full(Step::create, EACCES);
  EXPECT_EQ(failureOf([&] { saveSettings(exampleSheet(), full); }), noFailure);
  EXPECT_EQ(contentOf("balanzo.ini"), exampleFile);
}

// The whole old file is kept in memory while it is rewritten in place: one
// larger than any settings file is left as it is.
TEST_F(SettingsFileTest, HugeOldFileIsNotRewrittenInPlace) {
  // One mebibyte on top of the ordinary content. The refused rename leaves only the rewrite in
  // place, which is declined for this size, so the save fails with the old file untouched.
  const std::string huge = exampleFile + std::string(1 << 20, '9');
  writeFile("balanzo.ini", huge);
  FaultyOps ops(Step::rename, EACCES);
  EXPECT_EQ(failureOf([&] { saveSettings(metricSheet(), ops); }), "Path/File access error");
  EXPECT_EQ(contentOf("balanzo.ini"), huge);
  EXPECT_EQ(entries(), std::set<std::string>{"balanzo.ini"});
}

// Another save found the new temporary file before it was locked, took it
// for a leftover and removed it: the save goes on under another name.
TEST_F(SettingsFileTest, TemporaryFileLostBeforeItsLockIsGivenUp) {
  class LosingOps : public PosixFileOps {
   public:
    int createExclusive(const std::string& path, NewFileAccess access, FileHandle& fd) override {
      created_.insert(path);
      return PosixFileOps::createExclusive(path, access, fd);
    }
    int isFileAt(FileHandle fd, const std::string& path, bool& same) override {
      const int result = PosixFileOps::isFileAt(fd, path, same);
      // The set holds distinct names, so this applies while only the first has been tried. The
      // file is deleted and reported as not being the one at that path. A second name brings the
      // size to 2 and lets the real answer through; retrying the first name would lose it again.
      if (created_.size() == 1) {
        PosixFileOps::remove(path);  // as the other save did
        same = false;
      }
      return result;
    }
    std::set<std::string> created_;
  } ops;
  writeFile("balanzo.ini", exampleFile);
  saveSettings(metricSheet(), ops);
  EXPECT_EQ(contentOf("balanzo.ini"), metricFile);
  EXPECT_EQ(ops.created_.size(), 2u);
  EXPECT_EQ(entries(), std::set<std::string>{"balanzo.ini"});
}

// Writes a few bytes at a time and is interrupted now and then; takes names
// only after a few of them were found taken.
class SlowOps : public PosixFileOps {
 public:
  int createExclusive(const std::string& path, NewFileAccess access, FileHandle& fd) override {
    names_.insert(path);
    // The first three distinct names are reported as taken and the fourth goes to the host.
    // Because a set is counted, repeating one name makes no progress.
    if (names_.size() <= 3) return EEXIST;
    return PosixFileOps::createExclusive(path, access, fd);
  }
  int write(FileHandle fd, const char* data, std::size_t size, std::size_t& written) override {
    written = 0;
    // Even calls are interrupted with nothing written, and odd ones take at most 5 bytes. A text
    // of 36 bytes thus needs eight good writes, with seven interruptions between them.
    if (++calls_ % 2 == 0) return EINTR;
    return PosixFileOps::write(fd, data, std::min<std::size_t>(size, 5), written);
  }
  std::set<std::string> names_;
  int calls_ = 0;
};

TEST_F(SettingsFileTest, SaveCompletesPartialWritesAndTakenNames) {
  SlowOps ops;
  saveSettings(metricSheet(), ops);
  EXPECT_EQ(contentOf("balanzo.ini"), metricFile);
  EXPECT_EQ(ops.names_.size(), 4u);
  // rfind with position 0 matches only at the start, so this tests the prefix. Names tried for
  // temporary files are hidden ones beside the settings file, derived from its name.
  for (const std::string& name : ops.names_) EXPECT_EQ(name.rfind(".balanzo.ini.", 0), 0u) << name;
  EXPECT_EQ(entries(), std::set<std::string>{"balanzo.ini"});
}

}  // namespace
}  // namespace balanzo
