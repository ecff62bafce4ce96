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

// xterm's modifier parameter: 1 + Shift 1 + Alt 2 + Ctrl 4 + Meta 8 (in the
// kitty keyboard protocol 8 is Super, and Hyper 16, Meta 32, Caps Lock 64
// and Num Lock 128 follow).
constexpr int kNoModifier = 1;
constexpr int kCtrl = 5;
constexpr int kShiftBit = 1, kCtrlBit = 4, kLockBits = 64 | 128;

// xterm's modifyOtherKeys: ESC [ 27 ; m ; c ~ is the character c with the
// modifier m.
constexpr int kModifiedCharacter = 27;
// The kitty keyboard protocol's event after the modifier (m:e): a key let go
// is no key.
constexpr int kReleaseEvent = 3;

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

// Sequences that are keys only as a whole: st outside keypad mode sends
// ESC [ 4 h for Insert and ESC [ P for Delete (with a parameter, P is F1).
struct WholeSequence {
  std::string_view body;
  char final;
  Key key;
};

constexpr WholeSequence kWholeSequences[] = {
    {"4", 'h', scanKey(scan::Insert)},
    {"", 'P', scanKey(scan::Delete)},
};

// The kitty keyboard protocol's own numbers of keys without a character
// that the program knows: the keypad, and Shift, Ctrl and Alt alone.
// The other modifiers and the lock keys alone are nothing at all.
struct KittyKey {
  std::uint32_t number;
  std::optional<Key> key;
};

constexpr std::uint32_t kKittyKeypadZero = 57399;

constexpr KittyKey kKittyKeys[] = {
    {57409, charKey('.')}, {57410, charKey('/')}, {57411, charKey('*')}, {57412, charKey('-')},
    {57413, charKey('+')}, {57414, charKey(code::Enter)}, {57415, charKey('=')}, {57416, charKey(',')},
    {57417, scanKey(scan::Left)}, {57418, scanKey(scan::Right)}, {57419, scanKey(scan::Up)},
    {57420, scanKey(scan::Down)}, {57421, scanKey(scan::PageUp)}, {57422, scanKey(scan::PageDown)},
    {57423, scanKey(scan::Home)}, {57424, scanKey(scan::End)}, {57425, scanKey(scan::Insert)},
    {57426, scanKey(scan::Delete)},
    {57441, kModifierAloneKey}, {57442, kModifierAloneKey}, {57443, kModifierAloneKey},  // left
    {57447, kModifierAloneKey}, {57448, kModifierAloneKey}, {57449, kModifierAloneKey},  // right
    {57358, std::nullopt}, {57359, std::nullopt}, {57360, std::nullopt},  // the locks
    {57444, std::nullopt}, {57445, std::nullopt}, {57446, std::nullopt},  // left super, hyper, meta
    {57450, std::nullopt}, {57451, std::nullopt}, {57452, std::nullopt},  // right
    {57453, std::nullopt}, {57454, std::nullopt},                         // level 3 and 5 shift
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

// "1;5" -> {{1}, {5}}, "97:65;2" -> {{97, 65}, {2}}: the parameters and
// their sub-parameters; empty ones count as 0. Nullopt for anything but
// digits, colons and semicolons (private markers, intermediates).
using Parameter = std::vector<int>;

std::optional<std::vector<Parameter>> parseParameters(std::string_view body) {
  std::vector<Parameter> parameters;
  if (body.empty()) return parameters;
  parameters.emplace_back(1, 0);
  for (char c : body) {
    if (c == ';') {
      parameters.emplace_back(1, 0);
    } else if (c == ':') {
      parameters.back().push_back(0);
    } else if (c >= '0' && c <= '9') {
      int& value = parameters.back().back();
      value = std::min(value * 10 + (c - '0'), 99999);
    } else {
      return std::nullopt;
    }
  }
  return parameters;
}

// The key of one byte typed as it is (Backspace for both DEL and Ctrl-H).
Key keyOfByte(std::uint8_t byte) {
  if (byte == 0x7F || byte == code::Backspace) return charKey(code::Backspace);
  if (byte == 0x00) return kUnknownKey;  // Ctrl-Space: code 0 would read as a scan-code marker
  return charKey(byte);
}

// A key sent as the code of its character with a modifier (xterm's
// modifyOtherKeys, the kitty keyboard protocol): `character` with Shift
// applied where it had any. With Ctrl, a letter or one of @ [ \ ] ^ _ is its
// control code (Ctrl-C is 3), as a terminal sends it otherwise; Enter, Tab,
// Escape and Backspace stay themselves. Alt and the like make it a key the
// program does not have: its Alt forms are no bindings either.
Key keyOfCharacter(std::uint32_t character, int modifier) {
  const int bits = (modifier < kNoModifier ? 0 : modifier - kNoModifier) & ~kLockBits;
  if ((bits & ~(kShiftBit | kCtrlBit)) != 0 || character == 0) return kUnknownKey;
  const bool editing = character == code::Enter || character == code::Tab || character == code::Escape ||
                       character == code::Backspace || character == 0x7F;
  if (editing) {
    // Shift-Tab is the back-tab key, which has no character.
    if (character == code::Tab && (bits & kShiftBit) != 0) return kUnknownKey;
    return keyOfByte(static_cast<std::uint8_t>(character));
  }
  if ((bits & kCtrlBit) != 0) {
    const std::uint32_t upper = character >= 'a' && character <= 'z' ? character - 'a' + 'A' : character;
    if (upper < '@' || upper > '_') return kUnknownKey;
    return keyOfByte(static_cast<std::uint8_t>(upper & 0x1F));
  }
  if (character < 0x20) return kUnknownKey;
  if (character < 0x80) return keyOfByte(static_cast<std::uint8_t>(character));
  const auto code = pcCodeOfTyped(static_cast<char32_t>(character));
  return code ? charKey(*code) : kUnknownKey;
}

// The kitty keyboard protocol's ESC [ code[:shifted[:base]] ; modifier u.
// The code is the key's own character, before Shift: with Shift the shifted
// character is the one given, or a capital letter; anything else shifted
// cannot be known here.
std::optional<Key> keyOfKittySequence(const std::vector<Parameter>& parameters) {
  if (parameters.empty()) return kUnknownKey;
  const Parameter& key = parameters[0];
  const std::uint32_t code = static_cast<std::uint32_t>(key[0]);
  if (code >= kKittyKeypadZero && code < kKittyKeypadZero + 10) {
    return charKey(static_cast<std::uint8_t>('0' + (code - kKittyKeypadZero)));
  }
  const auto* kitty = std::find_if(std::begin(kKittyKeys), std::end(kKittyKeys),
                                   [&](const KittyKey& k) { return k.number == code; });
  if (kitty != std::end(kKittyKeys)) return kitty->key;
  const int modifier = parameters.size() >= 2 ? parameters[1][0] : kNoModifier;
  const bool shift = modifier > kNoModifier && ((modifier - kNoModifier) & kShiftBit) != 0;
  std::uint32_t character = code;
  if (shift && key.size() >= 2 && key[1] != 0) {
    character = static_cast<std::uint32_t>(key[1]);
  } else if (shift && code >= 'a' && code <= 'z') {
    character = code - 'a' + 'A';
  } else if (shift && code > ' ' && code != 0x7F) {
    return kUnknownKey;
  }
  return keyOfCharacter(character, modifier);
}

// The modifier of a letter key: ESC [ 1 ; m x, or the older ESC [ m x and
// ESC O m x forms.
int letterModifier(const std::vector<int>& numbers) {
  if (numbers.size() >= 2) return numbers[1] == 0 ? kNoModifier : numbers[1];
  if (numbers.size() == 1 && numbers[0] > 1) return numbers[0];
  return kNoModifier;
}

}  // namespace

std::optional<Key> keyOfSequence(char introducer, std::string_view body, char final) {
  if (introducer == '[' && body == kLinuxFunctionBody) {
    return withModifier(findSequence(Form::LinuxFunction, final), kNoModifier);
  }
  if (introducer == '[') {
    const auto* whole = std::find_if(std::begin(kWholeSequences), std::end(kWholeSequences),
                                     [&](const WholeSequence& w) { return w.body == body && w.final == final; });
    if (whole != std::end(kWholeSequences)) return whole->key;
  }
  const auto parameters = parseParameters(body);
  if (!parameters) return kUnknownKey;
  // The kitty protocol may tell the event after the modifier.
  if (parameters->size() >= 2 && (*parameters)[1].size() == 2 && (*parameters)[1][1] == kReleaseEvent) {
    return std::nullopt;
  }
  if (introducer == '[' && final == 'u') return keyOfKittySequence(*parameters);
  // Every other form has plain numbers (an event aside).
  std::vector<int> numbers;
  for (std::size_t i = 0; i < parameters->size(); ++i) {
    const Parameter& parameter = (*parameters)[i];
    if (parameter.size() > (i == 1 ? 2 : 1)) return kUnknownKey;
    numbers.push_back(parameter[0]);
  }
  if (introducer == 'O' && numbers.empty()) {
    if (const KeySequence* keypad = findSequence(Form::Keypad, final)) return keypad->key;
  }
  switch (introducer == '[' ? final : '\0') {
    case '~': {
      if (numbers.empty()) return kUnknownKey;
      if (numbers[0] == kModifiedCharacter && numbers.size() == 3) {
        return keyOfCharacter(static_cast<std::uint32_t>(numbers[2]), numbers[1]);
      }
      const int modifier = numbers.size() >= 2 ? numbers[1] : kNoModifier;
      return withModifier(findSequence(Form::Numbered, numbers[0]), modifier);
    }
    case '^':  // rxvt: Ctrl with an editing key
      if (numbers.size() != 1) return kUnknownKey;
      return withModifier(findSequence(Form::Numbered, numbers[0]), kCtrl);
    default:
      return withModifier(findSequence(Form::Letter, final), letterModifier(numbers));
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
  if (holding() && nowMs - lastByteMs_ >= pauseMs_) resolveHeld();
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
  const std::int64_t left = lastByteMs_ + pauseMs_ - nowMs;
  return static_cast<int>(std::clamp<std::int64_t>(left, 0, pauseMs_));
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
    emitKeyOf(keyOfSequence('O', body_, static_cast<char>(final)));
    return;
  }
  const char marker = body_.empty() ? '\0' : body_.front();
  const auto numbers = parseParameters(body_);
  const std::size_t count = numbers ? numbers->size() : 0;
  if (final == 'M' && body_.empty()) {
    enter(State::MouseBytes);  // X10: button, column and row follow as characters
    mouseCharactersLeft_ = 3;
    mouseSecondByte_ = false;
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
    emitKeyOf(keyOfSequence('[', body_, static_cast<char>(final)));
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
