/*
 * Carries bytes from the sources to settled corner weights. Each pump first lets time pass in the
 * settling, then reads the sources in turn; their bytes go through each source's splitter to
 * takeLine, which records, parses and converts them and hands the readings to the settling.
 * Messages for the screen gather along the way until takeMessages() collects them. Between pumps,
 * waitHandles() and nextWakeMs() tell the caller what to wait for.
 */
#include "live/live_feed.h"

#include <algorithm>
#include <utility>

namespace balanzo {

namespace {

// A source's bytes taken in one pump at most: a source sending faster than
// the program reads waits for the next pump (its wait handle stays ready).
constexpr std::size_t kBytesPerPump = 64 * 1024;

// Rounds to the nearest tenth and leaves out a zero tenth: 5000 gives \"5\", while 1250 gives
// (1250 + 50) / 100 = 13 tenths, \"1.3\".
std::string seconds(Milliseconds ms) {
  const Milliseconds tenths = (ms + 50) / 100;
  std::string text = std::to_string(tenths / 10);
  if (tenths % 10 != 0) {
    text += '.';
    text += static_cast<char>('0' + tenths % 10);
  }
  return text;
}

}  // namespace

LiveFeed::LiveFeed(std::vector<FeedSource> sources, FeedSettings settings, Milliseconds startMs,
                   LineRecorder* recorder)
    : settings_(settings),
      unit_(settings.unit),
      settling_(settings.unit.value_or(WeightUnit::Lb), settings.rules), startMs_(startMs), recorder_(recorder) {
  sources_.reserve(sources.size());
  for (FeedSource& feed : sources) {
    Source source;
    source.feed = std::move(feed);
    // Quiet time counts from the start, so a source that has sent nothing yet still gets the full
    // quietMs.
    source.lastUnderstoodMs = startMs;
    sources_.push_back(std::move(source));
  }
  // The sources are recorded before any line, since the recorded lines refer to them by index.
  if (recorder_ != nullptr) {
    for (std::size_t i = 0; i < sources_.size(); ++i) {
      recorder_->write(recordedSource(i, sources_[i].feed.format.padCorner, sourceName(i)));
    }
  }
}

std::string LiveFeed::sourceName(std::size_t index) const { return sources_[index].feed.source->name(); }

std::optional<std::size_t> LiveFeed::sourceOf(Corner corner) const { return sourceOfCorner_[cornerIndex(corner)]; }

bool LiveFeed::ended() const {
  return std::all_of(sources_.begin(), sources_.end(), [](const Source& source) { return source.ended; });
}

std::vector<std::string> LiveFeed::takeMessages() { return std::exchange(messages_, {}); }

void LiveFeed::takeLine(std::size_t index, std::string_view line, Milliseconds nowMs, bool& changed) {
  Source& source = sources_[index];
  // Recorded before parsing, so lines that are not understood are kept too; the time is relative
  // to the feed's start.
  if (recorder_ != nullptr) recorder_->write(recordedLine(nowMs - startMs_, index, line));
  const auto parsed = parsePadLine(line, source.feed.format);
  if (!parsed) return;
  source.lastUnderstoodMs = nowMs;
  source.quietTold = false;
  for (PadReading reading : parsed->all()) {
    // Without a unit in the settings, the first one named becomes the target for good. Until then
    // the target is lb, and a reading without a unit counts as already in the target.
    if (!unit_ && reading.unit) {
      unit_ = reading.unit;
      settling_.setUnit(*unit_);
    }
    const WeightUnit target = unit_.value_or(WeightUnit::Lb);
    const WeightUnit unit = reading.unit.value_or(target);
    if (unit != target && !source.unitTold) {
      source.unitTold = true;
      messages_.push_back("readings from " + sourceName(index) + " are in " + std::string(unitName(unit)) +
                          ", converted to the sheet's " + std::string(unitName(target)));
      changed = true;
    }
    reading.weight = convertWeight(reading.weight, unit, target);
    reading.unit = target;
    if (settling_.add(reading, nowMs)) changed = true;
    sourceOfCorner_[cornerIndex(reading.corner)] = index;
  }
}

bool LiveFeed::pump(Milliseconds nowMs) {
  bool changed = settling_.advance(nowMs);
  for (std::size_t i = 0; i < sources_.size(); ++i) {
    Source& source = sources_[i];
    if (source.ended) continue;
    std::size_t taken = 0;
    // Checked before each read, so the last read may carry the total past the limit.
    while (taken < kBytesPerPump) {
      source.bytes.clear();
      const ReadResult result = source.feed.source->read(source.bytes);
      if (result.status == ReadStatus::Error) {
        // A failure that repeats on every pump is told once. Bytes arriving clear lastError, so
        // the same failure after a recovery is told again.
        if (result.message != source.lastError) {
          source.lastError = result.message;
          messages_.push_back(result.message);
          changed = true;
        }
        break;
      }
      if (result.status == ReadStatus::End) {
        source.ended = true;
        break;
      }
      if (result.status == ReadStatus::Nothing || source.bytes.empty()) break;
      source.lastError.clear();
      taken += source.bytes.size();
      source.splitter.feed(source.bytes, [&](std::string_view line) { takeLine(i, line, nowMs, changed); });
    }
    // Told once per silence: only an understood line resets quietTold, so a source sending lines
    // that cannot be parsed also counts as quiet.
    if (!source.ended && !source.quietTold && nowMs - source.lastUnderstoodMs >= settings_.quietMs) {
      source.quietTold = true;
      messages_.push_back("nothing understood from " + sourceName(i) + " in " + seconds(settings_.quietMs) +
                          " s: check " + source.feed.hint);
      changed = true;
    }
  }
  return changed;
}

std::vector<std::intptr_t> LiveFeed::waitHandles() const {
  std::vector<std::intptr_t> handles;
  for (const Source& source : sources_) {
    if (source.ended) continue;
    const std::intptr_t handle = source.feed.source->waitHandle();
    if (handle != -1) handles.push_back(handle);
  }
  return handles;
}

std::optional<Milliseconds> LiveFeed::nextWakeMs() const {
  std::optional<Milliseconds> next = settling_.nextChangeMs();
  auto consider = [&next](Milliseconds at) { next = next ? std::min(*next, at) : at; };
  for (const Source& source : sources_) {
    if (source.ended) continue;
    if (const auto ready = source.feed.source->nextReadyMs()) consider(*ready);
    // Once the message is out its deadline lies in the past; keeping it would wake the caller at
    // once, over and over.
    if (!source.quietTold) consider(source.lastUnderstoodMs + settings_.quietMs);
  }
  return next;
}

}  // namespace balanzo
