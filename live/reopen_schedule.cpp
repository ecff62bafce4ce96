/*
 * Keeps a single due time: a drop at 5000 ms sets it to 6000, replacing the earlier one.
 */
#include "live/reopen_schedule.h"

namespace balanzo {

void ReopenSchedule::dropped() { dueMs_ = clock_.nowMs() + kReopenDelayMs; }

bool ReopenSchedule::due() const { return clock_.nowMs() >= dueMs_; }

std::optional<Milliseconds> ReopenSchedule::nextReadyMs(bool open) const {
  if (open) return std::nullopt;
  return dueMs_;
}

}  // namespace balanzo
