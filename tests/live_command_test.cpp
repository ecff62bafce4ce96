// balanzo read: the settled set as one JSON line, in the settings file's
// units; a timeout and a recording played out name the corners not settled;
// bad options and sources that cannot be opened. Driven by recordings on a
// clock the test moves, and once by a pty in real time.
#include "live_command.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/host_file_ops.h"
#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
#include "support/pseudo_terminal.h"
#endif
#include "support/settings_fixtures.h"
#include "support/temp_directory.h"
#include "support/test_clock.h"

namespace balanzo {
namespace {

using testing::TempDirectory;

using testing::TestClock;
// Where the tests' clock starts: well after zero, as a steady clock's does.
constexpr Milliseconds kStartMs = 50000;

// A wait that lets the test clock run to the time asked for; a wait for
// handles alone would never end here.
class ClockWait : public SourceWait {
 public:
  explicit ClockWait(TestClock& clock) : clock_(clock) {}
  void wait(std::span<const std::intptr_t>, std::optional<Milliseconds> untilMs, const Clock&) override {
    ASSERT_TRUE(untilMs.has_value());
    ASSERT_GE(*untilMs, clock_.now);
    clock_.now = *untilMs;
    ++waits;
  }
  int waits = 0;

 private:
  TestClock& clock_;
};

// `line` every `periodMs` for `count` lines, as a recording of one source.
std::string recording(const std::string& line, int count, int periodMs = 100) {
  std::string text = "# balanzo recording\n";
  for (int i = 0; i < count; ++i) text += std::to_string(i * periodMs) + "\t0\t" + line + "\n";
  return text;
}

struct ReadRun {
  CommandLineAnswer answer;
  int waits = 0;
};

ReadRun read(std::vector<const char*> arguments) {
  TestClock clock(kStartMs);
  ClockWait wait(clock);
  ReadRun run{answerRead(arguments, testing::hostOps(), clock, wait), 0};
  run.waits = wait.waits;
  return run;
}

TEST(ReadCommand, SettledSetAsOneJsonLine) {
  TempDirectory directory;
  TempDirectory::write("steady.rec", recording("LF=694.2 RF=606.0 LR=670.1 RR=585.3 U=lb S=1", 30));
  const ReadRun run = read({"--replay", "steady.rec"});
  EXPECT_EQ(run.answer.status, 0) << run.answer.err;
  EXPECT_EQ(run.answer.out,
            "{\"units\":\"lbs\",\"LF\":694.2,\"RF\":606,\"LR\":670.1,\"RR\":585.3,\"total\":2555.6,\"front\":50.9,"
            "\"right\":46.6,\"cross\":49.9,\"spread\":{\"LF\":0,\"RF\":0,\"LR\":0,\"RR\":0}}\n");
  EXPECT_EQ(run.answer.err, "");
  EXPECT_LT(run.waits, 40);  // woken by the lines and the settle time, not on a timer
}

TEST(ReadCommand, SpreadPerCornerAndTheSettingsFilesUnits) {
  TempDirectory directory;
  std::string text = "# balanzo recording\n";
  for (int i = 0; i < 30; ++i) {
    const double noise = (i % 2 == 0) ? 0.2 : -0.2;
    text += std::to_string(i * 100) + "\t0\tLF=" + std::to_string(500 + noise) + " RF=500 LR=500 RR=500 U=lb\n";
  }
  TempDirectory::write("noisy.rec", text);
  TempDirectory::write("balanzo.ini", testing::metricFile);
  const ReadRun run = read({"--replay", "noisy.rec"});
  EXPECT_EQ(run.answer.status, 0) << run.answer.err;
  // In kg: 500 lb = 226.796185 kg; the spread of 0.4 lb is 0.18 kg.
  EXPECT_EQ(run.answer.out,
            "{\"units\":\"kg\",\"LF\":226.8,\"RF\":226.8,\"LR\":226.8,\"RR\":226.8,\"total\":907.18,\"front\":50,"
            "\"right\":50,\"cross\":50,\"spread\":{\"LF\":0.18,\"RF\":0,\"LR\":0,\"RR\":0}}\n");
  EXPECT_EQ(run.answer.err, "balanzo read: readings from noisy.rec are in lb, converted to the sheet's kg\n");
  // --file names another settings file; one that is not there is refused.
  TempDirectory::write("english.ini", testing::exampleFile);
  EXPECT_EQ(read({"--replay", "noisy.rec", "--file", "english.ini"}).answer.out.rfind("{\"units\":\"lbs\",\"LF\":500,", 0), 0u);
  const ReadRun missing = read({"--replay", "noisy.rec", "--file=none.ini"});
  EXPECT_EQ(missing.answer.status, 255);
  EXPECT_EQ(missing.answer.err, "none.ini: Initialization file does not exist\n");
}

TEST(ReadCommand, TimeoutNamesTheCornersNotSettled) {
  TempDirectory directory;
  std::string text = "# balanzo recording\n";
  for (int i = 0; i < 400; ++i) {
    text += std::to_string(i * 100) + "\t0\tLF=600 RF=600 LR=" + std::to_string(600 + (i % 2) * 20) + "\n";
  }
  TempDirectory::write("moving.rec", text);
  const ReadRun run = read({"--replay", "moving.rec", "--timeout", "2.5"});
  EXPECT_EQ(run.answer.status, kReadTimeoutStatus);
  EXPECT_EQ(run.answer.out, "");
  EXPECT_EQ(run.answer.err, "balanzo read: not settled in time: LR (moving), RR (nothing read)\n");
}

TEST(ReadCommand, RecordingPlayedOutEndsAtOnce) {
  TempDirectory directory;
  TempDirectory::write("short.rec", recording("LF=1 U=kg", 5));
  TestClock clock(kStartMs);
  ClockWait wait(clock);
  const Milliseconds start = clock.now;
  const CommandLineAnswer answer = answerRead(std::vector<const char*>{"--replay", "short.rec"}, testing::hostOps(), clock, wait);
  EXPECT_EQ(answer.status, kReadTimeoutStatus);
  EXPECT_EQ(answer.err,
            "balanzo read: not settled when the recording ended: LF (stale), RF (nothing read), LR (nothing read), RR "
            "(nothing read)\n");
  EXPECT_EQ(clock.now - start, 2400);  // the last line's time and the stale time, not the 30 s
}

TEST(ReadCommand, BadOptionsRefusedWithStatus2) {
  struct Case {
    std::vector<const char*> arguments;
    std::string message;
  };
  const Case cases[] = {
      {{}, "name a source"},
      {{"/dev/ttyUSB0", "--timeout", "0"}, "--timeout '0' is not a number of seconds"},
      {{"/dev/ttyUSB0", "--timeout", "soon"}, "--timeout 'soon' is not a number of seconds"},
      {{"/dev/ttyUSB0", "--timeout"}, "--timeout needs a value"},
      {{"/dev/ttyUSB0", "--file", "a", "--file", "b"}, "--file is given twice"},
      {{"/dev/ttyUSB0", "--format", "xml"}, "--format 'xml': one of own, colon, json, numbers, indicator"},
      {{"/dev/ttyUSB0", "--baud", "12"}, "--baud '12' is not a rate (1200 to 230400, such as 9600 or 115200)"},
      {{"/dev/ttyUSB0", "--unit", "g"}, "--unit 'g': kg or lb"},
      {{"--live", "/dev/ttyUSB0"}, "the sources are given without --live"},
      {{"/dev/ttyUSB0", "--replay", "x.rec"}, "--replay plays in place of the sources"},
      {{"/dev/ttyUSB0", "--front", "50"}, "unrecognised argument '--front'"},
  };
  for (const Case& c : cases) {
    const ReadRun run = read(c.arguments);
    EXPECT_EQ(run.answer.status, 2);
    EXPECT_EQ(run.answer.err.rfind("balanzo read: " + c.message + "\nUsage: balanzo read SOURCE...", 0), 0u)
        << run.answer.err;
    EXPECT_EQ(run.answer.out, "");
  }
}

TEST(ReadCommand, SourceThatCannotBeOpenedGivesItsPathAndTheReason) {
  TempDirectory directory;
#if defined(_WIN32)
  const std::string missing = "COM199";
  const std::string reason = ": no such device\n";
#elif defined(__EMSCRIPTEN__)
  const std::string missing = "/dev/ttyUSB-none";
  const std::string reason = ": in the page, scales are connected with \"Connect scales\"\n";
#else
  const std::string missing = "/dev/ttyUSB-none";
  const std::string reason = ": no such device\n";
#endif
  const std::string corner = "LF=" + missing;
  for (const auto& [arguments, err] : std::vector<std::pair<std::vector<const char*>, std::string>>{
           {{missing.c_str()}, missing + reason},
           {{corner.c_str()}, missing + reason},
           {{"--replay", "none.rec"}, "none.rec: File not found\n"},
       }) {
    const ReadRun run = read(arguments);
    EXPECT_EQ(run.answer.status, 255);
    EXPECT_EQ(run.answer.err, err);
  }
}

#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
// A pty stands for a serial device where there are ptys (not in a page).
TEST(ReadCommand, PtyInRealTime) {
  TempDirectory directory;
  PseudoTerminal pty;
  ASSERT_TRUE(pty.ok());
  const std::string path = ptsname(pty.master());
  // The pad: a line every 20 ms until the reading is answered.
  std::atomic<bool> done = false;
  std::thread pad([&] {
    const std::string line = "{\"LF\":300,\"RF\":310,\"LR\":320,\"RR\":330,\"unit\":\"kg\",\"stable\":true}\r\n";
    while (!done) {
      if (write(pty.master(), line.data(), line.size()) < 0) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  const CommandLineAnswer answer = answerRead(std::vector<const char*>{path.c_str(), "--baud", "115200", "--format", "json"},
                                              testing::hostOps(), steadyClock(), hostSourceWait());
  done = true;
  pad.join();
  EXPECT_EQ(answer.status, 0) << answer.err;
  EXPECT_EQ(answer.err, "");  // the line read without a break
  EXPECT_EQ(answer.out,
            "{\"units\":\"kg\",\"LF\":300,\"RF\":310,\"LR\":320,\"RR\":330,\"total\":1260,\"front\":48.4,\"right\":50.8,"
            "\"cross\":50,\"spread\":{\"LF\":0,\"RF\":0,\"LR\":0,\"RR\":0}}\n");
}
#endif

}  // namespace
}  // namespace balanzo
