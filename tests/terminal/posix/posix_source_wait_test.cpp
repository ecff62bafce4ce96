// The one wait for keys and outside sources on the real terminal: a key on
// the pseudo-terminal, bytes on a pipe standing for a pad, or the time up;
// a pipe that stays silent is never reported ready.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "support/pseudo_terminal.h"
#include "terminal/posix/posix_terminal.h"

namespace balanzo {
namespace {

class Pipe {
 public:
  Pipe() { ok_ = pipe(fds_) == 0; }
  ~Pipe() {
    if (ok_) {
      close(fds_[0]);
      if (fds_[1] >= 0) close(fds_[1]);
    }
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  bool ok() const { return ok_; }
  std::intptr_t readEnd() const { return fds_[0]; }
  void write(const char* text) { ASSERT_GT(::write(fds_[1], text, std::char_traits<char>::length(text)), 0); }
  void closeWriteEnd() {
    close(fds_[1]);
    fds_[1] = -1;
  }

 private:
  int fds_[2] = {-1, -1};
  bool ok_ = false;
};

TEST(SourceWaitTest, EndsForASourceAKeyOrTheTime) {
  PseudoTerminal pty;
  ASSERT_TRUE(pty.ok());
  Pipe quiet;
  Pipe pad;
  ASSERT_TRUE(quiet.ok() && pad.ok());
  PosixTerminal terminal(pty.slave(), pty.slave());
  std::vector<Key> keys;
  bool ready = true;
  const std::vector<std::intptr_t> sources{quiet.readEnd(), -1, pad.readEnd()};

  // Nothing comes: the time is up, no source ready, no key.
  const std::int64_t start = terminal.nowMs();
  EXPECT_TRUE(terminal.waitForKeysOrSources(keys, sources, 30, ready));
  EXPECT_FALSE(ready);
  EXPECT_TRUE(keys.empty());
  EXPECT_GE(terminal.nowMs() - start, 30);

  // Bytes on the second pipe end a wait without limit (from another thread,
  // while it waits).
  std::thread writer([&pad] { pad.write("LF=1\n"); });
  EXPECT_TRUE(terminal.waitForKeysOrSources(keys, sources, -1, ready));
  writer.join();
  EXPECT_TRUE(ready);
  EXPECT_TRUE(keys.empty());
  char buffer[16];
  ASSERT_GT(read(static_cast<int>(pad.readEnd()), buffer, sizeof buffer), 0);

  // A key ends it with the key and no source ready.
  pty.send("7");
  for (int i = 0; i < 100 && keys.empty(); ++i) terminal.waitForKeysOrSources(keys, sources, 200, ready);
  EXPECT_EQ(keys, std::vector<Key>{charKey('7')});
  EXPECT_FALSE(ready);

  // A source whose writer went away is ready (its read tells the end).
  pad.closeWriteEnd();
  EXPECT_TRUE(terminal.waitForKeysOrSources(keys, sources, 5000, ready));
  EXPECT_TRUE(ready);
}

TEST(SourceWaitTest, WithoutSourcesItIsTheWaitForKeys) {
  PseudoTerminal pty;
  ASSERT_TRUE(pty.ok());
  PosixTerminal terminal(pty.slave(), pty.slave());
  std::vector<Key> keys;
  bool ready = true;
  pty.send("ab");
  for (int i = 0; i < 100 && keys.size() < 2; ++i) terminal.waitForKeysOrSources(keys, {}, 200, ready);
  EXPECT_EQ(keys, (std::vector<Key>{charKey('a'), charKey('b')}));
  EXPECT_FALSE(ready);
}

}  // namespace
}  // namespace balanzo
