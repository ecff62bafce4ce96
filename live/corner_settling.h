// When each corner has settled, from the readings and their arrival times
// (milliseconds of a clock the caller owns; nothing here reads a clock).
//
// Per corner: the readings of the last window (1 s, and at least the last
// three); a lone reading that leaves the band and is followed by one back
// inside it is an outlier and dropped (one a window: a second counts). The band is the larger of 0.5 lb
// (0.2 kg in kg) and 0.1 % of the reading. A corner settles when its
// window's spread has stayed within the band for the settle time (1.5 s)
// with at least three readings and no reading the pad called moving; its
// value (the window's mean) is then shown and held until a reading leaves
// twice the band around it. Nothing for 2 s: stale. An overload, a weight
// below minus the band or a reading that is not a number is a fault, never
// settled.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "live/pad_reading.h"

namespace balanzo {

using Milliseconds = std::int64_t;

struct SettlingRules {
  Milliseconds windowMs = 1000;
  std::size_t minReadings = 3;
  // A source far faster than any pad (2,000 lines a second) keeps its last
  // readings only, so that each reading costs the same.
  std::size_t maxReadings = 256;
  Milliseconds settleMs = 1500;
  Milliseconds staleMs = 2000;
};

// What a corner is doing, as the status line tells it.
enum class CornerStatus : std::uint8_t {
  Waiting,   // no reading yet
  Moving,    // the readings spread beyond the band, or the pad says so
  Settling,  // within the band, not yet for the settle time
  Stable,    // settled, the shown value held
  Stale,     // nothing for the stale time
  Fault,     // the last reading was an overload, negative or not a number
};

enum class CornerFault : std::uint8_t { None, Overload, Negative, NotANumber };

struct CornerView {
  CornerStatus status = CornerStatus::Waiting;
  CornerFault fault = CornerFault::None;
  // The last settled value, tare offset taken off: what the sheet may hold.
  std::optional<double> settled;
  // The latest reading, tare offset taken off (for showing while moving).
  std::optional<double> latest;
  // The window's spread (largest minus smallest, outliers dropped), and at
  // the last settling the spread it settled with.
  double spread = 0;
  double settledSpread = 0;
  double offset = 0;  // the tare offset
  std::optional<Milliseconds> lastReadingMs;

  bool operator==(const CornerView&) const = default;
};

class CornerSettling {
 public:
  // `unit` is the unit of every reading given (the feed converts them).
  explicit CornerSettling(WeightUnit unit, SettlingRules rules = {});

  // A reading of reading.corner (its unit already `unit`) arrived at `nowMs`
  // (times never go back). True when what the corner shows changed.
  bool add(const PadReading& reading, Milliseconds nowMs);
  // Time passed with no reading: settling completes, staleness begins. True
  // when what any corner shows changed.
  bool advance(Milliseconds nowMs);

  const CornerView& corner(Corner corner) const;
  // All four corners stable together.
  bool settled() const;
  // The earliest time after the last add/advance at which a corner's state
  // changes with no new reading; nothing when none will.
  std::optional<Milliseconds> nextChangeMs() const;

  // The band of a value, in `unit`.
  double band(double value) const;

  // Zeroes the stable corners (their settled value becomes the offset, on
  // top of the one they had); false when none is stable. undoTare puts the
  // offsets before the last tare back; false when there is nothing to undo.
  bool tare();
  bool undoTare();

  WeightUnit unit() const { return unit_; }
  // The unit, for a feed that learns it from the first line naming one.
  void setUnit(WeightUnit unit) { unit_ = unit; }

 private:
  struct Sample {
    Milliseconds ms;
    double weight;
    bool moving;  // the pad said so
  };
  struct Track {
    std::deque<Sample> window;
    std::optional<Sample> pending;  // a reading off the band, not yet judged
    std::optional<Milliseconds> lastOutlierMs;
    std::optional<Milliseconds> withinSince;
    std::optional<double> held;        // the settled value before the offset
    std::optional<double> latestRaw;   // the latest reading before the offset
    CornerView view;
  };

  void refresh(Track& track, Milliseconds nowMs);
  static void setOffset(Track& track, double offset);

  WeightUnit unit_;
  SettlingRules rules_;
  std::array<Track, 4> tracks_;
  std::optional<std::array<double, 4>> offsetsBeforeTare_;
  std::vector<double> scratch_;  // the median's copy of a window
};

}  // namespace balanzo
