// The feed's sources as the live options name them: each --live SOURCE
// opened on this platform, or the sources of the --replay recording.
#pragma once

#include <memory>
#include <vector>

#include "live/live_feed.h"
#include "live/live_options.h"
#include "settings/file_ops.h"

namespace balanzo {

// Plain sources (no CORNER=) among four take the corners in --order, one
// each, for lines without corners; a single plain source has none.
// Throws FatalError("SOURCE: reason", 255) for a source or a recording that
// cannot be opened.
std::vector<FeedSource> openFeedSources(const LiveOptions& options, FileOps& files, const Clock& clock);

// The --record file, made anew; nothing without --record. Throws
// FatalError("FILE: reason", 255) when it cannot be made.
std::unique_ptr<LineRecorder> openRecorder(const LiveOptions& options);

}  // namespace balanzo
