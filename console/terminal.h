// What the console needs from the outside world: keys in, the grid out, a
// bell and a clock. The terminal backends implement it, one a platform
// (terminal/posix/posix_terminal.h, terminal/windows/windows_terminal.h,
// terminal/web/web_terminal.h in a browser), and tests use a scripted one.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "console/key.h"
#include "console/screen_grid.h"

namespace balanzo {

class Terminal {
 public:
  virtual ~Terminal() = default;

  // Waits up to timeoutMs (negative: without limit) for input and appends
  // every key that arrived to `keys`; returns as soon as at least one key is
  // there, or when the time is up. Returns false once the input has ended
  // (no key will ever come again). May throw ProgramExit when the program is
  // asked to end from outside (a terminating signal).
  virtual bool waitForKeys(std::vector<Key>& keys, int timeoutMs) = 0;

  // The same wait, which also ends as soon as one of `sources` is ready to
  // be read: on POSIX a file descriptor readable (or hung up), on Windows a
  // HANDLE signalled, in a browser a serial port's queue of the page's
  // holding bytes; a negative handle is left out. `sourceReady` tells whether
  // one was; keys that came meanwhile are appended as by waitForKeys. Nothing
  // spins or ticks while nothing comes. Without sources it is waitForKeys.
  // A terminal that cannot watch sources (a test's) keeps this default.
  virtual bool waitForKeysOrSources(std::vector<Key>& keys, std::span<const std::intptr_t> /*sources*/, int timeoutMs,
                                    bool& sourceReady) {
    sourceReady = false;
    return waitForKeys(keys, timeoutMs);
  }

  // Brings the real screen up to date with `view`.
  virtual void show(const ScreenView& view) = 0;

  virtual void bell() = 0;

  // Whether keyboard input and screen output are both the terminal.
  virtual bool interactive() const = 0;

  // A monotonic clock in milliseconds.
  virtual std::int64_t nowMs() = 0;

  // The exit status the program has been asked from outside to end with (a
  // terminating signal: 128 and its number), or 0 to go on. Long work that
  // does not wait on the terminal (reading a huge settings file) asks it as
  // it goes.
  virtual int stopStatus() { return 0; }
};

}  // namespace balanzo
