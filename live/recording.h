// --record and --replay. A recording is text, one entry a line:
//   # balanzo recording
//   source<TAB>INDEX<TAB>CORNER or -<TAB>NAME     once per source
//   MS<TAB>INDEX<TAB>LINE                          every line received
// MS the milliseconds since the recording began. A file of bare lines (or
// MS<TAB>LINE) plays too, as one source, at 100 ms a line where it has no
// times.
#pragma once

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "live/reading_source.h"

namespace balanzo {

// Writes the recording's lines (the caller owns the file).
class LineRecorder {
 public:
  virtual ~LineRecorder() = default;
  virtual void write(std::string_view text) = 0;
};

// The recording's text of a source's header line and of a line received.
std::string recordedSource(std::size_t index, std::optional<Corner> corner, std::string_view name);
std::string recordedLine(Milliseconds sinceStartMs, std::size_t index, std::string_view line);

// One recorded source: its corner, its name and its lines with their times.
struct RecordedSource {
  std::optional<Corner> corner;
  std::string name;
  std::vector<std::pair<Milliseconds, std::string>> lines;
};

// The sources of a recording's text; lines that fit no entry are skipped.
std::vector<RecordedSource> readRecording(std::string_view text);

// Plays one recorded source at its own pace: the lines fall due at their
// times after the first read (the clock's), and then the source ends.
class ReplaySource : public ReadingSource {
 public:
  ReplaySource(RecordedSource recorded, std::string replayName, const Clock& clock);
  // Every source of one replay starts at the same time.
  void startAt(Milliseconds startMs) { start_ = startMs; }

  ReadResult read(std::string& appendTo) override;
  std::intptr_t waitHandle() const override { return -1; }
  std::optional<Milliseconds> nextReadyMs() const override;
  std::string name() const override { return name_; }

 private:
  RecordedSource recorded_;
  std::string name_;
  const Clock& clock_;
  std::optional<Milliseconds> start_;
  std::size_t next_ = 0;
};

}  // namespace balanzo
