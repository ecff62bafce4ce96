// The Windows file operations on the real file system (run under wine when
// cross-built), and the messages their failures give.
#include "settings/windows/windows_file_ops.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "settings/settings_file.h"
#include "settings/settings_text.h"
#include "support/settings_fixtures.h"
#include "support/temp_directory.h"

namespace balanzo {
namespace {

using testing::TempDirectory;

// Each test gets a new fixture, and with it a new directory. Operations return 0 or an errno value
// and hand their results back through reference parameters, so a test checks the return value
// before it uses the result.
class WindowsFileOpsTest : public ::testing::Test {
 protected:
  // Creates `name` holding `bytes` through the operations under test.
  void create(const std::string& name, const std::string& bytes) {
    FileHandle file = kNoFile;
    // ASSERT_EQ leaves only this helper, not the calling test; it keeps the write from running on
    // a handle that was never opened.
    ASSERT_EQ(ops.createExclusive(name, NewFileAccess::usual, file), 0);
    std::size_t written = 0;
    ASSERT_EQ(ops.write(file, bytes.data(), bytes.size(), written), 0);
    EXPECT_EQ(written, bytes.size());
    EXPECT_EQ(ops.sync(file), 0);
    EXPECT_EQ(ops.close(file), 0);
  }
  // The ASSERT macros need a function returning void, so failures here are recorded with EXPECT
  // and the reading goes on.
  std::string readAll(const std::string& name) {
    FileHandle file = kNoFile;
    EXPECT_EQ(ops.openForReading(name, file), 0);
    std::string bytes;
    // Three bytes are fewer than the test files hold, so reading has to continue where the last
    // call stopped. The nine bytes of the untranslated text come as 1,2 then CR LF Ctrl-Z then LF
    // 3 CR when each read fills the buffer.
    char buffer[3];
    for (;;) {
      // Starting from 0 on each pass lets a failed read that leaves the count alone end the loop
      // instead of repeating the last chunk.
      std::size_t count = 0;
      EXPECT_EQ(ops.read(file, buffer, sizeof buffer, count), 0);
      // A count of 0 with a result of 0 is the end of the file, not an error.
      if (count == 0) break;
      bytes.append(buffer, count);
    }
    ops.close(file);
    return bytes;
  }
  // Another program holding the file open and sharing nothing.
  static HANDLE holdUnshared(const wchar_t* name) {
    // The share mode 0 makes other opens for reading or writing fail until the handle is closed.
    // OPEN_EXISTING means the file has to be there already; the caller checks for
    // INVALID_HANDLE_VALUE and closes the handle.
    return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
  }

  // The tests use bare names and compare whole directory listings, so they rely on a current
  // directory that holds only their own files.
  TempDirectory directory;
  WindowsFileOps ops;
};

TEST_F(WindowsFileOpsTest, BytesGoAndComeBackUntranslated) {
  const std::string bytes = "1,2\r\n\x1a\n3\r";  // no text mode: CR LF and Ctrl-Z stay
  create("balanzo.ini", bytes);
  EXPECT_EQ(readAll("balanzo.ini"), bytes);
  EXPECT_EQ(TempDirectory::read("balanzo.ini"), bytes);
  FileHandle again = kNoFile;
  // Creating exclusively has to fail on a taken name instead of emptying the file behind it.
  EXPECT_EQ(ops.createExclusive("balanzo.ini", NewFileAccess::usual, again), EEXIST);
}

// What a save takes for one of its leftovers: a file, never a folder.
TEST_F(WindowsFileOpsTest, OwnFileIsAFileNeverAFolder) {
  create(".balanzo.ini.Abcdef", "1,0");
  ASSERT_TRUE(CreateDirectoryW(L".balanzo.ini.Folder", nullptr));
  FileHandle file = kNoFile;
  ASSERT_EQ(ops.openOwnFile(".balanzo.ini.Abcdef", file), 0);
  ops.close(file);
  EXPECT_EQ(ops.openOwnFile(".balanzo.ini.Folder", file), EPERM);
  EXPECT_EQ(ops.openOwnFile(".balanzo.ini.Absent", file), ENOENT);
}

TEST_F(WindowsFileOpsTest, RenameReplacesTheOldFile) {
  create("balanzo.ini", "old");
  create(".balanzo.ini.new", "new");
  ASSERT_EQ(ops.rename(".balanzo.ini.new", "balanzo.ini"), 0);
  EXPECT_EQ(readAll("balanzo.ini"), "new");
  std::vector<std::string> names;
  ASSERT_EQ(ops.listDirectory(".", names), 0);
  // The listing shows two things at once: the temporary name is gone, and the entries for the
  // directory itself and its parent are left out.
  EXPECT_EQ(names, std::vector<std::string>{"balanzo.ini"});
}

TEST_F(WindowsFileOpsTest, InspectTellsFilesFoldersAndReadOnlyFiles) {
  create("plain", "x");
  create("locked", "x");
  ASSERT_TRUE(SetFileAttributesW(L"locked", FILE_ATTRIBUTE_READONLY));
  ASSERT_TRUE(CreateDirectoryW(L"folder", nullptr));
  struct Case {
    const char* name;
    bool exists, regular, readOnly;
  };
  // A missing name is an answer, not a failure: inspect returns 0 and says so through exists. A
  // folder exists without being regular.
  for (const Case& c : {Case{"plain", true, true, false}, Case{"locked", true, true, true},
                        Case{"folder", true, false, false}, Case{"missing", false, false, false}}) {
    FileInfo info;
    EXPECT_EQ(ops.inspect(c.name, info), 0) << c.name;
    EXPECT_EQ(info.exists, c.exists) << c.name;
    EXPECT_EQ(info.regular, c.regular) << c.name;
    EXPECT_EQ(info.readOnly, c.readOnly) << c.name;
  }
  // (Whether the read-only file refuses writing depends on the user: under
  // wine as root it does not; a save goes by the mark.)
  EXPECT_EQ(ops.checkWritable("plain"), 0);
  // Windows refuses to delete a read-only file, so the mark is taken off before the directory is
  // cleaned up.
  SetFileAttributesW(L"locked", FILE_ATTRIBUTE_NORMAL);
}

TEST_F(WindowsFileOpsTest, FailuresGiveTheMessagesOfTheirCause) {
  FileHandle file = kNoFile;
  EXPECT_STREQ(fileErrorMessage(ops.openForReading("missing", file), FileStep::openForReading), "File not found");

  create("balanzo.ini", "x");
  // The foreign handle stays open across both checks, so each meets a sharing violation; it is
  // closed before the lock checks, which need to open the same file.
  const HANDLE other = holdUnshared(L"balanzo.ini");
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  EXPECT_STREQ(fileErrorMessage(ops.checkWritable("balanzo.ini"), FileStep::other), "Permission denied");
  EXPECT_STREQ(fileErrorMessage(ops.openForReading("balanzo.ini", file), FileStep::openForReading),
               "Permission denied");
  CloseHandle(other);

  FileHandle first = kNoFile;
  FileHandle second = kNoFile;
  ASSERT_EQ(ops.openForReading("balanzo.ini", first), 0);
  // Two handles on one file have to be possible for reading, otherwise the lock could not be tried
  // from the second one.
  ASSERT_EQ(ops.openForReading("balanzo.ini", second), 0);
  EXPECT_EQ(ops.lockExclusive(first), 0);
  // The lock belongs to a handle, so the second one is refused even within the same process. The
  // refusal has to come at once: waiting would hang the test, since this thread also holds the
  // first handle.
  EXPECT_STREQ(fileErrorMessage(ops.lockExclusive(second), FileStep::other), "Permission denied");
  ops.close(first);
  EXPECT_EQ(ops.lockExclusive(second), 0);  // the lock went with its handle
  ops.close(second);
}

// Follows the two stages of a message: the Windows error becomes an errno value, then the step
// picks the text. One error can therefore give two messages: a missing file is File not found when
// opening for reading, but Path/File access error when creating.
TEST_F(WindowsFileOpsTest, WindowsErrorsMapOntoTheMessagesOfTheirCause) {
  struct Case {
    DWORD error;
    FileStep step;
    const char* message;
  };
  const Case cases[] = {
      {ERROR_FILE_NOT_FOUND, FileStep::openForReading, "File not found"},
      {ERROR_PATH_NOT_FOUND, FileStep::openForReading, "File not found"},
      {ERROR_FILE_NOT_FOUND, FileStep::creating, "Path/File access error"},
      {ERROR_TOO_MANY_OPEN_FILES, FileStep::creating, "Too many files"},
      {ERROR_SHARING_VIOLATION, FileStep::writing, "Permission denied"},
      {ERROR_LOCK_VIOLATION, FileStep::reading, "Permission denied"},
      {ERROR_DISK_FULL, FileStep::writing, "Disk full"},
      {ERROR_HANDLE_DISK_FULL, FileStep::writing, "Disk full"},
      {ERROR_DISK_FULL, FileStep::creating, "Too many files"},  // no room for another entry
      {ERROR_ACCESS_DENIED, FileStep::creating, "Path/File access error"},
      {ERROR_WRITE_PROTECT, FileStep::writing, "Path/File access error"},
      {ERROR_INVALID_NAME, FileStep::openForReading, "Path/File access error"},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(fileErrorMessage(errnoOfWindowsError(c.error), c.step), c.message) << c.error;
  }
  EXPECT_EQ(errnoOfWindowsError(ERROR_FILE_EXISTS), EEXIST);  // a taken temporary name is skipped
  EXPECT_EQ(errnoOfWindowsError(ERROR_ALREADY_EXISTS), EEXIST);
}

TEST_F(WindowsFileOpsTest, IsFileAtTellsWhetherTheNameStillNamesTheOpenFile) {
  create("a", "1");
  create("b", "2");
  FileHandle file = kNoFile;
  ASSERT_EQ(ops.openForReading("a", file), 0);
  bool same = false;
  EXPECT_EQ(ops.isFileAt(file, "a", same), 0);
  EXPECT_TRUE(same);
  // same is still true from the call before, so the false expected next has to be written by this
  // call.
  EXPECT_EQ(ops.isFileAt(file, "b", same), 0);
  EXPECT_FALSE(same);
  // A name that no longer exists counts as not the open file, with a result of 0 instead of
  // ENOENT.
  EXPECT_EQ(ops.isFileAt(file, "missing", same), 0);
  EXPECT_FALSE(same);
  ops.close(file);
}

TEST_F(WindowsFileOpsTest, SaveReplacesTheFileAndLeavesNothingElse) {
  using testing::exampleFile;
  // The old file has a third line, so a save that wrote over it without cutting it off would leave
  // a tail and fail the exact comparison.
  TempDirectory::write("balanzo.ini", "-1,1,2,3,4,5,6,7,8,9\r\n0,1,2,3,4,5,6\r\nlonger than the new one\r\n");
  saveSettings(testing::exampleSheet(), testing::hostOps());
  EXPECT_EQ(TempDirectory::read("balanzo.ini"), exampleFile);
  EXPECT_EQ(testing::entries(), std::set<std::string>{"balanzo.ini"});
  WeightSheet loaded;
  readSettingsFile(loaded, testing::hostOps());
  // Loading and formatting again has to give the same bytes, which checks the reader and the
  // writer against each other.
  EXPECT_EQ(settingsText(loaded), exampleFile);
}

TEST_F(WindowsFileOpsTest, HardLinkedFileIsTold) {
  create("other.ini", "x");
  create("single.ini", "x");
  // The first argument is the new name and the second the existing file. Not every file system has
  // hard links, so a refusal skips the test.
  if (!CreateHardLinkW(L"balanzo.ini", L"other.ini", nullptr)) {
    GTEST_SKIP() << "this file system makes no hard links (error " << GetLastError() << ")";
  }
  // Another program holding a name open, sharing nothing, does not hide it.
  const HANDLE other = holdUnshared(L"other.ini");
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  // The link count belongs to the file and not to a name, so both names have to report it,
  // whichever was made first.
  for (const char* name : {"balanzo.ini", "other.ini"}) {
    FileInfo info;
    EXPECT_EQ(ops.inspect(name, info), 0) << name;
    EXPECT_TRUE(info.linked) << name;
  }
  CloseHandle(other);
  FileInfo single;
  EXPECT_EQ(ops.inspect("single.ini", single), 0);
  EXPECT_FALSE(single.linked);
}

// Renaming a new file over balanzo.ini would redirect that name alone and leave other.ini with the
// old bytes. Both names show the new text only if the save writes into the file they share.
TEST_F(WindowsFileOpsTest, SaveOfAHardLinkedFileReachesEveryName) {
  TempDirectory::write("other.ini", testing::metricFile);
  if (!CreateHardLinkW(L"balanzo.ini", L"other.ini", nullptr)) {
    GTEST_SKIP() << "this file system makes no hard links (error " << GetLastError() << ")";
  }
  saveSettings(testing::exampleSheet(), testing::hostOps());
  EXPECT_EQ(TempDirectory::read("other.ini"), testing::exampleFile);
  EXPECT_EQ(TempDirectory::read("balanzo.ini"), testing::exampleFile);
  EXPECT_EQ(testing::entries(), (std::set<std::string>{"balanzo.ini", "other.ini"}));
}

TEST_F(WindowsFileOpsTest, SaveOverAFileAnotherProgramHoldsIsRefused) {
  TempDirectory::write("balanzo.ini", testing::metricFile);
  const HANDLE other = holdUnshared(L"balanzo.ini");
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  EXPECT_EQ(testing::failureOf([] { saveSettings(testing::exampleSheet(), testing::hostOps()); }), "Permission denied");
  // The handle has to go before the file is read back, or the read would be refused as well. A
  // refused save leaves the old bytes and no temporary file.
  CloseHandle(other);
  EXPECT_EQ(TempDirectory::read("balanzo.ini"), testing::metricFile);
  EXPECT_EQ(testing::entries(), std::set<std::string>{"balanzo.ini"});
}

}  // namespace
}  // namespace balanzo
