/*
 * Turns the live options into the sources a LiveFeed pumps and the recorder it writes to.
 * openFeedSources takes one of two paths: a replay file is read whole and each source recorded in
 * it becomes a ReplaySource, or else each source named in the options is opened for reading.
 * Either way a source leaves with its format options and a hint for the feed's quiet message. A
 * failed read, an empty recording or a record file that cannot be made ends in a FatalError.
 */
#include "live/feed_sources.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/program_errors.h"
#include "live/source_opening.h"
#include "settings/read_file.h"

namespace balanzo {

namespace {

// Ends the feed's "nothing understood from ..." message, after "check". A source that is not tcp:
// is taken to be a serial one, so the rate in use is named.
std::string hintFor(const std::string& source, const LiveOptions& options, std::optional<Corner> corner) {
  std::string hint;
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  if (source.rfind("tcp:", 0) == 0) {
    hint = "the address, the port and the line format (--format)";
  } else {
    hint = "the cable, the baud rate (--baud, now " + std::to_string(options.baud) + ") and the line format (--format)";
  }
  if (!corner) hint += "; a pad of one corner is given as CORNER=SOURCE";
  return hint;
}

std::string readWhole(FileOps& files, const std::string& path) {
  ReadFile file(files, path);
  if (!file.opened().ok()) throw FatalError(path + ": " + file.opened().message(), {}, kFailureStatus);
  std::string text;
  char buffer[16384];
  // An empty chunk with a good status marks the end of the file; a failed read throws instead, so
  // a partial text is not returned.
  for (std::string_view chunk;;) {
    const Status status = file.read(buffer, sizeof buffer, chunk);
    if (!status.ok()) throw FatalError(path + ": " + status.message(), {}, kFailureStatus);
    if (chunk.empty()) return text;
    text.append(chunk);
  }
}

// Owns the open file and closes it when destroyed; copying is deleted because two owners would
// close it twice.
class FileRecorder : public LineRecorder {
 public:
  FileRecorder(std::FILE* file, std::string path) : file_(file), path_(std::move(path)) {}
  FileRecorder(const FileRecorder&) = delete;
  FileRecorder& operator=(const FileRecorder&) = delete;
  ~FileRecorder() override { std::fclose(file_); }

  // Each line whole on the disk as it comes, so that a recording cut short
  // (the program ended by a signal) still plays.
  void write(std::string_view text) override {
    std::fwrite(text.data(), 1, text.size(), file_);
    std::fflush(file_);
  }

 private:
  std::FILE* file_;
  std::string path_;
};

}  // namespace

std::vector<FeedSource> openFeedSources(const LiveOptions& options, FileOps& files, const Clock& clock) {
  std::vector<FeedSource> sources;
  if (!options.replayFile.empty()) {
    std::vector<RecordedSource> recorded = readRecording(readWhole(files, options.replayFile));
    if (recorded.empty()) throw FatalError(options.replayFile + ": no lines to replay", {}, kFailureStatus);
    // One start time for all the recorded sources, so that their lines keep their timing relative
    // to each other.
    const Milliseconds start = clock.nowMs();
    for (RecordedSource& source : recorded) {
      // Copied out first, because the source is moved into the ReplaySource before its corner is
      // needed.
      const std::optional<Corner> corner = source.corner;
      std::string name = options.replayFile;
      if (!source.name.empty()) name += " (" + source.name + ")";
      auto replay = std::make_unique<ReplaySource>(std::move(source), std::move(name), clock);
      replay->startAt(start);
      sources.push_back({std::move(replay), formatOptionsFor(options, corner),
                         "the recording's lines and the line format (--format)"});
    }
    return sources;
  }
  // Holds only for exactly four sources, none with a corner; then order[i] below stays in range.
  // With --order LF,RF,LR,RR the third source gets LR. Otherwise each source keeps its own corner
  // or none.
  const bool fourPlain = options.sources.size() == 4 &&
                         std::none_of(options.sources.begin(), options.sources.end(),
                                      [](const LiveSourceOption& source) { return source.corner.has_value(); });
  for (std::size_t i = 0; i < options.sources.size(); ++i) {
    const LiveSourceOption& option = options.sources[i];
    const std::optional<Corner> corner = fourPlain ? std::optional<Corner>(options.order[i]) : option.corner;
    sources.push_back({openReadingSource(option.source, {options.baud}, clock), formatOptionsFor(options, corner),
                       hintFor(option.source, options, corner)});
  }
  return sources;
}

std::unique_ptr<LineRecorder> openRecorder(const LiveOptions& options) {
  if (options.recordFile.empty()) return nullptr;
  std::FILE* file = std::fopen(options.recordFile.c_str(), "w");
  if (file == nullptr) {
    throw FatalError(options.recordFile + ": " + std::strerror(errno), {}, kFailureStatus);
  }
  auto recorder = std::make_unique<FileRecorder>(file, options.recordFile);
  // Written here so that it comes before the source lines the LiveFeed constructor records.
  recorder->write("# balanzo recording\n");
  return recorder;
}

}  // namespace balanzo
