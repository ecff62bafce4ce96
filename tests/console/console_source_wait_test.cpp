// The console's wait for keys and outside sources: what ends it, what it
// leaves pending, and the waits that know no sources unchanged by them.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "console/console.h"
#include "core/program_errors.h"
#include "support/console_fixture.h"

namespace balanzo {
namespace {

using testing::ConsoleFixture;
using WaitEnd = Console::WaitEnd;
using SourceWaitTest = ConsoleFixture;

constexpr std::intptr_t kPad = 7;
constexpr std::intptr_t kOtherPad = 9;

TEST_F(SourceWaitTest, EndsForTheFirstOfKeySourceAndDeadline) {
  int delivered = 0;
  terminal.pause(100).source(kPad, [&] { ++delivered; }).pause(50).keys("x").pause(20);
  const std::vector<std::intptr_t> sources{kPad};
  console.printLine("shown");

  // The deadline before the bytes: the wait ends at it, the screen shown.
  EXPECT_EQ(console.waitForKeyOrSource(sources, 40), WaitEnd::Deadline);
  EXPECT_EQ(terminal.now(), 40);
  EXPECT_EQ(terminal.row(1), "shown");
  // The bytes come at 100.
  EXPECT_EQ(console.waitForKeyOrSource(sources, 1000), WaitEnd::Source);
  EXPECT_EQ(terminal.now(), 100);
  EXPECT_EQ(delivered, 1);
  // Then the key, left pending for takeKey.
  EXPECT_EQ(console.waitForKeyOrSource(sources, std::nullopt), WaitEnd::Key);
  EXPECT_EQ(terminal.now(), 150);
  EXPECT_EQ(console.waitForKeyOrSource(sources, std::nullopt), WaitEnd::Key) << "a pending key ends it at once";
  EXPECT_EQ(console.takeKey(), charKey('x'));
  // A deadline already past: no wait at all.
  const int waits = terminal.waits();
  EXPECT_EQ(console.waitForKeyOrSource(sources, terminal.now()), WaitEnd::Deadline);
  EXPECT_EQ(terminal.waits(), waits);
  // The input's end with nothing pending ends the program, as takeKey does.
  EXPECT_THROW(console.waitForKeyOrSource(sources, std::nullopt), ProgramExit);
}

TEST_F(SourceWaitTest, BytesOfASourceNotWaitedOnDoNotEndTheWait) {
  terminal.source(kOtherPad, {}).pause(30).source(kPad, {}).keys("k");
  const std::vector<std::intptr_t> sources{kPad};
  EXPECT_EQ(console.waitForKeyOrSource(sources, std::nullopt), WaitEnd::Source);
  EXPECT_EQ(terminal.now(), 30);
  // A key wait of its own is untouched by sources.
  EXPECT_EQ(console.takeKey(), charKey('k'));
  // The other source's bytes, come meanwhile, are still there for a wait
  // that names it.
  const std::vector<std::intptr_t> other{kOtherPad};
  EXPECT_EQ(console.waitForKeyOrSource(other, std::nullopt), WaitEnd::Source);
}

TEST(SourceWaitPauseTest, TheTimedPauseKeepsItsTimeWhileSourcesSendBytes) {
  // Bytes during a pause of 1 second neither end it nor change its length.
  testing::ScriptedTerminal quiet;
  quiet.pause(2000);
  Console(quiet).pauseSeconds(1);
  testing::ScriptedTerminal busy;
  busy.pause(200).source(kPad, {}).pause(100).source(kPad, {}).pause(2000);
  Console(busy).pauseSeconds(1);
  EXPECT_GT(quiet.now(), 900);
  EXPECT_EQ(busy.now(), quiet.now());
}

}  // namespace
}  // namespace balanzo
