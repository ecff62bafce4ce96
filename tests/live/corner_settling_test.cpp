// The settling of the corners: timestamped sequences of readings and the
// exact times at which each corner's state changes. Between readings time
// passes only to nextChangeMs(), as the program's wait lets it, so a state
// that changes late or never shows what nextChangeMs() promised.
#include "live/corner_settling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace balanzo {
namespace {

std::string statusWord(CornerStatus status) {
  switch (status) {
    case CornerStatus::Waiting: return "waiting";
    case CornerStatus::Moving: return "moving";
    case CornerStatus::Settling: return "settling";
    case CornerStatus::Stable: return "stable";
    case CornerStatus::Stale: return "stale";
    case CornerStatus::Fault: return "fault";
  }
  return "";
}

// "1660 LF stable": a change of state at its time.
using Changes = std::vector<std::string>;

class Readings {
 public:
  explicit Readings(WeightUnit unit = WeightUnit::Lb) : settling(unit) {}

  // Lets time pass to `ms` as the program's wait would: woken only at the
  // times nextChangeMs() gives.
  void until(Milliseconds ms) {
    while (const auto next = settling.nextChangeMs()) {
      if (*next > ms) break;
      ASSERT_GE(*next, now_) << "a change promised in the past";
      now_ = *next;
      settling.advance(*next);
      note(*next);
      ASSERT_NE(settling.nextChangeMs(), next) << "no progress at " << *next;
    }
    now_ = ms;
  }

  void feed(Milliseconds ms, Corner corner, double weight, PadState state = PadState::Unknown) {
    until(ms);
    settling.add({corner, weight, WeightUnit::Lb, state}, ms);
    note(ms);
  }

  // Readings every `period` ms from `from` up to and including `to`.
  void series(Milliseconds from, Milliseconds to, Milliseconds period, Corner corner,
              const std::function<double(int)>& weightOfIndex, PadState state = PadState::Unknown) {
    int index = 0;
    for (Milliseconds ms = from; ms <= to; ms += period) feed(ms, corner, weightOfIndex(index++), state);
  }

  // Changes since the last call.
  Changes changes() { return std::exchange(changes_, {}); }

  CornerSettling settling;

 private:
  void note(Milliseconds ms) {
    for (Corner corner : kCorners) {
      const CornerStatus now = settling.corner(corner).status;
      CornerStatus& was = last_[cornerIndex(corner)];
      if (now == was) continue;
      changes_.push_back(std::to_string(ms) + " " + std::string(cornerName(corner)) + " " + statusWord(now));
      was = now;
    }
  }

  std::array<CornerStatus, 4> last_{};
  Changes changes_;
  Milliseconds now_ = 0;
};

// Noise of +-0.2 around `centre`, the same every run.
std::function<double(int)> noisy(double centre) {
  return [centre](int i) { return centre + 0.2 * ((i % 3) - 1); };
}

// Settled at 694 lb (band 0.694) by 1660: readings every 80 ms from 0.
void settleAt694(Readings& run, Milliseconds to = 2000) {
  run.series(0, to, 80, Corner::LF, noisy(694));
  ASSERT_EQ(run.changes(), (Changes{"0 LF moving", "160 LF settling", "1660 LF stable"}));
}

TEST(CornerSettling, StepWithNoiseSettlesAtExactTimes) {
  Readings run;
  settleAt694(run, 2960);
  EXPECT_NEAR(*run.settling.corner(Corner::LF).settled, 694, 0.05);
  EXPECT_LE(run.settling.corner(Corner::LF).settledSpread, 0.4 + 1e-9);
  // The step: the first reading off is held back, the second confirms it.
  run.series(3040, 6000, 80, Corner::LF, noisy(720));
  // The window keeps the 694 of 2960 until the reading at 4000 (1 s later).
  EXPECT_EQ(run.changes(), (Changes{"3120 LF moving", "4000 LF settling", "5500 LF stable"}));
  EXPECT_NEAR(*run.settling.corner(Corner::LF).settled, 720, 0.05);
}

TEST(CornerSettling, BoltTurnTransientThenNewValue) {
  Readings run;
  settleAt694(run, 2960);
  const double transient[] = {699, 689, 705, 696.5};
  run.series(3040, 3280, 80, Corner::LF, [&](int i) { return transient[i]; });
  // While it moves, the sheet keeps the last settled value.
  EXPECT_NEAR(*run.settling.corner(Corner::LF).settled, 694, 0.05);
  run.series(3360, 6000, 80, Corner::LF, [](int) { return 696.5; });
  // The last transient reading (705 at 3200) leaves the window at 4240.
  EXPECT_EQ(run.changes(), (Changes{"3120 LF moving", "4240 LF settling", "5740 LF stable"}));
  EXPECT_EQ(*run.settling.corner(Corner::LF).settled, 696.5);
  EXPECT_EQ(run.settling.corner(Corner::LF).settledSpread, 0);
}

TEST(CornerSettling, HoldsWithinTwiceTheBandAndFollowsADrift) {
  Readings run;
  run.series(0, 2000, 100, Corner::RR, [](int) { return 300; });  // band 0.5 below 500 lb
  EXPECT_EQ(run.changes(), (Changes{"0 RR moving", "200 RR settling", "1700 RR stable"}));
  // A drift of 0.125 lb a reading: held while within 1 lb of 300, then
  // moving (the reading at 3000 confirms the one at 2900), and the window
  // spreads beyond the band for as long as it drifts.
  run.series(2100, 4000, 100, Corner::RR, [](int i) { return 300 + 0.125 * (i + 1); });
  EXPECT_EQ(run.changes(), (Changes{"3000 RR moving"}));
  EXPECT_EQ(*run.settling.corner(Corner::RR).settled, 300);
  // Drifting by less than the band over the window settles.
  run.series(4100, 7000, 100, Corner::RR, [](int i) { return 303 + 0.03 * i; });
  EXPECT_EQ(run.changes(), (Changes{"5000 RR settling", "6500 RR stable"}));
}

TEST(CornerSettling, OutlierDroppedWhileStableAndWhileSettling) {
  Readings run;
  run.series(0, 480, 80, Corner::LF, noisy(694));
  run.feed(560, Corner::LF, 900);  // while settling
  run.series(640, 2400, 80, Corner::LF, noisy(694));
  // The settle time runs on from 160 as if the outlier had not come.
  EXPECT_EQ(run.changes(), (Changes{"0 LF moving", "160 LF settling", "1660 LF stable"}));
  const CornerView held = run.settling.corner(Corner::LF);
  run.feed(2480, Corner::LF, 100);  // while stable
  run.series(2560, 3000, 80, Corner::LF, noisy(694));
  EXPECT_EQ(run.changes(), Changes{});
  EXPECT_EQ(run.settling.corner(Corner::LF).settled, held.settled);
  EXPECT_LE(run.settling.corner(Corner::LF).spread, 0.4 + 1e-9);  // the outlier is not in the window
}

TEST(CornerSettling, ReadingsSwingingBetweenTwoValuesAreNoOutliers) {
  Readings run;  // every other reading 3 lb off: moving, whichever the window's middle
  run.series(0, 5000, 100, Corner::LF, [](int i) { return i % 2 == 0 ? 300 : 303; });
  EXPECT_EQ(run.changes(), (Changes{"0 LF moving"}));
}

TEST(CornerSettling, StaleAfterTwoSecondsThenResumes) {
  Readings run;
  settleAt694(run, 2480);
  run.until(10000);
  EXPECT_EQ(run.changes(), (Changes{"4480 LF stale"}));
  EXPECT_FALSE(run.settling.nextChangeMs());  // nothing more to wake for
  EXPECT_NEAR(*run.settling.corner(Corner::LF).settled, 694, 0.05);  // the sheet keeps it
  run.series(10000, 12000, 100, Corner::LF, noisy(694.5));
  EXPECT_EQ(run.changes(), (Changes{"10000 LF moving", "10200 LF settling", "11700 LF stable"}));
  // A drop-out shorter than the stale time changes nothing.
  run.series(13900, 14500, 100, Corner::LF, noisy(694.5));
  EXPECT_EQ(run.changes(), Changes{});
}

TEST(CornerSettling, FaultsFlaggedAndNeverSettled) {
  struct Case {
    PadReading fault;
    CornerFault expected;
  };
  const Case cases[] = {
      {{Corner::RF, 9999.9, WeightUnit::Lb, PadState::Overload}, CornerFault::Overload},
      {{Corner::RF, 0, WeightUnit::Lb, PadState::Overload}, CornerFault::Overload},
      {{Corner::RF, -5, WeightUnit::Lb, PadState::Stable}, CornerFault::Negative},
      {{Corner::RF, std::nan(""), WeightUnit::Lb, PadState::Invalid}, CornerFault::NotANumber},
      {{Corner::RF, std::numeric_limits<double>::infinity(), WeightUnit::Lb, PadState::Unknown},
       CornerFault::NotANumber},
  };
  for (const Case& c : cases) {
    Readings run;
    run.series(0, 2000, 100, Corner::RF, [](int) { return 600; });
    run.changes();
    const auto settledBefore = run.settling.corner(Corner::RF).settled;
    // Faults for 3 s: never stable, and the settled value is not touched.
    for (Milliseconds ms = 2100; ms <= 5000; ms += 100) run.feed(ms, Corner::RF, c.fault.weight, c.fault.state);
    EXPECT_EQ(run.changes(), (Changes{"2100 RF fault"})) << static_cast<int>(c.expected);
    EXPECT_EQ(run.settling.corner(Corner::RF).fault, c.expected);
    EXPECT_EQ(run.settling.corner(Corner::RF).settled, settledBefore);
    EXPECT_FALSE(run.settling.corner(Corner::RF).latest);
    run.series(5100, 7000, 100, Corner::RF, [](int) { return 610; });
    EXPECT_EQ(run.changes(), (Changes{"5100 RF moving", "5300 RF settling", "6800 RF stable"}));
    EXPECT_EQ(run.settling.corner(Corner::RF).fault, CornerFault::None);
  }
}

TEST(CornerSettling, EmptyPadNoiseBelowZeroIsNoFault) {
  Readings run;
  run.series(0, 2000, 100, Corner::LR, [](int i) { return i % 2 == 0 ? -0.3 : 0.1; });
  EXPECT_EQ(run.changes(), (Changes{"0 LR moving", "200 LR settling", "1700 LR stable"}));
  EXPECT_NEAR(*run.settling.corner(Corner::LR).settled, -0.1, 0.05);
}

TEST(CornerSettling, PadSayingMovingKeepsItFromSettling) {
  Readings run;
  run.series(0, 3000, 100, Corner::LF, [](int) { return 694; }, PadState::Moving);
  EXPECT_EQ(run.changes(), (Changes{"0 LF moving"}));
  // Once it says stable, the window must be clear of moving readings: the
  // last at 3000 leaves it at 4000.
  run.series(3100, 6000, 100, Corner::LF, [](int) { return 694; }, PadState::Stable);
  EXPECT_EQ(run.changes(), (Changes{"4000 LF settling", "5500 LF stable"}));
}

TEST(CornerSettling, SlowPadKeepsThreeReadingsInItsWindow) {
  Readings run;  // one reading a second: the window holds the last three
  run.series(0, 5000, 1000, Corner::LF, [](int) { return 694; });
  EXPECT_EQ(run.changes(), (Changes{"0 LF moving", "2000 LF settling", "3500 LF stable"}));
}

TEST(CornerSettling, SettledOnlyWhenAllFourAreStable) {
  Readings run;
  for (Milliseconds ms = 0; ms <= 3000; ms += 50) {
    // Each corner starts 100 ms after the one before.
    for (Corner corner : kCorners) {
      const Milliseconds start = 100 * static_cast<Milliseconds>(cornerIndex(corner));
      if (ms >= start && (ms - start) % 200 == 0) run.feed(ms, corner, 500.0 + 10.0 * static_cast<double>(cornerIndex(corner)));
    }
    if (ms < 2200) {
      EXPECT_FALSE(run.settling.settled()) << ms;
    }
  }
  EXPECT_TRUE(run.settling.settled());
  const Changes changes = run.changes();
  EXPECT_EQ(std::vector<std::string>(changes.end() - 4, changes.end()),
            (Changes{"1900 LF stable", "2000 RF stable", "2100 LR stable", "2200 RR stable"}));
}

TEST(CornerSettling, TareZeroesStableCornersAndUndoes) {
  Readings run;
  EXPECT_FALSE(run.settling.tare());  // nothing stable yet
  EXPECT_FALSE(run.settling.undoTare());
  for (Milliseconds ms = 0; ms <= 2000; ms += 100) {
    run.feed(ms, Corner::LF, 20);
    run.feed(ms, Corner::RF, 22);
    run.feed(ms, Corner::LR, 18 + 3 * (ms % 200 == 0));  // moving
  }
  ASSERT_TRUE(run.settling.tare());
  EXPECT_EQ(run.settling.corner(Corner::LF).settled, 0.0);
  EXPECT_EQ(run.settling.corner(Corner::LF).offset, 20);
  EXPECT_EQ(run.settling.corner(Corner::RF).settled, 0.0);
  EXPECT_EQ(run.settling.corner(Corner::LR).offset, 0);  // not stable: not zeroed
  EXPECT_EQ(run.settling.corner(Corner::RR).offset, 0);
  // Readings after the tare are shown less the offset.
  run.series(2100, 5000, 100, Corner::LF, [](int) { return 520; });
  EXPECT_EQ(run.settling.corner(Corner::LF).settled, 500);
  EXPECT_EQ(run.settling.corner(Corner::LF).latest, 500);
  ASSERT_TRUE(run.settling.undoTare());
  EXPECT_EQ(run.settling.corner(Corner::LF).settled, 520);
  EXPECT_EQ(run.settling.corner(Corner::LF).latest, 520);
  EXPECT_EQ(run.settling.corner(Corner::LF).offset, 0);
  EXPECT_EQ(run.settling.corner(Corner::RF).settled, 22);
  EXPECT_FALSE(run.settling.undoTare());  // one tare, one undo
}

TEST(CornerSettling, BandIsTheLargerOfTheFloorAndATenthOfAPercent) {
  const CornerSettling pounds(WeightUnit::Lb);
  const CornerSettling kilograms(WeightUnit::Kg);
  EXPECT_EQ(pounds.band(0), 0.5);
  EXPECT_EQ(pounds.band(400), 0.5);
  EXPECT_DOUBLE_EQ(pounds.band(694), 0.694);
  EXPECT_DOUBLE_EQ(pounds.band(-1000), 1.0);
  EXPECT_EQ(kilograms.band(150), 0.2);
  EXPECT_DOUBLE_EQ(kilograms.band(315), 0.315);
}

TEST(CornerSettling, NextChangeIsTheSettleOrTheStaleTime) {
  Readings run;
  EXPECT_FALSE(run.settling.nextChangeMs());  // nothing read yet: no wake
  run.feed(0, Corner::LF, 100);
  EXPECT_EQ(run.settling.nextChangeMs(), 2000);
  run.feed(80, Corner::LF, 100);
  run.feed(160, Corner::LF, 100);
  EXPECT_EQ(run.settling.nextChangeMs(), 1660);
  run.feed(200, Corner::RF, 100);  // another corner's stale time is later
  EXPECT_EQ(run.settling.nextChangeMs(), 1660);
  run.until(1700);
  EXPECT_EQ(run.settling.nextChangeMs(), 2160);  // LF's stale time, before RF's at 2200
}

}  // namespace
}  // namespace balanzo
