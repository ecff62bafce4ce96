// Every step of every way of saving a file, failed in turn: after each
// failure the file holds exactly the old bytes or exactly the new ones, and
// the outcome says which. A step fails once (the N-th call of its
// operation) or for good from then on (a disk that stays full, a file
// system that never cuts a file), with new texts longer and shorter than
// the old one.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "settings/in_place_save.h"
#include "settings/status.h"
#include "settings/temporary_file.h"
#include "settings/whole_file_save.h"
#include "support/faulty_file_ops.h"
#include "support/settings_fixtures.h"

namespace balanzo {
namespace {

namespace fs = std::filesystem;
using namespace balanzo::testing;

constexpr char kFile[] = "saved.txt";

// The ways of saving: a new file renamed over the old one, or the old file
// rewritten where it stands (a directory that takes no new file), each as a
// plain save or as an update in the turn of the others.
enum class Way { wholeFile, inPlace, update, updateInPlace };

const char* wayName(Way way) {
  switch (way) {
    case Way::wholeFile: return "whole file";
    case Way::inPlace: return "in place";
    case Way::update: return "update";
    case Way::updateInPlace: return "update in place";
  }
  return "?";
}

bool inPlace(Way way) { return way == Way::inPlace || way == Way::updateInPlace; }

Status save(Way way, FileOps& ops, const std::string& content) {
  if (way == Way::wholeFile || way == Way::inPlace) return saveWholeFile(ops, kFile, content);
  return updateWholeFile(ops, kFile, kLargestFileRewritten, "too large",
                         [&content](const std::string&) { return content; });
}

// The operations of a save: the host's, and for the in-place ways no new
// file beside the old one.
FaultyFileOps opsFor(Way way) {
  FaultyFileOps ops(hostOps());
  if (inPlace(way)) ops.add({FileOp::createExclusive, 1, EACCES, true});
  return ops;
}

struct Texts {
  const char* name;
  std::string old, next;
};

const Texts texts[] = {
    {"longer", "old text\r\n", "the new text, longer than the old one\r\n"},
    {"shorter", "an old text, longer than the new one\r\n", "new\r\n"},
};

std::set<std::string> leftovers() {
  std::set<std::string> names;
  for (const std::string& name : entries()) {
    if (isTemporaryName(name, kFile)) names.insert(name);
  }
  return names;
}

// No temporary file is left, but where it could not be removed or its name
// not be looked at; the next save then removes it.
void expectNoLeftover(FileOp failed) {
  if (failed != FileOp::remove && failed != FileOp::isFileAt) {
    EXPECT_EQ(leftovers(), std::set<std::string>{});
  }
  ASSERT_TRUE(saveWholeFile(hostOps(), kFile, "again").ok());
  EXPECT_EQ(leftovers(), std::set<std::string>{});
}

class SaveEveryStep : public ::testing::Test {
 protected:
  TempDirectory directory_;
};

TEST_F(SaveEveryStep, LeavesTheOldBytesOrTheNewOnesAndSaysWhich) {
  int cases = 0;
  for (const Way way : {Way::wholeFile, Way::inPlace, Way::update, Way::updateInPlace}) {
    for (const Texts& t : texts) {
      // The calls of a save that nothing fails.
      writeFile(kFile, t.old);
      FaultyFileOps counted = opsFor(way);
      ASSERT_TRUE(save(way, counted, t.next).ok()) << wayName(way);
      ASSERT_EQ(contentOf(kFile), t.next);
      for (std::size_t op = 0; op < kFileOps; ++op) {
        for (int nth = 1; nth <= counted.calls(FileOp(op)); ++nth) {
          for (const bool forGood : {false, true}) {
            SCOPED_TRACE(std::string(wayName(way)) + ", " + t.name + ": call " + std::to_string(nth) + " of " +
                         fileOpName(FileOp(op)) + (forGood ? " and every later one" : ""));
            writeFile(kFile, t.old);
            FaultyFileOps ops = opsFor(way);
            ops.add({FileOp(op), nth, EIO, forGood});
            const Status status = save(way, ops, t.next);
            ++cases;
            if (status.ok()) {
              EXPECT_EQ(contentOf(kFile), t.next);
            } else {
              EXPECT_EQ(contentOf(kFile), t.old);
              EXPECT_EQ(status.message(), "Path/File access error");
            }
            expectNoLeftover(FileOp(op));
          }
        }
      }
    }
  }
  RecordProperty("cases", cases);
  EXPECT_GT(cases, 100);
}

// Without an old file, a failed save leaves none.
TEST_F(SaveEveryStep, NewFileIsThereWholeOrNotAtAll) {
  FaultyFileOps counted(hostOps());
  const std::string text = "the first text\r\n";
  ASSERT_TRUE(saveWholeFile(counted, kFile, text).ok());
  for (std::size_t op = 0; op < kFileOps; ++op) {
    for (int nth = 1; nth <= counted.calls(FileOp(op)); ++nth) {
      SCOPED_TRACE(std::string("call ") + std::to_string(nth) + " of " + fileOpName(FileOp(op)));
      fs::remove(kFile);
      FaultyFileOps ops(hostOps(), {{FileOp(op), nth, EIO, true}});
      const Status status = saveWholeFile(ops, kFile, text);
      if (status.ok()) {
        EXPECT_EQ(contentOf(kFile), text);
      } else {
        EXPECT_FALSE(fs::exists(kFile));
      }
      expectNoLeftover(FileOp(op));
    }
  }
}

}  // namespace
}  // namespace balanzo
