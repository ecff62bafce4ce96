// One wait for keys, as both backends make it: the caller's timeout merged
// with the key decoder's pause, so that a held Escape becomes a key on time
// while the wait goes on. Pure: times go in, how long to block comes out.
#pragma once

#include <algorithm>
#include <cstdint>

#include "terminal/key_decoder.h"

namespace balanzo {

class KeyWait {
 public:
  // A wait of timeoutMs (negative: without limit) from startMs on.
  KeyWait(int timeoutMs, std::int64_t startMs) : timeoutMs_(timeoutMs), startMs_(startMs) {}

  // How long the next block may last at nowMs (-1: without limit): what is
  // left of the timeout, and no longer than until the decoder's held bytes
  // are due.
  int blockMs(std::int64_t nowMs, const KeyDecoder& decoder) const {
    int wait = timeoutMs_ < 0 ? -1 : static_cast<int>(std::max<std::int64_t>(0, startMs_ + timeoutMs_ - nowMs));
    return atMost(wait, decoder.msUntilExpiry(nowMs));
  }

  // The timeout has passed at nowMs.
  bool over(std::int64_t nowMs) const { return timeoutMs_ >= 0 && nowMs - startMs_ >= timeoutMs_; }

  // `wait` (-1: without limit), but no longer than `limit` (-1: none).
  static int atMost(int wait, int limit) {
    if (limit < 0) return wait;
    return wait < 0 ? limit : std::min(wait, limit);
  }

 private:
  int timeoutMs_;
  std::int64_t startMs_;
};

}  // namespace balanzo
