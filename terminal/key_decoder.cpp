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

void KeyDecoder::feed(std::string_view bytes, std::int64_t nowMs, std::vector<Key>& keys) {
  expire(nowMs, keys);
  if (bytes.empty()) return;
  for (char c : bytes) step(static_cast<std::uint8_t>(c), keys);
  lastByteMs_ = nowMs;
}

void KeyDecoder::expire(std::int64_t nowMs, std::vector<Key>& keys) {
  if (holding() && nowMs - lastByteMs_ >= kEscapeTimeoutMs) resolveHeld(keys);
}

void KeyDecoder::finish(std::vector<Key>& keys) {
  if (holding()) resolveHeld(keys);
}

int KeyDecoder::msUntilExpiry(std::int64_t nowMs) const {
  if (!holding()) return -1;
  const std::int64_t left = lastByteMs_ + kEscapeTimeoutMs - nowMs;
  return static_cast<int>(std::clamp<std::int64_t>(left, 0, kEscapeTimeoutMs));
}

void KeyDecoder::resolveHeld(std::vector<Key>& keys) {
  switch (state_) {
    case State::Escape: keys.push_back(charKey(code::Escape)); break;
    case State::Swallow: break;  // its unknown key went out already
    default: keys.push_back(kUnknownKey); break;
  }
  enter(State::Ground);
}

void KeyDecoder::step(std::uint8_t byte, std::vector<Key>& keys) {
  switch (state_) {
    case State::Ground: ground(byte, keys); break;
    case State::Escape: afterEscape(byte, keys); break;
    case State::Csi:
    case State::Ss3: inControlSequence(byte, keys); break;
    case State::LinuxFunction: inLinuxFunction(byte, keys); break;
    case State::Utf8: inUtf8(byte, keys); break;
    case State::Swallow: swallowing(byte, keys); break;
  }
}

void KeyDecoder::ground(std::uint8_t byte, std::vector<Key>& keys) {
  if (byte == code::Escape) {
    enter(State::Escape);
    length_ = 1;
  } else if (byte == 0x7F || byte == code::Backspace) {
    keys.push_back(charKey(code::Backspace));  // Backspace, whichever the terminal sends
  } else if (byte == 0x00) {
    keys.push_back(kUnknownKey);  // Ctrl-Space: code 0 would read as a scan-code marker
  } else if (byte < 0x80) {
    keys.push_back(charKey(byte));
  } else if (encoding_ == InputEncoding::Latin1) {
    auto code = pcCodeOfTyped(byte);
    keys.push_back(code ? charKey(*code) : kUnknownKey);
  } else {
    startUtf8(byte, keys);
  }
}

void KeyDecoder::afterEscape(std::uint8_t byte, std::vector<Key>& keys) {
  if (byte == '[' || byte == 'O') {
    enter(byte == '[' ? State::Csi : State::Ss3);
    body_.clear();
    length_ = 2;
  } else if (byte == code::Escape) {
    keys.push_back(charKey(code::Escape));  // the first of two Escapes
    length_ = 1;
  } else if (byte >= 0x80) {
    keys.push_back(charKey(code::Escape));
    enter(State::Ground);
    ground(byte, keys);
  } else {
    keys.push_back(kUnknownKey);  // Alt with a key
    enter(State::Ground);
  }
}

void KeyDecoder::inControlSequence(std::uint8_t byte, std::vector<Key>& keys) {
  if (state_ == State::Csi && body_.empty() && byte == '[') {
    enter(State::LinuxFunction);
    ++length_;
    return;
  }
  // rxvt ends its Shift forms with '$', which ECMA-48 counts as an
  // intermediate; no key sequence uses it as one.
  const bool rxvtFinal = byte == '$' && !body_.empty();
  if (isFinal(byte) || rxvtFinal) {
    keys.push_back(rxvtFinal ? kUnknownKey
                             : keyOfSequence(state_ == State::Csi ? '[' : 'O', body_,
                                             static_cast<char>(byte)));
    enter(State::Ground);
  } else if (isParameter(byte) || isIntermediate(byte)) {
    body_ += static_cast<char>(byte);
    if (++length_ >= kMaxSequenceLength) {
      keys.push_back(kUnknownKey);
      enter(State::Swallow);
    }
  } else {
    abandon(byte, keys);
  }
}

void KeyDecoder::inLinuxFunction(std::uint8_t byte, std::vector<Key>& keys) {
  if (!isFinal(byte)) {
    abandon(byte, keys);
    return;
  }
  keys.push_back(keyOfSequence('[', kLinuxFunctionBody, static_cast<char>(byte)));
  enter(State::Ground);
}

void KeyDecoder::swallowing(std::uint8_t byte, std::vector<Key>& keys) {
  if (isParameter(byte) || isIntermediate(byte)) return;
  enter(State::Ground);
  if (!isFinal(byte)) ground(byte, keys);
}

void KeyDecoder::abandon(std::uint8_t byte, std::vector<Key>& keys) {
  keys.push_back(kUnknownKey);
  enter(State::Ground);
  ground(byte, keys);
}

void KeyDecoder::startUtf8(std::uint8_t lead, std::vector<Key>& keys) {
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
    keys.push_back(kUnknownKey);  // a stray continuation byte or C0, C1, F5-FF
    return;
  }
  enter(State::Utf8);
  length_ = 1;
}

void KeyDecoder::inUtf8(std::uint8_t byte, std::vector<Key>& keys) {
  if (byte < utf8Low_ || byte > utf8High_) {
    abandon(byte, keys);
    return;
  }
  utf8Value_ = (utf8Value_ << 6) | (byte & 0x3Fu);
  utf8Low_ = 0x80;
  utf8High_ = 0xBF;
  if (--utf8Remaining_ > 0) return;
  const auto code = pcCodeOfTyped(utf8Value_);
  keys.push_back(code ? charKey(*code) : kUnknownKey);
  enter(State::Ground);
}

}  // namespace balanzo
