/*
 * Turns each corner's pad readings into one held weight. A reading enters through add, which lets
 * advance apply the elapsed time, screens out faults, holds back a lone stray reading and passes
 * the others to refresh, where the window decides the status. With no reading, advance alone
 * completes a settling or marks a corner stale. Window, held and latest raw weights keep the tare
 * offset in them, so tare and undoTare need only change the offset and recompute the view.
 */
#include "live/corner_settling.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace balanzo {

namespace {

constexpr double kBandFloorLb = 0.5;
constexpr double kBandFloorKg = 0.2;
constexpr double kBandShare = 0.001;

bool sayMoving(const PadReading& reading) { return reading.state == PadState::Moving; }

}  // namespace

CornerSettling::CornerSettling(WeightUnit unit, SettlingRules rules) : unit_(unit), rules_(rules) {}

// The share overtakes the floor at 500 lb or 200 kg: 300 lb gives a band of 0.5, 800 lb one of
// 0.8.
double CornerSettling::band(double value) const {
  const double floor = unit_ == WeightUnit::Lb ? kBandFloorLb : kBandFloorKg;
  return std::max(floor, kBandShare * std::fabs(value));
}

const CornerView& CornerSettling::corner(Corner corner) const { return tracks_[cornerIndex(corner)].view; }

bool CornerSettling::settled() const {
  return std::all_of(tracks_.begin(), tracks_.end(),
                     [](const Track& track) { return track.view.status == CornerStatus::Stable; });
}

// A corner can have two deadlines, the end of its settle time and its staleness; the earliest over
// the corners wins. A waiting or stale corner adds none, since only a new reading moves it on.
std::optional<Milliseconds> CornerSettling::nextChangeMs() const {
  std::optional<Milliseconds> next;
  auto consider = [&next](Milliseconds at) { next = next ? std::min(*next, at) : at; };
  for (const Track& track : tracks_) {
    const CornerView& view = track.view;
    if (view.status == CornerStatus::Settling && track.withinSince) consider(*track.withinSince + rules_.settleMs);
    if (view.lastReadingMs && view.status != CornerStatus::Stale && view.status != CornerStatus::Waiting) {
      consider(*view.lastReadingMs + rules_.staleMs);
    }
  }
  return next;
}

// The window's spread and mean, whether it may count as within the band,
// and the status that follows; a corner settled for the settle time becomes
// stable with the window's mean.
void CornerSettling::refresh(Track& track, Milliseconds nowMs) {
  CornerView& view = track.view;
  if (track.window.empty()) return;
  double low = track.window.front().weight;
  double high = low;
  double sum = 0;
  bool moving = false;
  for (const Sample& sample : track.window) {
    low = std::min(low, sample.weight);
    high = std::max(high, sample.weight);
    sum += sample.weight;
    moving = moving || sample.moving;
  }
  const double mean = sum / static_cast<double>(track.window.size());
  view.spread = high - low;
  if (view.status == CornerStatus::Stable) return;  // held until a reading leaves twice the band
  const bool within = track.window.size() >= rules_.minReadings && view.spread <= band(mean) && !moving;
  if (!within) {
    track.withinSince.reset();
    view.status = CornerStatus::Moving;
    return;
  }
  // The settle time counts from the moment the window first qualifies, not from its oldest
  // reading: with steady readings at 0, 100 and 200 ms it starts at 200 and ends at 1700.
  if (!track.withinSince) track.withinSince = nowMs;
  if (nowMs - *track.withinSince < rules_.settleMs) {
    view.status = CornerStatus::Settling;
    return;
  }
  view.status = CornerStatus::Stable;
  // Kept with the offset still in it, so that tare can take it directly as the new offset.
  track.held = mean;
  view.settled = mean - view.offset;
  view.settledSpread = view.spread;
}

bool CornerSettling::advance(Milliseconds nowMs) {
  bool changed = false;
  for (Track& track : tracks_) {
    const CornerView before = track.view;
    CornerView& view = track.view;
    if (view.lastReadingMs && view.status != CornerStatus::Waiting && view.status != CornerStatus::Stale &&
        nowMs - *view.lastReadingMs >= rules_.staleMs) {
      // A pad back after a drop-out settles anew; the sheet keeps the value
      // it last settled at meanwhile.
      view.status = CornerStatus::Stale;
      view.fault = CornerFault::None;
      track.window.clear();
      track.pending.reset();
      track.withinSince.reset();
      view.spread = 0;
    } else if (view.status == CornerStatus::Settling && track.withinSince &&
               nowMs - *track.withinSince >= rules_.settleMs) {
      refresh(track, nowMs);
    }
    changed = changed || !(before == view);
  }
  return changed;
}

bool CornerSettling::add(const PadReading& reading, Milliseconds nowMs) {
  // Must run before lastReadingMs is renewed, or a gap past the stale time would go unnoticed and
  // old readings would share a window with the new one.
  bool changed = advance(nowMs);
  Track& track = tracks_[cornerIndex(reading.corner)];
  CornerView& view = track.view;
  const CornerView before = view;
  view.lastReadingMs = nowMs;

  // The negative test sets the weight less its offset against the band of the raw weight: with an
  // offset of 100 lb, 99.6 passes as noise and 99.4 is a fault.
  CornerFault fault = CornerFault::None;
  const double weight = reading.weight;
  if (reading.state == PadState::Overload) {
    fault = CornerFault::Overload;
  } else if (reading.state == PadState::Invalid || !std::isfinite(weight)) {
    fault = CornerFault::NotANumber;
  } else if (weight - view.offset < -band(weight)) {
    // Noise around an empty (or tared) pad dips below zero by less.
    fault = CornerFault::Negative;
  }
  if (fault != CornerFault::None) {
    view.status = CornerStatus::Fault;
    view.fault = fault;
    // The settled value and track.held outlive a fault; the window starts again from nothing.
    view.latest.reset();
    track.window.clear();
    track.pending.reset();
    track.withinSince.reset();
    view.spread = 0;
    return changed || !(before == view);
  }
  if (view.status == CornerStatus::Fault || view.status == CornerStatus::Stale ||
      view.status == CornerStatus::Waiting) {
    view.status = CornerStatus::Moving;
  }
  view.fault = CornerFault::None;
  view.latest = weight - view.offset;
  track.latestRaw = weight;

  const Sample sample{nowMs, weight, sayMoving(reading)};
  // A reading off the reference is held back one reading: followed by one
  // back near the reference, it was an outlier and is dropped.
  auto offReference = [&](const Sample& candidate) {
    if (track.window.size() < rules_.minReadings) return false;
    // A stable corner is judged by its held weight: at 800 lb the band is 0.8, so 801.5 stays and
    // 801.7 is off.
    if (view.status == CornerStatus::Stable && track.held) {
      return std::fabs(candidate.weight - *track.held) > 2 * band(*track.held);
    }
    std::vector<double>& values = scratch_;
    values.clear();
    for (const Sample& kept : track.window) values.push_back(kept.weight);
    // One odd value barely moves a median, unlike a mean. An even count takes the upper of the two
    // middle values.
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return std::fabs(candidate.weight - *middle) > band(*middle);
  };
  auto accept = [&](const Sample& kept) {
    if (view.status == CornerStatus::Stable && track.held &&
        std::fabs(kept.weight - *track.held) > 2 * band(*track.held)) {
      view.status = CornerStatus::Moving;  // the hold ends; the settled value stays until the next settling
      track.withinSince.reset();
    }
    track.window.push_back(kept);
    // Age never shrinks the window below minReadings, so a slow pad can still settle on readings
    // older than windowMs.
    while (track.window.size() > rules_.minReadings &&
           (track.window.front().ms <= nowMs - rules_.windowMs || track.window.size() > rules_.maxReadings)) {
      track.window.pop_front();
    }
    refresh(track, nowMs);
  };

  if (track.pending) {
    const Sample pending = *track.pending;
    track.pending.reset();
    // Two in a row off the reference are a change, not an outlier; and an
    // outlier is rare: one more within the same window counts as moving.
    const bool outlierBefore = track.lastOutlierMs && pending.ms - *track.lastOutlierMs < rules_.windowMs;
    if (offReference(sample) || outlierBefore) {
      accept(pending);
    } else {
      track.lastOutlierMs = pending.ms;
    }
  }
  // Asked afresh, because accepting the pending reading may have ended the hold and changed the
  // window. After 800, 800, 800 and two readings of 810, the first 810 joins the window but the
  // median is still 800, so the second waits in turn.
  if (offReference(sample)) {
    track.pending = sample;
  } else {
    accept(sample);
  }
  return changed || !(before == view);
}

bool CornerSettling::tare() {
  // Holds the offsets of all four corners, stable or not, as they were before the loop below
  // changes them; undoTare can go back one tare only.
  std::array<double, 4> before{};
  bool any = false;
  for (std::size_t i = 0; i < tracks_.size(); ++i) {
    Track& track = tracks_[i];
    before[i] = track.view.offset;
    any = any || (track.view.status == CornerStatus::Stable && track.held);
  }
  if (!any) return false;
  for (Track& track : tracks_) {
    if (track.view.status != CornerStatus::Stable || !track.held) continue;
    setOffset(track, *track.held);
  }
  offsetsBeforeTare_ = before;
  return true;
}

bool CornerSettling::undoTare() {
  if (!offsetsBeforeTare_) return false;
  for (std::size_t i = 0; i < tracks_.size(); ++i) setOffset(tracks_[i], (*offsetsBeforeTare_)[i]);
  offsetsBeforeTare_.reset();
  return true;
}

// Works from the raw weights, so it serves both ways: a held 412 with offset 412 shows 0, and
// offset 0 brings 412 back. A latest value cleared by a fault stays cleared.
void CornerSettling::setOffset(Track& track, double offset) {
  CornerView& view = track.view;
  view.offset = offset;
  if (track.held) view.settled = *track.held - offset;
  if (view.latest && track.latestRaw) view.latest = *track.latestRaw - offset;
}

}  // namespace balanzo
