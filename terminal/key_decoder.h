// Turns the bytes a terminal sends into PC key codes. Pure: bytes and the
// time they arrived go in, keys come out; it never reads anything itself.
//
// A byte of a sequence that may go on (ESC, ESC [, half a UTF-8 character)
// is held until the next bytes show what it is, or until kEscapeTimeoutMs
// pass without more input: a lone ESC is then the Escape key.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/key.h"

namespace balanzo {

// The scan code of every key that has none of its own (Alt combinations,
// arrows with Shift, unknown sequences, characters outside the PC set):
// the line editor beeps on it.
inline constexpr std::uint8_t kUnknownKeyScan = 255;
inline constexpr Key kUnknownKey = scanKey(kUnknownKeyScan);

inline constexpr std::int64_t kEscapeTimeoutMs = 50;
// A sequence longer than this is garbage: it becomes one unknown key and the
// rest of it is dropped.
inline constexpr std::size_t kMaxSequenceLength = 32;

// How bytes 128 to 255 are read: as UTF-8, or one byte per character
// (ISO 8859-1) where the locale is not UTF-8.
enum class InputEncoding { Utf8, Latin1 };

class KeyDecoder {
 public:
  explicit KeyDecoder(InputEncoding encoding = InputEncoding::Utf8) : encoding_(encoding) {}

  // Decodes bytes that arrived at nowMs and appends every complete key.
  void feed(std::string_view bytes, std::int64_t nowMs, std::vector<Key>& keys);
  // Time has passed without input: a held sequence whose last byte came
  // kEscapeTimeoutMs or more ago is resolved (ESC alone becomes Escape).
  void expire(std::int64_t nowMs, std::vector<Key>& keys);
  // The input has ended: whatever is held is resolved now.
  void finish(std::vector<Key>& keys);

  bool holding() const { return state_ != State::Ground; }
  // Milliseconds until expire() would resolve the held bytes: 0 when due,
  // -1 when nothing is held.
  int msUntilExpiry(std::int64_t nowMs) const;

 private:
  enum class State { Ground, Escape, Csi, LinuxFunction, Ss3, Utf8, Swallow };

  void step(std::uint8_t byte, std::vector<Key>& keys);
  void ground(std::uint8_t byte, std::vector<Key>& keys);
  void afterEscape(std::uint8_t byte, std::vector<Key>& keys);
  void inControlSequence(std::uint8_t byte, std::vector<Key>& keys);
  void inLinuxFunction(std::uint8_t byte, std::vector<Key>& keys);
  void inUtf8(std::uint8_t byte, std::vector<Key>& keys);
  void swallowing(std::uint8_t byte, std::vector<Key>& keys);
  void startUtf8(std::uint8_t lead, std::vector<Key>& keys);
  // A byte that cannot continue the held sequence: the sequence becomes one
  // unknown key and the byte starts afresh.
  void abandon(std::uint8_t byte, std::vector<Key>& keys);
  void resolveHeld(std::vector<Key>& keys);
  void enter(State state) { state_ = state; }

  InputEncoding encoding_;
  State state_ = State::Ground;
  std::string body_;          // parameter and intermediate bytes of CSI / SS3
  std::size_t length_ = 0;    // bytes of the held sequence, ESC included
  std::int64_t lastByteMs_ = 0;
  char32_t utf8Value_ = 0;
  int utf8Remaining_ = 0;
  std::uint8_t utf8Low_ = 0x80;
  std::uint8_t utf8High_ = 0xBF;
};

// The key of a complete sequence: `introducer` is '[' (CSI) or 'O' (SS3),
// `body` the parameter and intermediate bytes, `final` the last byte. The
// Linux console's ESC [ [ x is the CSI with the body "[".
inline constexpr std::string_view kLinuxFunctionBody = "[";
Key keyOfSequence(char introducer, std::string_view body, char final);

}  // namespace balanzo
