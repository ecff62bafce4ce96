#include "terminal/key_decoder.h"

#include <algorithm>
#include <optional>

#include "terminal/pc_charset.h"

namespace balanzo {
namespace {

bool isParameter(std::uint8_t b) { return b >= 0x30 && b <= 0x3F; }
bool isIntermediate(std::uint8_t b) { return b >= 0x20 && b <= 0x2F; }
bool isFinal(std::uint8_t b) { return b >= 0x40 && b <= 0x7E; }
// < = > ?: a sequence that the terminal reports, never a key.
bool isPrivateMarker(char c) { return c >= '<' && c <= '?'; }

}  // namespace

void appendKeys(const std::vector<Decoded>& decoded, std::vector<Key>& keys) {
  for (const Decoded& item : decoded) {
    if (item.isKey()) keys.push_back(item.key);
  }
}

void KeyDecoder::feed(std::string_view bytes, std::int64_t nowMs, std::vector<Decoded>& out) {
  expire(nowMs, out);
  if (bytes.empty()) return;
  if (pasting_ && nowMs - lastByteMs_ >= kPasteGapMs) pasting_ = false;  // its end marker was lost
  out_ = &out;
  for (char c : bytes) step(static_cast<std::uint8_t>(c));
  out_ = nullptr;
  lastByteMs_ = nowMs;
}

void KeyDecoder::expire(std::int64_t nowMs, std::vector<Decoded>& out) {
  out_ = &out;
  if (holding() && nowMs - lastByteMs_ >= pauseMs()) resolveHeld();
  out_ = nullptr;
}

void KeyDecoder::finish(std::vector<Decoded>& out) {
  out_ = &out;
  if (holding()) resolveHeld();
  out_ = nullptr;
}

void KeyDecoder::feed(std::string_view bytes, std::int64_t nowMs, std::vector<Key>& keys) {
  std::vector<Decoded> decoded;
  feed(bytes, nowMs, decoded);
  appendKeys(decoded, keys);
}

void KeyDecoder::expire(std::int64_t nowMs, std::vector<Key>& keys) {
  std::vector<Decoded> decoded;
  expire(nowMs, decoded);
  appendKeys(decoded, keys);
}

void KeyDecoder::finish(std::vector<Key>& keys) {
  std::vector<Decoded> decoded;
  finish(decoded);
  appendKeys(decoded, keys);
}

bool KeyDecoder::holdingSequence() const {
  return state_ != State::Ground && state_ != State::Escape && state_ != State::Utf8;
}

int KeyDecoder::msUntilExpiry(std::int64_t nowMs) const {
  if (!holding()) return -1;
  const std::int64_t left = lastByteMs_ + pauseMs() - nowMs;
  return static_cast<int>(std::clamp<std::int64_t>(left, 0, pauseMs()));
}

void KeyDecoder::emitKey(Key key) {
  if (pasting_ && (key == charKey(code::Escape) || key == charKey(code::ctrl('C')))) return;
  out_->push_back(Decoded{InputKind::Key, key, {}});
}

void KeyDecoder::resolveHeld() {
  const State held = state_;
  enter(State::Ground);
  switch (held) {
    case State::Ground: break;
    case State::Escape: emitKey(charKey(code::Escape)); break;
    case State::StringEscape:
      emitKey(kUnknownKey);  // a string cut off, and ESC alone after it
      emitKey(charKey(code::Escape));
      break;
    case State::MouseBytes:
      // A report whose last character might have had a second byte is
      // whole; one cut short is no key either.
      if (mouseCharactersLeft_ == 0) emitReply(InputKind::Mouse);
      break;
    case State::Swallow: break;  // a sequence too long is no key
    default: emitKey(kUnknownKey); break;  // a sequence or string cut off
  }
}

void KeyDecoder::step(std::uint8_t byte) {
  if (state_ == State::Ground) heldWhileAwaited_ = answersAwaited_;
  switch (state_) {
    case State::Ground: ground(byte); break;
    case State::Escape: afterEscape(byte); break;
    case State::Csi:
    case State::Ss3: inControlSequence(byte); break;
    case State::LinuxFunction: inLinuxFunction(byte); break;
    case State::String: inString(byte); break;
    case State::StringEscape: afterStringEscape(byte); break;
    case State::MouseBytes: inMouseBytes(byte); break;
    case State::Utf8: inUtf8(byte); break;
    case State::Swallow: swallowing(byte); break;
  }
}

void KeyDecoder::ground(std::uint8_t byte) {
  if (byte == code::Escape) {
    enter(State::Escape);
    length_ = 1;
  } else if (byte < 0x80) {
    emitKey(keyOfByte(byte));
  } else if (encoding_ == InputEncoding::Latin1) {
    auto code = pcCodeOfTyped(byte);
    emitKey(code ? charKey(*code) : kUnknownKey);
  } else {
    startUtf8(byte);
  }
}

void KeyDecoder::afterEscape(std::uint8_t byte) {
  switch (byte) {
    case '[': enter(State::Csi); break;
    case 'O': enter(State::Ss3); break;
    case 'P':
    case ']': enter(State::String); break;
    case code::Escape:
      emitKey(charKey(code::Escape));  // the first of two Escapes
      length_ = 1;
      return;
    default:
      // No Alt bindings: Escape, then the key typed right after it.
      emitKey(charKey(code::Escape));
      enter(State::Ground);
      ground(byte);
      return;
  }
  introducer_ = static_cast<char>(byte);
  body_.clear();
  length_ = 2;
}

void KeyDecoder::inControlSequence(std::uint8_t byte) {
  if (state_ == State::Csi && body_.empty() && byte == '[') {
    enter(State::LinuxFunction);
    ++length_;
    return;
  }
  // rxvt ends its Shift forms with '$', which ECMA-48 counts as an
  // intermediate; no key sequence uses it as one.
  const bool rxvtFinal = byte == '$' && !body_.empty() && !isPrivateMarker(body_.front());
  if (rxvtFinal) {
    emitKey(kUnknownKey);
    enter(State::Ground);
  } else if (isFinal(byte)) {
    enter(State::Ground);
    endControlSequence(byte);
  } else if (isParameter(byte) || isIntermediate(byte)) {
    body_ += static_cast<char>(byte);
    if (++length_ >= kMaxSequenceLength) enter(State::Swallow);
  } else {
    abandon(byte);
  }
}

// A complete CSI or SS3 sequence: a report of the terminal's, or a key.
// The order in which it is classified is told in key_sequences.h.
void KeyDecoder::endControlSequence(std::uint8_t finalByte) {
  if (introducer_ == 'O') {
    emitKeyOf(keyOfSequence('O', body_, static_cast<char>(finalByte)));
    return;
  }
  const char final = static_cast<char>(finalByte);
  if (final == 'M' && body_.empty()) {
    enter(State::MouseBytes);  // X10: button, column and row follow as characters
    mouseCharactersLeft_ = 3;
    mouseSecondByte_ = false;
  } else if (const auto reply = replyKindOf(body_, final)) {
    emitReply(*reply);
  } else if (const auto start = pasteMarkerOf(body_, final)) {
    pasting_ = *start;
    emitReply(InputKind::PasteMarker);
  } else {
    emitKeyOf(keyOfSequence('[', body_, final));
  }
}

// X10 sends each of the three as one byte, 32 and the value; mode 1005 the
// same as a UTF-8 character, two bytes from 128 on. A byte that could begin
// such a character followed by one that could continue it is one character:
// only an X10 report past column or row 161 on a terminal that large could
// be read otherwise.
void KeyDecoder::inMouseBytes(std::uint8_t byte) {
  if (mouseSecondByte_) {
    mouseSecondByte_ = false;
    if (byte >= 0x80 && byte <= 0xBF) {
      body_ += static_cast<char>(byte);
      if (mouseCharactersLeft_ == 0) {
        enter(State::Ground);
        emitReply(InputKind::Mouse);
      }
      return;
    }
    if (mouseCharactersLeft_ == 0) {
      enter(State::Ground);
      emitReply(InputKind::Mouse);
      ground(byte);
      return;
    }
  }
  body_ += static_cast<char>(byte);
  --mouseCharactersLeft_;
  mouseSecondByte_ = byte >= 0xC2 && byte <= 0xDF;
  if (mouseCharactersLeft_ > 0 || mouseSecondByte_) return;
  enter(State::Ground);
  emitReply(InputKind::Mouse);
}

void KeyDecoder::inLinuxFunction(std::uint8_t byte) {
  if (!isFinal(byte)) {
    abandon(byte);
    return;
  }
  emitKeyOf(keyOfSequence('[', kLinuxFunctionBody, static_cast<char>(byte)));
  enter(State::Ground);
}

// DCS and OSC: ended by ST (ESC \ ), or by BEL as xterm allows for OSC.
void KeyDecoder::inString(std::uint8_t byte) {
  if (byte == code::Escape) {
    enter(State::StringEscape);
  } else if (byte == code::Bell) {
    enter(State::Ground);
    emitReply(introducer_ == 'P' ? InputKind::ControlString : InputKind::OsCommand);
  } else if (byte >= 0x20) {
    if (body_.size() < kMaxStringBody) body_ += static_cast<char>(byte);
  } else {
    abandon(byte);  // a control no reply holds
  }
}

void KeyDecoder::afterStringEscape(std::uint8_t byte) {
  if (byte == '\\') {
    enter(State::Ground);
    emitReply(introducer_ == 'P' ? InputKind::ControlString : InputKind::OsCommand);
    return;
  }
  // The string is cut off; the ESC begins anew.
  emitKey(kUnknownKey);
  enter(State::Escape);
  length_ = 1;
  afterEscape(byte);
}

void KeyDecoder::swallowing(std::uint8_t byte) {
  if (isParameter(byte) || isIntermediate(byte)) return;
  enter(State::Ground);
  if (!isFinal(byte)) ground(byte);
}

void KeyDecoder::abandon(std::uint8_t byte) {
  emitKey(kUnknownKey);
  enter(State::Ground);
  ground(byte);
}

void KeyDecoder::startUtf8(std::uint8_t lead) {
  utf8Low_ = 0x80;
  utf8High_ = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    utf8Remaining_ = 1;
    utf8Value_ = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    utf8Remaining_ = 2;
    utf8Value_ = lead & 0x0Fu;
    if (lead == 0xE0) utf8Low_ = 0xA0;   // no overlong forms
    if (lead == 0xED) utf8High_ = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    utf8Remaining_ = 3;
    utf8Value_ = lead & 0x07u;
    if (lead == 0xF0) utf8Low_ = 0x90;
    if (lead == 0xF4) utf8High_ = 0x8F;  // nothing past U+10FFFF
  } else {
    emitKey(kUnknownKey);  // a stray continuation byte or C0, C1, F5-FF
    return;
  }
  enter(State::Utf8);
  length_ = 1;
}

void KeyDecoder::inUtf8(std::uint8_t byte) {
  if (byte < utf8Low_ || byte > utf8High_) {
    abandon(byte);
    return;
  }
  utf8Value_ = (utf8Value_ << 6) | (byte & 0x3Fu);
  utf8Low_ = 0x80;
  utf8High_ = 0xBF;
  if (--utf8Remaining_ > 0) return;
  const auto code = pcCodeOfTyped(utf8Value_);
  emitKey(code ? charKey(*code) : kUnknownKey);
  enter(State::Ground);
}

}  // namespace balanzo
