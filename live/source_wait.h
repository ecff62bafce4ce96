// Waiting for the sources alone, for commands that have no terminal (balanzo
// read): until a wait handle is ready or the clock reaches `untilMs`. The
// program's screens wait through the console instead, keys and sources
// together. Each platform defines hostSourceWait (posix/: poll; windows/:
// WaitForMultipleObjects; web/: no sources, returns at once).
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "live/reading_source.h"

namespace balanzo {

class SourceWait {
 public:
  virtual ~SourceWait() = default;
  // Returns when one of `handles` is ready, at `untilMs` by `clock` (at
  // once when that has passed), or when a signal interrupts. With no handle
  // and no time it returns at once.
  virtual void wait(std::span<const std::intptr_t> handles, std::optional<Milliseconds> untilMs,
                    const Clock& clock) = 0;
};

SourceWait& hostSourceWait();

// The time a wait has until `untilMs` by `clock`: 0 when that has passed, at
// most `longest` (the most the platform's wait takes); nothing with no time.
std::optional<Milliseconds> timeLeftMs(std::optional<Milliseconds> untilMs, const Clock& clock, Milliseconds longest);

}  // namespace balanzo
