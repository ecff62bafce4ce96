// The live feed over scripted sources and a clock the test moves: lines
// split across reads, parsed, converted and settled; the messages for the
// screen; what the program waits on; the recording and its replay.
#include "live/live_feed.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "support/test_clock.h"

namespace balanzo {
namespace {

using testing::TestClock;

// Bytes the test hands over read by read, then errors or the end.
class ScriptedSource : public ReadingSource {
 public:
  // The handle is just a number for waitHandles() to report; nothing opens it. It must differ from
  // -1, which is what a source without a handle gives, as the replay test below shows.
  explicit ScriptedSource(std::string name, std::intptr_t handle = 7) : name_(std::move(name)), handle_(handle) {}

  // Plays one scripted entry per call, so a test decides exactly where one read ends and the next
  // begins. With the script empty it returns a default ReadResult and leaves appendTo alone.
  ReadResult read(std::string& appendTo) override {
    ++reads;
    if (script.empty()) return {};
    ReadResult result = script.front();
    script.pop_front();
    if (result.status == ReadStatus::Data) appendTo += result.message;
    // The bytes have gone to appendTo by now, so the result of a Data read must not carry them as
    // message text too. An Error entry keeps its message, which the feed then tells.
    if (result.status == ReadStatus::Data) result.message.clear();
    return result;
  }
  std::intptr_t waitHandle() const override { return handle_; }
  std::string name() const override { return name_; }

  // Data entries carry their bytes in `message`.
  std::deque<ReadResult> script;
  int reads = 0;

 private:
  std::string name_;
  std::intptr_t handle_;
};

// Joins whatever the feed records into one string, which a test can compare whole or hand to
// readRecording().
struct StringRecorder : LineRecorder {
  void write(std::string_view text) override { written += text; }
  std::string written;
};

// A feed of one source with all four corners, in lb.
struct OneSource {
  // A unit of nullopt stands for a sheet that has none set. The recorder is not owned and has to
  // outlive the feed.
  explicit OneSource(std::optional<WeightUnit> unit = WeightUnit::Lb, LineRecorder* recorder = nullptr,
                     FormatOptions format = {}) {
    auto owned = std::make_unique<ScriptedSource>("/dev/ttyUSB0");
    // Taken before the move below, after which `owned` is null. The pointer lets a test add to the
    // script while the feed owns the source.
    source = owned.get();
    std::vector<FeedSource> sources;
    sources.push_back({std::move(owned), format, "the cable"});
    // 5000 is the quiet time in milliseconds after which the feed says that nothing was
    // understood; the wake times of 5000 and 5200 in the tests below come from it.
    feed = std::make_unique<LiveFeed>(std::move(sources), FeedSettings{unit, {}, 5000}, 0, recorder);
  }
  // Queues the bytes of a single read. Nothing reaches the feed until the next pump(), and a line
  // needs its own line end in `bytes`.
  void send(const std::string& bytes) { source->script.push_back({ReadStatus::Data, bytes}); }
  // One line of all four every 100 ms from `from` to `to`, pumped.
  void steady(Milliseconds from, Milliseconds to, const std::string& line) {
    // Both ends are included: from 0 to 200 gives lines at 0, 100 and 200, so `to` is the time of
    // the last reading, from which stale and quiet times count.
    for (Milliseconds ms = from; ms <= to; ms += 100) {
      send(line + "\r\n");
      feed->pump(ms);
    }
  }

  // Points into the feed's own source, so it is good only while `feed` lives.
  ScriptedSource* source;
  std::unique_ptr<LiveFeed> feed;
};

// The cut falls between "606" and ".0", so the first read ends in something that already looks
// like a whole number. The feed has to hold it back until the line end arrives with the second
// read.
TEST(LiveFeed, LinesSplitAcrossReadsSettleAllFour) {
  OneSource run;
  for (Milliseconds ms = 0; ms <= 2000; ms += 100) {
    // Each line in two reads, split inside a number.
    run.send("LF=694.2 RF=606");
    run.send(".0 LR=670.1 RR=585.3 U=lb\n");
    run.feed->pump(ms);
  }
  ASSERT_TRUE(run.feed->settling().settled());
  // An exact comparison will do: RF reads 606.0 on each line and the sheet is in lb like the line,
  // so no conversion rounds it.
  EXPECT_EQ(*run.feed->settling().corner(Corner::RF).settled, 606.0);
  EXPECT_EQ(run.feed->sourceOf(Corner::RR), 0u);
  EXPECT_EQ(run.feed->sourceName(0), "/dev/ttyUSB0");
  EXPECT_TRUE(run.feed->messages().empty());
}

// The sheet is in kg and the lines are in lb: 100 x 0.45359237 = 45.359237 for LF and 400 x
// 0.45359237 = 181.436948 for RR.
TEST(LiveFeed, UnitsConvertedToTheSheetsAndToldOnce) {
  OneSource run(WeightUnit::Kg);
  run.steady(0, 2000, "LF=100 RF=200 LR=300 RR=400 U=lb");
  ASSERT_TRUE(run.feed->settling().settled());
  EXPECT_DOUBLE_EQ(*run.feed->settling().corner(Corner::LF).settled, 45.359237);
  EXPECT_DOUBLE_EQ(*run.feed->settling().corner(Corner::RR).settled, 181.436948);
  // takeMessages() also empties the list, so the second call further down would show the message
  // if it were told again.
  EXPECT_EQ(run.feed->takeMessages(),
            (std::vector<std::string>{"readings from /dev/ttyUSB0 are in lb, converted to the sheet's kg"}));
  run.steady(2100, 3000, "LF=100 RF=200 LR=300 RR=400 U=lb");
  EXPECT_TRUE(run.feed->takeMessages().empty());
  // A line without a unit is in the sheet's unit: no conversion.
  run.steady(3100, 6000, "LF=100 RF=200 LR=300 RR=400");
  // The 100 is now 100 kg as it stands. The new lines run for almost 3 s, long enough for the
  // corner to leave 45.359237 and settle again.
  EXPECT_EQ(*run.feed->settling().corner(Corner::LF).settled, 100);
}

TEST(LiveFeed, WithoutASheetUnitTheFirstUnitNamedIsTaken) {
  OneSource run(std::nullopt);
  run.steady(0, 300, "LF=100 RF=200 LR=300 RR=400");
  // Four lines without a unit leave the question open; the feed does not assume one.
  EXPECT_FALSE(run.feed->unit());
  run.steady(400, 3000, "LF=100 RF=200 LR=300 RR=400 U=kg");
  EXPECT_EQ(run.feed->unit(), WeightUnit::Kg);
  EXPECT_EQ(run.feed->settling().unit(), WeightUnit::Kg);
  // The unit was taken over from the source, not converted to, so there is nothing to tell.
  EXPECT_TRUE(run.feed->messages().empty());
  // The first unit named stays the feed's unit. These lb lines become kg, 100 giving 45.359237,
  // and the one conversion message appears.
  run.steady(3100, 6000, "LF=100 RF=200 LR=300 RR=400 U=lb");  // another unit later is converted
  EXPECT_DOUBLE_EQ(*run.feed->settling().corner(Corner::LF).settled, 45.359237);
  EXPECT_EQ(run.feed->messages().size(), 1u);
}

TEST(LiveFeed, NothingUnderstoodFor5SecondsIsToldWithWhatToCheck) {
  OneSource run;
  // Garbage of a wrong baud rate, binary bytes and a line of 10 kB.
  run.send(std::string("\xf8\x80\x00\xff garbage\r\n", 15));
  run.send(std::string(10000, 'x') + "\n");
  // Both lines arrive here, yet neither counts as understood, so the quiet time keeps running from
  // 0 and the wake below is 0 + 5000.
  run.feed->pump(0);
  EXPECT_EQ(run.feed->nextWakeMs(), 5000);
  // pump() returns false one millisecond early and true at the moment the message is added, so its
  // result tells the caller that there is something new.
  EXPECT_FALSE(run.feed->pump(4999));
  EXPECT_TRUE(run.feed->pump(5000));
  EXPECT_EQ(run.feed->takeMessages(),
            (std::vector<std::string>{"nothing understood from /dev/ttyUSB0 in 5 s: check the cable"}));
  // Told once: no more wakes for it, nothing more to say.
  EXPECT_FALSE(run.feed->nextWakeMs());
  EXPECT_FALSE(run.feed->pump(20000));
  EXPECT_TRUE(run.feed->messages().empty());
  // Understood again, and quiet again: told again.
  run.send("LF=1\n");
  // An understood line arms the message again: quiet from 21000, it is due at 21000 + 5000 =
  // 26000.
  run.feed->pump(21000);
  run.feed->pump(26000);
  EXPECT_EQ(run.feed->takeMessages().size(), 1u);
}

TEST(LiveFeed, SourceErrorsToldOnceEachAndWaitHandles) {
  OneSource run;
  EXPECT_EQ(run.feed->waitHandles(), (std::vector<std::intptr_t>{7}));
  run.source->script.push_back({ReadStatus::Error, "/dev/ttyUSB0: Input/output error; waiting for it to come back"});
  run.feed->pump(0);
  // The same text again, as a source gives when it is read while still broken. It must not fill
  // the screen with repeats.
  run.source->script.push_back({ReadStatus::Error, "/dev/ttyUSB0: Input/output error; waiting for it to come back"});
  run.feed->pump(10);
  EXPECT_EQ(run.feed->takeMessages().size(), 1u);
  run.source->script.push_back({ReadStatus::End, {}});
  run.feed->pump(20);
  EXPECT_TRUE(run.feed->ended());
  // An ended source gives up its handle; a program still waiting on it could be woken again and
  // again for nothing.
  EXPECT_TRUE(run.feed->waitHandles().empty());
}

TEST(LiveFeed, ManyLinesInOnePumpAllTaken) {
  OneSource run;
  std::string burst;
  // Each line is 30 bytes, so this is one read of 60,000 bytes.
  for (int i = 0; i < 2000; ++i) burst += "LF=694.2 RF=606 LR=670 RR=585\n";  // a second's worth at 2,000 a second
  run.send(burst);
  run.feed->pump(0);
  EXPECT_EQ(run.feed->settling().corner(Corner::LF).latest, 694.2);
  // Two thousand equal readings, but all at time 0: settling goes by the time that passes, not by
  // the number of readings.
  EXPECT_EQ(run.feed->settling().corner(Corner::LF).status, CornerStatus::Settling);
}

TEST(LiveFeed, NextWakeIsTheEarliestOfSettlingAndSources) {
  OneSource run;
  run.steady(0, 200, "LF=1 RF=2 LR=3 RR=4");
  // The last line came at 200, and every wake in this test counts from there: 200 + 1500 to
  // settle, 200 + 2000 to go stale, 200 + 5000 for the quiet message. Pumping at each wake must
  // move nextWakeMs() on to the next one, or the program would spin.
  EXPECT_EQ(run.feed->nextWakeMs(), 1700);  // settling from 200
  run.feed->pump(1700);
  EXPECT_TRUE(run.feed->settling().settled());
  EXPECT_EQ(run.feed->nextWakeMs(), 2200);  // stale 2 s after the last line
  run.feed->pump(2200);
  EXPECT_EQ(run.feed->nextWakeMs(), 5200);  // the quiet message
  run.feed->pump(5200);
  EXPECT_FALSE(run.feed->nextWakeMs());  // at rest: no wake at all
}

TEST(LiveFeed, OnePadSourcesTakeTheirCorners) {
  std::vector<ScriptedSource*> pads;
  std::vector<FeedSource> sources;
  for (Corner corner : kCorners) {
    // Names run from COM3 to COM6 in the order of kCorners. LR has index 2 and so gets COM5, which
    // the last check expects.
    auto source = std::make_unique<ScriptedSource>("COM" + std::to_string(cornerIndex(corner) + 3));
    pads.push_back(source.get());
    FormatOptions format;
    // An indicator's line names no corner, so without this the feed could not tell which pad the
    // weight is from.
    format.padCorner = corner;
    sources.push_back({std::move(source), format, "the cable"});
  }
  LiveFeed feed(std::move(sources), {WeightUnit::Lb, {}, 5000}, 0);
  for (Milliseconds ms = 0; ms <= 2000; ms += 100) {
    for (std::size_t i = 0; i < pads.size(); ++i) {
      // The weight gives away the pad: index 2 sends "ST,GS,+0602.0 lb", so LR must settle at 602.
      // The bare CR is a full line end.
      pads[i]->script.push_back({ReadStatus::Data, "ST,GS,+0" + std::to_string(600 + i) + ".0 lb\r"});
    }
    feed.pump(ms);
  }
  ASSERT_TRUE(feed.settling().settled());
  EXPECT_EQ(*feed.settling().corner(Corner::LR).settled, 602);
  EXPECT_EQ(feed.sourceOf(Corner::LR), 2u);
  EXPECT_EQ(feed.sourceName(2), "COM5");
}

TEST(LiveFeed, RecordingReplaysTheSameReadingsAtTheirTimes) {
  StringRecorder recorder;
  FormatOptions format;
  format.padCorner = Corner::RR;
  {
    OneSource run(WeightUnit::Lb, &recorder, format);
    run.send("ST,GS,+0585.3 lb\r\n");
    run.feed->pump(250);
    run.send("garbage\n");
    run.feed->pump(1300);
  }
  // The source line gives index, corner and name; the others give time, source index and text.
  // "garbage" is recorded though no format understands it, and CR LF has become a plain LF.
  EXPECT_EQ(recorder.written, "source\t0\tRR\t/dev/ttyUSB0\n250\t0\tST,GS,+0585.3 lb\n1300\t0\tgarbage\n");

  // The heading is put on here, since the feed's own output starts with the source line.
  auto recorded = readRecording("# balanzo recording\n" + recorder.written);
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_EQ(recorded[0].corner, Corner::RR);
  TestClock clock;
  clock.now = 10000;
  ReplaySource replay(recorded[0], "session.rec", clock);
  // Recorded times count from this start: 250 becomes 10250 and 1300 becomes 11300.
  replay.startAt(10000);
  std::string bytes;
  EXPECT_EQ(replay.nextReadyMs(), 10250);
  EXPECT_EQ(replay.read(bytes).status, ReadStatus::Nothing);
  clock.now = 10250;
  EXPECT_EQ(replay.read(bytes).status, ReadStatus::Data);
  EXPECT_EQ(bytes, "ST,GS,+0585.3 lb\n");
  EXPECT_EQ(replay.nextReadyMs(), 11300);
  // There is no handle to wait on, so a waiting program has to go by nextReadyMs().
  EXPECT_EQ(replay.waitHandle(), -1);
  // Long past the last line. That line is still delivered first, and End comes only on the read
  // after it.
  clock.now = 20000;
  EXPECT_EQ(replay.read(bytes).status, ReadStatus::Data);
  EXPECT_EQ(replay.read(bytes).status, ReadStatus::End);
  EXPECT_EQ(bytes, "ST,GS,+0585.3 lb\ngarbage\n");
}

TEST(LiveFeed, RecordingsOfSeveralSourcesAndHandWrittenOnes) {
  const auto recorded = readRecording(
      "# balanzo recording\nsource\t0\tLF\tCOM3\nsource\t1\t-\ttcp:pads.example.org:4001\n"
      "0\t0\tST,GS,+1 lb\n5\t1\tLF=2 RF=3\n7\t0\tline\twith a tab\r\n");
  ASSERT_EQ(recorded.size(), 2u);
  EXPECT_EQ(recorded[0].name, "COM3");
  // A "-" in the corner field means that the source has none.
  EXPECT_EQ(recorded[1].corner, std::nullopt);
  // Lines go to the source whose index they carry, so the one at 5 is not here. Only the first two
  // tabs separate fields; a later one belongs to the text, and the CR LF is taken off.
  EXPECT_EQ(recorded[0].lines, (std::vector<std::pair<Milliseconds, std::string>>{{0, "ST,GS,+1 lb"}, {7, "line\twith a tab"}}));
  // Bare lines come every 100 ms; timed ones at their time.
  const auto bare = readRecording("LF=1\nLF=2\n\n350\tLF=3\n");
  ASSERT_EQ(bare.size(), 1u);
  EXPECT_EQ(bare[0].lines,
            (std::vector<std::pair<Milliseconds, std::string>>{{0, "LF=1"}, {100, "LF=2"}, {350, "LF=3"}}));
}

}  // namespace
}  // namespace balanzo
