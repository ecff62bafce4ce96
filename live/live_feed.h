// The live feed: the sources, each with its line splitter and its format
// options, the parsing, the units converted to the sheet's, the settling
// of the four corners, and the recording. pump() reads what the sources
// have; the program waits on waitHandles() and nextWakeMs() between pumps.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "live/corner_settling.h"
#include "live/line_splitter.h"
#include "live/pad_formats.h"
#include "live/reading_source.h"
#include "live/recording.h"

namespace balanzo {

struct FeedSource {
  std::unique_ptr<ReadingSource> source;
  FormatOptions format;  // its corner for a one-pad source among them
  // What to check when nothing is understood from it ("the cable, the baud
  // rate (--baud, now 9600) and the line format (--format)").
  std::string hint;
};

struct FeedSettings {
  // The sheet's, every reading converted to it; nothing: the first unit a
  // line names (lines before it are taken as they are).
  std::optional<WeightUnit> unit;
  SettlingRules rules;
  // A source that gave nothing understood for this long is told of.
  Milliseconds quietMs = 5000;
};

class LiveFeed {
 public:
  // `recorder` may be null; the feed does not own it.
  LiveFeed(std::vector<FeedSource> sources, FeedSettings settings, Milliseconds startMs,
           LineRecorder* recorder = nullptr);

  // Reads every source, parses the lines, settles, and lets time pass to
  // `nowMs`. True when anything the screen shows changed (a corner, a
  // message).
  bool pump(Milliseconds nowMs);

  // What to wait on: each source's wait handle (those not -1), and the
  // earliest time anything changes without input (settling, staleness, a
  // source's next bytes or retry, the quiet message).
  std::vector<std::intptr_t> waitHandles() const;
  std::optional<Milliseconds> nextWakeMs() const;

  // The unit of the readings settled, once known.
  std::optional<WeightUnit> unit() const { return unit_; }

  const CornerSettling& settling() const { return settling_; }
  CornerSettling& settling() { return settling_; }

  // The sources' names, and which source gave a corner its last reading.
  std::size_t sourceCount() const { return sources_.size(); }
  std::string sourceName(std::size_t index) const;
  std::optional<std::size_t> sourceOf(Corner corner) const;

  // The messages for the screen, oldest first, each once: a source quiet
  // ("nothing understood from SOURCE in 5 s: check ..."), a unit that
  // differs from the sheet's, a source's failure. takeMessages() hands
  // them over and clears them.
  std::vector<std::string> takeMessages();
  const std::vector<std::string>& messages() const { return messages_; }

  // Every source has ended (a recording played out).
  bool ended() const;

 private:
  struct Source {
    FeedSource feed;
    LineSplitter splitter;
    std::string bytes;
    Milliseconds lastUnderstoodMs = 0;
    bool quietTold = false;
    bool unitTold = false;
    bool ended = false;
    std::string lastError;
  };

  void takeLine(std::size_t index, std::string_view line, Milliseconds nowMs, bool& changed);

  std::vector<Source> sources_;
  FeedSettings settings_;
  std::optional<WeightUnit> unit_;
  CornerSettling settling_;
  Milliseconds startMs_;
  LineRecorder* recorder_;
  std::array<std::optional<std::size_t>, 4> sourceOfCorner_{};
  std::vector<std::string> messages_;
};

}  // namespace balanzo
