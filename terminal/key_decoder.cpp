#include "terminal/key_decoder.h"

#include <algorithm>
#include <iterator>
#include <optional>

#include "terminal/pc_charset.h"

namespace balanzo {
namespace {

bool isParameter(std::uint8_t b) { return b >= 0x30 && b <= 0x3F; }
bool isIntermediate(std::uint8_t b) { return b >= 0x20 && b <= 0x2F; }
bool isFinal(std::uint8_t b) { return b >= 0x40 && b <= 0x7E; }
// < = > ?: a sequence that the terminal reports, never a key.
bool isPrivateMarker(char c) { return c >= '<' && c <= '?'; }

// xterm's modifier parameter: 1 + Shift 1 + Alt 2 + Ctrl 4 + Meta 8.
constexpr int kNoModifier = 1;
constexpr int kCtrl = 5;

// The ways a key sequence is built.
enum class Form {
  // ESC [ x and ESC O x, with xterm's modifiers: ESC [ 1 ; m x and the older
  // ESC [ m x and ESC O m x.
  Letter,
  // ESC [ n ~, with xterm's modifiers ESC [ n ; m ~, and rxvt's Ctrl form
  // ESC [ n ^. xterm, VT220, the Linux console, rxvt and screen/tmux agree
  // on the numbers; 1/7 and 4/8 are the Home and End of different families.
  Numbered,
  // ESC O x without parameters: the keypad in application mode, rxvt's
  // Ctrl-arrows. Looked up before the letters.
  Keypad,
  // ESC [ [ x: the Linux console's F1 to F5.
  LinuxFunction,
};

constexpr std::uint8_t kNoCtrlForm = 0;

// Every key sequence the program knows: its form, its final letter or its
// number, the key, and the scan code of its Ctrl form where the PC keyboard
// has one (any other modified key has none).
struct KeySequence {
  Form form;
  int id;
  Key key;
  std::uint8_t withCtrl = kNoCtrlForm;
};

constexpr KeySequence kSequences[] = {
    {Form::Letter, 'A', scanKey(scan::Up)},
    {Form::Letter, 'B', scanKey(scan::Down)},
    {Form::Letter, 'C', scanKey(scan::Right), scan::CtrlRight},
    {Form::Letter, 'D', scanKey(scan::Left), scan::CtrlLeft},
    {Form::Letter, 'H', scanKey(scan::Home), scan::CtrlHome},
    {Form::Letter, 'F', scanKey(scan::End), scan::CtrlEnd},
    {Form::Letter, 'P', scanKey(scan::F1)},
    {Form::Letter, 'Q', scanKey(scan::F2)},
    {Form::Letter, 'R', scanKey(scan::F3)},
    {Form::Letter, 'S', scanKey(scan::F4)},

    {Form::Numbered, 1, scanKey(scan::Home), scan::CtrlHome},
    {Form::Numbered, 7, scanKey(scan::Home), scan::CtrlHome},
    {Form::Numbered, 2, scanKey(scan::Insert)},
    {Form::Numbered, 3, scanKey(scan::Delete)},
    {Form::Numbered, 4, scanKey(scan::End), scan::CtrlEnd},
    {Form::Numbered, 8, scanKey(scan::End), scan::CtrlEnd},
    {Form::Numbered, 5, scanKey(scan::PageUp)},
    {Form::Numbered, 6, scanKey(scan::PageDown), scan::CtrlPageDown},
    {Form::Numbered, 11, scanKey(scan::F1)},
    {Form::Numbered, 12, scanKey(scan::F2)},
    {Form::Numbered, 13, scanKey(scan::F3)},
    {Form::Numbered, 14, scanKey(scan::F4)},
    {Form::Numbered, 15, scanKey(scan::F5)},
    {Form::Numbered, 17, scanKey(scan::F6)},
    {Form::Numbered, 18, scanKey(scan::F7)},
    {Form::Numbered, 19, scanKey(scan::F8)},
    {Form::Numbered, 20, scanKey(scan::F9)},
    {Form::Numbered, 21, scanKey(scan::F10)},
    {Form::Numbered, 23, scanKey(scan::F11)},
    {Form::Numbered, 24, scanKey(scan::F12)},

    {Form::Keypad, 'M', charKey(code::Enter)},
    {Form::Keypad, 'X', charKey('=')},
    {Form::Keypad, 'j', charKey('*')},
    {Form::Keypad, 'k', charKey('+')},
    {Form::Keypad, 'l', charKey(',')},
    {Form::Keypad, 'm', charKey('-')},
    {Form::Keypad, 'n', charKey('.')},
    {Form::Keypad, 'o', charKey('/')},
    {Form::Keypad, 'p', charKey('0')},
    {Form::Keypad, 'q', charKey('1')},
    {Form::Keypad, 'r', charKey('2')},
    {Form::Keypad, 's', charKey('3')},
    {Form::Keypad, 't', charKey('4')},
    {Form::Keypad, 'u', charKey('5')},
    {Form::Keypad, 'v', charKey('6')},
    {Form::Keypad, 'w', charKey('7')},
    {Form::Keypad, 'x', charKey('8')},
    {Form::Keypad, 'y', charKey('9')},
    {Form::Keypad, 'c', scanKey(scan::CtrlRight)},
    {Form::Keypad, 'd', scanKey(scan::CtrlLeft)},

    {Form::LinuxFunction, 'A', scanKey(scan::F1)},
    {Form::LinuxFunction, 'B', scanKey(scan::F2)},
    {Form::LinuxFunction, 'C', scanKey(scan::F3)},
    {Form::LinuxFunction, 'D', scanKey(scan::F4)},
    {Form::LinuxFunction, 'E', scanKey(scan::F5)},
};

const KeySequence* findSequence(Form form, int id) {
  const auto* found = std::find_if(std::begin(kSequences), std::end(kSequences),
                                   [&](const KeySequence& s) { return s.form == form && s.id == id; });
  return found == std::end(kSequences) ? nullptr : found;
}

// The key of a sequence with its modifier: the plain key, its Ctrl form, or
// the unknown key.
Key withModifier(const KeySequence* sequence, int modifier) {
  if (sequence == nullptr) return kUnknownKey;
  if (modifier == kNoModifier) return sequence->key;
  if (modifier == kCtrl && sequence->withCtrl != kNoCtrlForm) return scanKey(sequence->withCtrl);
  return kUnknownKey;
}

// "1;5" -> {1, 5}; empty fields count as absent. Nullopt for anything but
// digits and semicolons (private markers, sub-parameters, intermediates).
std::optional<std::vector<int>> parseParameters(std::string_view body) {
  std::vector<int> numbers;
  if (body.empty()) return numbers;
  int value = 0;
  bool any = false;
  for (char c : body) {
    if (c == ';') {
      numbers.push_back(any ? value : 0);
      value = 0;
      any = false;
    } else if (c >= '0' && c <= '9') {
      value = std::min(value * 10 + (c - '0'), 99999);
      any = true;
    } else {
      return std::nullopt;
    }
  }
  numbers.push_back(any ? value : 0);
  return numbers;
}

// The modifier of a letter key: ESC [ 1 ; m x, or the older ESC [ m x and
// ESC O m x forms.
int letterModifier(const std::vector<int>& numbers) {
  if (numbers.size() >= 2) return numbers[1] == 0 ? kNoModifier : numbers[1];
  if (numbers.size() == 1 && numbers[0] > 1) return numbers[0];
  return kNoModifier;
}

}  // namespace

Key keyOfSequence(char introducer, std::string_view body, char final) {
  if (introducer == '[' && body == kLinuxFunctionBody) {
    return withModifier(findSequence(Form::LinuxFunction, final), kNoModifier);
  }
  const auto numbers = parseParameters(body);
  if (!numbers) return kUnknownKey;
  if (introducer == 'O' && numbers->empty()) {
    if (const KeySequence* keypad = findSequence(Form::Keypad, final)) return keypad->key;
  }
  switch (introducer == '[' ? final : '\0') {
    case '~': {
      if (numbers->empty()) return kUnknownKey;
      const int modifier = numbers->size() >= 2 ? (*numbers)[1] : kNoModifier;
      return withModifier(findSequence(Form::Numbered, (*numbers)[0]), modifier);
    }
    case '^':  // rxvt: Ctrl with an editing key
      if (numbers->size() != 1) return kUnknownKey;
      return withModifier(findSequence(Form::Numbered, (*numbers)[0]), kCtrl);
    default:
      return withModifier(findSequence(Form::Letter, final), letterModifier(*numbers));
  }
}

void appendKeys(const std::vector<Decoded>& decoded, std::vector<Key>& keys) {
  for (const Decoded& item : decoded) {
    if (item.isKey()) keys.push_back(item.key);
  }
}

void KeyDecoder::feed(std::string_view bytes, std::int64_t nowMs, std::vector<Decoded>& out) {
  expire(nowMs, out);
  if (bytes.empty()) return;
  out_ = &out;
  for (char c : bytes) step(static_cast<std::uint8_t>(c));
  out_ = nullptr;
  lastByteMs_ = nowMs;
}

void KeyDecoder::expire(std::int64_t nowMs, std::vector<Decoded>& out) {
  out_ = &out;
  if (holding() && nowMs - lastByteMs_ >= kEscapeTimeoutMs) resolveHeld();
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
  const std::int64_t left = lastByteMs_ + kEscapeTimeoutMs - nowMs;
  return static_cast<int>(std::clamp<std::int64_t>(left, 0, kEscapeTimeoutMs));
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
    case State::MouseBytes:  // a mouse report cut short is no key either
    case State::Swallow: break;  // its unknown key went out already
    default: emitKey(kUnknownKey); break;  // a sequence or string cut off
  }
}

void KeyDecoder::step(std::uint8_t byte) {
  switch (state_) {
    case State::Ground: ground(byte); break;
    case State::Escape: afterEscape(byte); break;
    case State::Csi:
    case State::Ss3: inControlSequence(byte); break;
    case State::LinuxFunction: inLinuxFunction(byte); break;
    case State::String: inString(byte); break;
    case State::StringEscape: afterStringEscape(byte); break;
    case State::MouseBytes:
      body_ += static_cast<char>(byte);
      inMouseBytes();
      break;
    case State::Utf8: inUtf8(byte); break;
    case State::Swallow: swallowing(byte); break;
  }
}

void KeyDecoder::ground(std::uint8_t byte) {
  if (byte == code::Escape) {
    enter(State::Escape);
    length_ = 1;
  } else if (byte == 0x7F || byte == code::Backspace) {
    emitKey(charKey(code::Backspace));  // Backspace, whichever the terminal sends
  } else if (byte == 0x00) {
    emitKey(kUnknownKey);  // Ctrl-Space: code 0 would read as a scan-code marker
  } else if (byte < 0x80) {
    emitKey(charKey(byte));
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
    if (++length_ >= kMaxSequenceLength) {
      emitKey(kUnknownKey);
      enter(State::Swallow);
    }
  } else {
    abandon(byte);
  }
}

// A complete CSI or SS3 sequence: a report of the terminal's, or a key.
void KeyDecoder::endControlSequence(std::uint8_t final) {
  if (introducer_ == 'O') {
    emitKey(keyOfSequence('O', body_, static_cast<char>(final)));
    return;
  }
  const char marker = body_.empty() ? '\0' : body_.front();
  const auto numbers = parseParameters(body_);
  const std::size_t count = numbers ? numbers->size() : 0;
  if (final == 'M' && body_.empty()) {
    enter(State::MouseBytes);  // X10: button, column and row follow as bytes
    mouseBytesLeft_ = 3;
  } else if ((marker == '<' && (final == 'M' || final == 'm')) || (final == 'M' && count == 3)) {
    emitReply(InputKind::Mouse);
  } else if ((marker == '?' || marker == '>') && final == 'c') {
    emitReply(InputKind::DeviceAttributes);
  } else if (final == 'R' && (marker == '?' || count == 2)) {
    emitReply(InputKind::CursorPosition);
  } else if (body_.empty() && (final == 'I' || final == 'O')) {
    emitReply(InputKind::Focus);
  } else if (isPrivateMarker(marker)) {
    emitReply(InputKind::Report);
  } else {
    emitKey(keyOfSequence('[', body_, static_cast<char>(final)));
  }
}

void KeyDecoder::inMouseBytes() {
  if (--mouseBytesLeft_ > 0) return;
  emitReply(InputKind::Mouse);
  enter(State::Ground);
}

void KeyDecoder::inLinuxFunction(std::uint8_t byte) {
  if (!isFinal(byte)) {
    abandon(byte);
    return;
  }
  emitKey(keyOfSequence('[', kLinuxFunctionBody, static_cast<char>(byte)));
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
