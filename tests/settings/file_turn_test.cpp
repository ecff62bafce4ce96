// Waiting for the turn to rewrite a file: the pauses grow to tens of
// milliseconds, a long wait is told once, a request to end ends it, and any
// other failure of the opening is the outcome.
#include "settings/file_turn.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "core/program_errors.h"
#include "support/faulty_file_ops.h"
#include "support/host_file_ops.h"
#include "support/temp_directory.h"

namespace balanzo {
namespace {

using namespace std::chrono_literals;
using testing::FaultyFileOps;
using testing::FileOp;

TEST(FileTurn, PausesDoubleFromTwoMillisecondsToFifty) {
  const std::chrono::milliseconds expected[] = {2ms, 4ms, 8ms, 16ms, 32ms, 50ms, 50ms, 50ms};
  for (int looks = 1; looks <= 8; ++looks) EXPECT_EQ(turnPause(looks), expected[looks - 1]) << looks;
  EXPECT_EQ(turnPause(1000), kLongestTurnPause);
}

// Another program's turn for good: told once after a second, looked at a
// few dozen times by then (not every 2 ms), and the wait goes on until the
// program is asked to end.
TEST(FileTurn, ALongWaitIsToldOnceAndEndsOnlyWhenAsked) {
  class HeldOps : public FaultyFileOps {
   public:
    HeldOps() : FaultyFileOps(testing::hostOps(), {{FileOp::openForUpdate, 1, EWOULDBLOCK, true}}) {}
    // Asked at each look; a few looks after the notice, the program ends.
    int stopStatus() override { return notices_ > 0 && ++looksAfterNotice_ >= 3 ? 143 : 0; }
    int notices_ = 0;
    int looksBeforeNotice_ = 0;
    int looksAfterNotice_ = 0;
  };
  testing::TempDirectory directory;
  testing::TempDirectory::write("held.txt", "text");
  HeldOps ops;
  FileHandle file = kNoFile;
  int status = 0;
  try {
    const auto start = std::chrono::steady_clock::now();
    static_cast<void>(openInTurn(ops, "held.txt", file, [&] {
      ++ops.notices_;
      ops.looksBeforeNotice_ = ops.calls(FileOp::openForUpdate);
      EXPECT_GE(std::chrono::steady_clock::now() - start, kTurnNoticeAfter);
    }));
  } catch (const ProgramExit& exit) {
    status = exit.status;
  }
  EXPECT_EQ(status, 143);
  EXPECT_EQ(ops.notices_, 1);
  EXPECT_EQ(file, kNoFile);
  // A pause of 50 ms at most after the first five: about 25 looks in the
  // first second; polling every 2 ms would look some 500 times.
  EXPECT_GE(ops.looksBeforeNotice_, 5);
  EXPECT_LE(ops.looksBeforeNotice_, 30);
}

TEST(FileTurn, AnotherFailureOfTheOpeningIsTheOutcome) {
  testing::TempDirectory directory;
  testing::TempDirectory::write("held.txt", "text");
  FaultyFileOps ops(testing::hostOps(), {{FileOp::openForUpdate, 1, EWOULDBLOCK}, {FileOp::openForUpdate, 2, EBUSY}});
  FileHandle file = kNoFile;
  const Status opened = openInTurn(ops, "held.txt", file, {});
  EXPECT_EQ(opened.error(), EBUSY);
  EXPECT_EQ(opened.message(), "Permission denied");
  EXPECT_EQ(file, kNoFile);
  FaultyFileOps free(testing::hostOps(), {{FileOp::openForUpdate, 1, EWOULDBLOCK}});
  ASSERT_TRUE(openInTurn(free, "held.txt", file, {}).ok());
  EXPECT_EQ(free.calls(FileOp::openForUpdate), 2);
  EXPECT_EQ(free.close(file), 0);
}

}  // namespace
}  // namespace balanzo
