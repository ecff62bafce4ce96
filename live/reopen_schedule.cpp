#include "live/reopen_schedule.h"

namespace balanzo {

void ReopenSchedule::dropped() { dueMs_ = clock_.nowMs() + kReopenDelayMs; }

bool ReopenSchedule::due() const { return clock_.nowMs() >= dueMs_; }

}  // namespace balanzo
