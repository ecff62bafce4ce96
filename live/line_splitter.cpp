/*
 * Assembles lines one byte at a time, keeping its state between calls so that a line, or a CR LF
 * pair, may be split across two reads.
 */
#include "live/line_splitter.h"

namespace balanzo {

bool LineSplitter::take(char byte, std::string_view& line) {
  // The line given last is a view into pending_, so clearing waits until the next byte.
  if (lineGiven_) {
    pending_.clear();
    lineGiven_ = false;
  }
  const bool lf = byte == '\n';
  if (lf && afterCr_) {  // the LF of CR LF: the line ended at the CR
    afterCr_ = false;
    return false;
  }
  afterCr_ = byte == '\r';
  if (lf || afterCr_) {
    const bool give = !overlong_ && !pending_.empty();
    overlong_ = false;
    if (!give) {
      pending_.clear();
      return false;
    }
    line = pending_;
    lineGiven_ = true;
    return true;
  }
  if (overlong_) return false;
  // The 4097th byte condemns the line; what follows is skipped up to its end.
  if (pending_.size() == kMaxLineBytes) {
    overlong_ = true;
    ++dropped_;
    pending_.clear();
    return false;
  }
  pending_.push_back(byte);
  return false;
}

}  // namespace balanzo
