// When a source that dropped (a pad unplugged, a connection closed, an open
// that failed) opens again: a second after each drop, on the source's clock.
// Every platform's sources that reopen themselves go by it.
#pragma once

#include "live/reading_source.h"

namespace balanzo {

// How long a dropped source waits before it opens again.
inline constexpr Milliseconds kReopenDelayMs = 1000;

class ReopenSchedule {
 public:
  explicit ReopenSchedule(const Clock& clock) : clock_(clock) {}

  // The source dropped, or failed to open again, now.
  void dropped();
  // Whether the time to open again has come (at once before any drop).
  bool due() const;
  // When it comes.
  Milliseconds dueMs() const { return dueMs_; }
  // A source's next ready time: nothing while it is open (its wait handle
  // wakes it), when it opens again while it is closed.
  std::optional<Milliseconds> nextReadyMs(bool open) const;

 private:
  const Clock& clock_;
  Milliseconds dueMs_ = 0;
};

}  // namespace balanzo
