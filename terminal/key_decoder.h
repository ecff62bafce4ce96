// Turns the bytes a terminal sends into PC key codes, and takes out of them
// everything the terminal sends that is no key: answers to questions (this
// program's or another program's), mouse and focus reports. Pure: bytes and
// the time they arrived go in, keys and replies come out; it never reads
// anything itself.
//
// The program has no Alt bindings: ESC followed by anything but the
// introducer of a sequence (ESC [, ESC O, ESC P, ESC ]) is the Escape key
// and then that key, however closely they came (tmux and GNU screen hand
// both over in one read).
//
// Bracketed paste (left on by another program): the markers ESC [ 200 ~
// and ESC [ 201 ~ are no keys, and between them Ctrl-C and Escape come from
// the clipboard, not from the user: they are dropped, so a paste can
// neither end the program nor wipe the line. A paste whose end marker never
// comes ends once the input has paused for kPasteGapMs.
//
// Which sequence is what (a report, a paste marker, which key), and the
// order in which that is decided, is key_sequences.h's; this is the byte
// state machine that finds the sequences.
//
// A byte of a sequence that may go on (ESC, ESC [, ESC P ..., half a UTF-8
// character) is held until the next bytes show what it is, or until
// kEscapeTimeoutMs pass without more input: a lone ESC is then the Escape
// key; a sequence or string cut off (an introducer alone among them) is one
// unknown key, never an Escape: a reply or a key's sequence split by a slow
// link must not end the program. While answers to questions are awaited the
// pause is kAnswerPauseMs instead: a reply that comes a byte at a time over
// a slow link is still one reply, not an Escape and the keys of its letters.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/key.h"
#include "terminal/key_sequences.h"

namespace balanzo {

inline constexpr std::int64_t kEscapeTimeoutMs = 50;
inline constexpr std::int64_t kAnswerPauseMs = 500;
// A control sequence longer than this (ESC [ counted) is garbage: it is
// dropped whole, up to its final byte, and is no key. Real answers run
// past 32 bytes (xterm's device attributes among them).
inline constexpr std::size_t kMaxSequenceLength = 256;
// A paste whose end marker has not come by the time the input has paused
// this long is over: Ctrl-C and Escape are the user's again.
inline constexpr std::int64_t kPasteGapMs = 1000;
// The part of a string (DCS, OSC) that is kept; a longer one is still taken
// out of the input whole, up to its end.
inline constexpr std::size_t kMaxStringBody = 256;

// How bytes 128 to 255 are read: as UTF-8, or one byte per character
// (ISO 8859-1) where the locale is not UTF-8.
enum class InputEncoding { Utf8, Latin1 };

struct Decoded {
  InputKind kind = InputKind::Key;
  Key key{};
  std::string body;  // of a reply: what stands between introducer and end

  bool isKey() const { return kind == InputKind::Key; }
  friend bool operator==(const Decoded&, const Decoded&) = default;
};

class KeyDecoder {
 public:
  explicit KeyDecoder(InputEncoding encoding = InputEncoding::Utf8) : encoding_(encoding) {}

  // Decodes bytes that arrived at nowMs and appends every complete key and
  // reply.
  void feed(std::string_view bytes, std::int64_t nowMs, std::vector<Decoded>& out);
  // Time has passed without input: held bytes whose last came the pause
  // (kEscapeTimeoutMs) or more ago are resolved (ESC alone becomes Escape).
  void expire(std::int64_t nowMs, std::vector<Decoded>& out);
  // The input has ended: whatever is held is resolved now.
  void finish(std::vector<Decoded>& out);

  // The same, for a caller that wants the keys alone: replies are dropped.
  void feed(std::string_view bytes, std::int64_t nowMs, std::vector<Key>& keys);
  void expire(std::int64_t nowMs, std::vector<Key>& keys);
  void finish(std::vector<Key>& keys);

  // Whether answers to questions are on their way: the pause is then
  // kAnswerPauseMs. Bytes held since they began under it keep it until they
  // are resolved, so the end of the wait for answers in the middle of a
  // reply (a slow one, or one that comes after the last answer awaited)
  // does not cut the reply into keys.
  void awaitAnswers(bool awaited) { answersAwaited_ = awaited; }

  bool holding() const { return state_ != State::Ground; }
  // Between the markers of a bracketed paste.
  bool pasting() const { return pasting_; }
  // Whether a sequence or string has begun (more than ESC alone is held): a
  // reply may be on its way.
  bool holdingSequence() const;
  // Milliseconds until expire() would resolve the held bytes: 0 when due,
  // -1 when nothing is held.
  int msUntilExpiry(std::int64_t nowMs) const;

 private:
  enum class State { Ground, Escape, Csi, LinuxFunction, Ss3, String, StringEscape, MouseBytes, Utf8, Swallow };

  void step(std::uint8_t byte);
  void ground(std::uint8_t byte);
  void afterEscape(std::uint8_t byte);
  void inControlSequence(std::uint8_t byte);
  void endControlSequence(std::uint8_t finalByte);
  void inLinuxFunction(std::uint8_t byte);
  void inString(std::uint8_t byte);
  void afterStringEscape(std::uint8_t byte);
  void inMouseBytes(std::uint8_t byte);
  void inUtf8(std::uint8_t byte);
  void swallowing(std::uint8_t byte);
  void startUtf8(std::uint8_t lead);
  // A byte that cannot continue the held sequence: the sequence becomes one
  // unknown key and the byte starts afresh.
  void abandon(std::uint8_t byte);
  void resolveHeld();
  // A key; in a paste, Ctrl-C and Escape are the clipboard's and dropped.
  void emitKey(Key key);
  // A key, or for none (a key let go) a report.
  void emitKeyOf(std::optional<Key> key) {
    if (key) {
      emitKey(*key);
    } else {
      emitReply(InputKind::Report);
    }
  }
  void emitReply(InputKind kind) { out_->push_back(Decoded{kind, {}, body_}); }
  void enter(State state) { state_ = state; }

  InputEncoding encoding_;
  std::vector<Decoded>* out_ = nullptr;  // where step() appends, during a call
  State state_ = State::Ground;
  char introducer_ = 0;       // '[', 'O', 'P' or ']' of the held sequence
  std::string body_;          // parameter and intermediate bytes, or the string
  std::size_t length_ = 0;    // bytes of the held sequence, ESC included
  int mouseCharactersLeft_ = 0;
  // The last byte of a mouse report began a two-byte character (mode 1005
  // writes a position past 95 so): its second byte is part of it.
  bool mouseSecondByte_ = false;
  std::int64_t pauseMs() const { return answersAwaited_ || heldWhileAwaited_ ? kAnswerPauseMs : kEscapeTimeoutMs; }
  bool answersAwaited_ = false;
  bool heldWhileAwaited_ = false;  // the held bytes began while answers were awaited
  std::int64_t lastByteMs_ = 0;
  bool pasting_ = false;
  char32_t utf8Value_ = 0;
  int utf8Remaining_ = 0;
  std::uint8_t utf8Low_ = 0x80;
  std::uint8_t utf8High_ = 0xBF;
};

// Keeps the keys of `decoded`, in order, dropping the replies.
void appendKeys(const std::vector<Decoded>& decoded, std::vector<Key>& keys);

}  // namespace balanzo
