/*
 * Turns a deadline into a time left: until 500 when the clock says 700 gives 0.
 */
#include "live/source_wait.h"

#include <algorithm>

namespace balanzo {

std::optional<Milliseconds> timeLeftMs(std::optional<Milliseconds> untilMs, const Clock& clock, Milliseconds longest) {
  if (!untilMs) return std::nullopt;
  return std::clamp<Milliseconds>(*untilMs - clock.nowMs(), 0, longest);
}

}  // namespace balanzo
