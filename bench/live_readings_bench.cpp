// The live readings' own cost, with 4 pads at 80 readings a second: one
// line parsed, one reading settled, and the whole feed (read, split, parse,
// convert, settle) for a second of the four pads' lines. The feed's figure
// per second of lines is the share of a core the readings take before
// anything is drawn ("cpu_share" = seconds of CPU per second of lines).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "live/corner_settling.h"
#include "live/live_feed.h"
#include "live/pad_formats.h"

namespace {

using balanzo::Corner;
using balanzo::Milliseconds;

constexpr int kRateHz = 80;
constexpr Milliseconds kPeriodMs = 1000 / kRateHz;

// A pad's reading at step i: steady with a little noise.
double weightAt(std::size_t pad, int i) { return 600.0 + 10.0 * static_cast<double>(pad) + 0.1 * ((i * 7 + static_cast<int>(pad)) % 5 - 2); }

std::string indicatorLine(std::size_t pad, int i) {
  char text[48];
  std::snprintf(text, sizeof text, "ST,GS,%+07.1f lb\r\n", weightAt(pad, i));
  return text;
}

void parseLines(benchmark::State& state, const std::vector<std::string>& lines, balanzo::FormatOptions options) {
  std::size_t i = 0;
  for (auto _ : state) {
    auto parsed = balanzo::parsePadLine(lines[i++ % lines.size()], options);
    benchmark::DoNotOptimize(parsed);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

void BM_ParseOwnLine(benchmark::State& state) {
  parseLines(state, {"LF=694.2 RF=606.0 LR=670.1 RR=585.3 U=lb S=1", "LF=694.3 RF=605.9 LR=670.1 RR=585.2 U=lb S=1"}, {});
}
BENCHMARK(BM_ParseOwnLine);

void BM_ParseJsonLine(benchmark::State& state) {
  parseLines(state, {R"({"LF":694.2,"RF":606,"LR":670.1,"RR":585.3,"unit":"lb","stable":true})"}, {});
}
BENCHMARK(BM_ParseJsonLine);

void BM_ParseIndicatorLine(benchmark::State& state) {
  balanzo::FormatOptions options;
  options.padCorner = Corner::LR;
  // The indicator is the last format tried: the costliest line to recognise.
  parseLines(state, {"ST,GS,+0694.2 lb", "US,GS,+0694.3 lb"}, options);
}
BENCHMARK(BM_ParseIndicatorLine);

void BM_SettleOneReading(benchmark::State& state) {
  balanzo::CornerSettling settling(balanzo::WeightUnit::Lb);
  Milliseconds now = 0;
  int i = 0;
  for (auto _ : state) {
    const std::size_t pad = static_cast<std::size_t>(i % 4);
    if (pad == 0) now += kPeriodMs;
    benchmark::DoNotOptimize(settling.add({balanzo::kCorners[pad], weightAt(pad, i / 4), balanzo::WeightUnit::Lb,
                                           balanzo::PadState::Stable},
                                          now));
    ++i;
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_SettleOneReading);

// A pad's lines handed over one read at a time, as a serial device gives them.
class QueuedSource : public balanzo::ReadingSource {
 public:
  balanzo::ReadResult read(std::string& appendTo) override {
    if (queue.empty()) return {};
    appendTo += queue.front();
    queue.pop_front();
    return {balanzo::ReadStatus::Data, {}};
  }
  std::intptr_t waitHandle() const override { return 3; }
  std::string name() const override { return "/dev/ttyUSB0"; }
  std::deque<std::string> queue;
};

// One iteration: a second of four indicator pads at 80 Hz, each line pumped
// as it arrives (320 pumps), as the program's wait would wake for each.
void BM_FeedFourPadsOneSecond(benchmark::State& state) {
  std::vector<QueuedSource*> pads;
  std::vector<balanzo::FeedSource> sources;
  for (Corner corner : balanzo::kCorners) {
    auto source = std::make_unique<QueuedSource>();
    pads.push_back(source.get());
    balanzo::FormatOptions format;
    format.padCorner = corner;
    sources.push_back({std::move(source), format, "the cable"});
  }
  balanzo::LiveFeed feed(std::move(sources), {balanzo::WeightUnit::Kg, {}, 5000}, 0);
  Milliseconds now = 0;
  int step = 0;
  std::int64_t changes = 0;
  for (auto _ : state) {
    for (int i = 0; i < kRateHz; ++i, ++step) {
      now += kPeriodMs;
      for (std::size_t pad = 0; pad < pads.size(); ++pad) {
        pads[pad]->queue.push_back(indicatorLine(pad, step));
        changes += feed.pump(now) ? 1 : 0;
      }
    }
  }
  benchmark::DoNotOptimize(changes);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kRateHz * 4);
  state.counters["cpu_share"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FeedFourPadsOneSecond)->Unit(benchmark::kMillisecond);

}  // namespace
