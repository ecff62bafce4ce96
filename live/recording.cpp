/*
 * Writes recordings as tab-separated text, reads them back and plays them. readRecording gathers
 * the lines by source in a map keyed by index and returns the sources in index order, whatever
 * order the text has them in. ReplaySource takes one of them and moves a cursor through its lines
 * as the clock passes their times. The start time comes from startAt or else from the first read.
 */
#include "live/recording.h"

#include <charconv>
#include <map>

namespace balanzo {

namespace {

constexpr Milliseconds kUntimedStepMs = 100;

// Takes only a whole, non-negative decimal that fits 64 bits: 12 passes, while an empty text, -5,
// 12x and an overflowing number fail.
bool readNumber(std::string_view text, std::int64_t& value) {
  if (text.empty()) return false;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  return result.ec == std::errc{} && result.ptr == text.data() + text.size() && value >= 0;
}

}  // namespace

std::string recordedSource(std::size_t index, std::optional<Corner> corner, std::string_view name) {
  std::string text = "source\t" + std::to_string(index) + "\t";
  text += corner ? std::string(cornerName(*corner)) : std::string("-");
  text.append("\t").append(name).append("\n");
  return text;
}

std::string recordedLine(Milliseconds sinceStartMs, std::size_t index, std::string_view line) {
  std::string text = std::to_string(sinceStartMs) + "\t" + std::to_string(index) + "\t";
  text.append(line).append("\n");
  return text;
}

std::vector<RecordedSource> readRecording(std::string_view text) {
  std::map<std::int64_t, RecordedSource> sources;
  // One step before zero, so that a first bare line falls at -100 + 100 = 0 ms.
  Milliseconds lastMs = -kUntimedStepMs;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;

    const std::size_t tab = line.find('\t');
    const std::string_view first = line.substr(0, tab);
    // Without the check, npos + 1 would wrap to 0 and give the whole line again.
    const std::string_view rest = tab == std::string_view::npos ? std::string_view{} : line.substr(tab + 1);
    const std::size_t tab2 = rest.find('\t');
    const std::string_view second = rest.substr(0, tab2);
    const std::string_view third = tab2 == std::string_view::npos ? std::string_view{} : rest.substr(tab2 + 1);
    std::int64_t ms = 0;
    std::int64_t index = 0;
    if (first == "source" && tab2 != std::string_view::npos && readNumber(second, index)) {
      // source INDEX CORNER NAME
      const std::size_t tab3 = third.find('\t');
      RecordedSource& source = sources[index];
      source.corner = cornerFromName(third.substr(0, tab3));
      if (tab3 != std::string_view::npos) source.name = third.substr(tab3 + 1);
      continue;
    }
    // Tried before the two-field form: the fields 250, 1, 5.0 go to source 1, while 250, 5.0 go to
    // source 0.
    if (readNumber(first, ms) && tab2 != std::string_view::npos && readNumber(second, index)) {
      sources[index].lines.emplace_back(ms, std::string(third));  // MS INDEX LINE
    } else if (readNumber(first, ms) && tab != std::string_view::npos) {
      sources[0].lines.emplace_back(ms, std::string(rest));  // MS LINE
    } else {
      // Counts from the line before, of whichever source: after one at 250 ms this falls at 350.
      ms = lastMs + kUntimedStepMs;  // a bare line
      sources[0].lines.emplace_back(ms, std::string(line));
    }
    lastMs = ms;
  }
  std::vector<RecordedSource> list;
  for (auto& [index, source] : sources) list.push_back(std::move(source));
  return list;
}

ReplaySource::ReplaySource(RecordedSource recorded, std::string replayName, const Clock& clock)
    : recorded_(std::move(recorded)), name_(std::move(replayName)), clock_(clock) {}

ReadResult ReplaySource::read(std::string& appendTo) {
  if (!start_) start_ = clock_.nowMs();
  const Milliseconds elapsed = clock_.nowMs() - *start_;
  const std::size_t before = appendTo.size();
  // Stops at the first line not yet due, so lines keep their order in the recording even when a
  // later one has an earlier time.
  while (next_ < recorded_.lines.size() && recorded_.lines[next_].first <= elapsed) {
    appendTo.append(recorded_.lines[next_].second).push_back('\n');
    ++next_;
  }
  if (appendTo.size() > before) return {ReadStatus::Data, {}};
  // Reached only when nothing was added: the last lines go out as Data, and End comes with the
  // next read.
  if (next_ == recorded_.lines.size()) return {ReadStatus::End, {}};
  return {ReadStatus::Nothing, {}};
}

std::optional<Milliseconds> ReplaySource::nextReadyMs() const {
  if (!start_) return clock_.nowMs();
  if (next_ == recorded_.lines.size()) return *start_;  // due at once: to report its end
  return *start_ + recorded_.lines[next_].first;
}

}  // namespace balanzo
