#include "terminal/key_sequences.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "terminal/pc_charset.h"

namespace balanzo {
namespace {

// < = > ?: a sequence that the terminal reports, never a key.
bool isPrivateMarker(char c) { return c >= '<' && c <= '?'; }

constexpr int kShiftBit = 1, kCtrlBit = 4, kLockBits = 64 | 128;

// xterm's modifyOtherKeys: ESC [ 27 ; m ; c ~ is the character c with the
// modifier m.
constexpr int kModifiedCharacter = 27;
// The kitty keyboard protocol's event after the modifier (m:e): a key let go
// is no key.
constexpr int kReleaseEvent = 3;
// The bracketed paste markers: ESC [ 200 ~ and ESC [ 201 ~.
constexpr std::string_view kPasteStart = "200", kPasteEnd = "201";

// The reports, in the order they are looked for (step 2 of the order in
// key_sequences.h). `markers`: the private markers one of which begins the
// body, or "" for a body without any; `finals`: the final bytes, or "" for
// any; `parameters`: how many the body holds (kEmpty: nothing at all), or
// kAnyCount.
constexpr int kAnyCount = -1, kEmpty = 0;

struct ReportForm {
  std::string_view markers;
  std::string_view finals;
  int parameters;
  InputKind kind;
};

constexpr ReportForm kReportForms[] = {
    {"<", "Mm", kAnyCount, InputKind::Mouse},              // SGR: CSI < b ; x ; y M, m let go
    {"", "M", 3, InputKind::Mouse},                        // urxvt: CSI b ; x ; y M
    {"?>", "c", kAnyCount, InputKind::DeviceAttributes},   // primary and secondary
    {"?", "R", kAnyCount, InputKind::CursorPosition},      // DECXCPR
    {"", "R", 2, InputKind::CursorPosition},               // CSI row ; col R
    {"", "IO", kEmpty, InputKind::Focus},                  // focus in, out
    {"<=>?", "", kAnyCount, InputKind::Report},            // any other private report
};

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

// The key of a sequence with its modifiers: the plain key, its Ctrl form, or
// the unknown key.
Key withModifiers(const KeySequence* sequence, Modifiers modifiers) {
  if (sequence == nullptr) return kUnknownKey;
  if (modifiers.none()) return sequence->key;
  if (modifiers == Modifiers{.ctrl = true} && sequence->withCtrl != kNoCtrlForm) return scanKey(sequence->withCtrl);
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

// A key sent as the code of its character with modifiers (xterm's
// modifyOtherKeys, the kitty keyboard protocol): `character` with Shift
// applied where it had any. With Ctrl, a letter or one of @ [ \ ] ^ _ is its
// control code (Ctrl-C is 3, Ctrl-[ is Escape), as a terminal sends it
// otherwise; Enter, Tab, Escape and Backspace stay themselves. Alt and the
// like make it a key the program does not have: its Alt forms are no
// bindings either.
Key keyOfCharacter(std::uint32_t character, Modifiers modifiers) {
  if (modifiers.other || character == 0) return kUnknownKey;
  const bool editing = character == code::Enter || character == code::Tab || character == code::Escape ||
                       character == code::Backspace || character == 0x7F;
  if (editing) {
    // Shift-Tab is the back-tab key, which has no character.
    if (character == code::Tab && modifiers.shift) return kUnknownKey;
    return keyOfByte(static_cast<std::uint8_t>(character));
  }
  if (modifiers.ctrl) {
    const std::uint32_t upper = character >= 'a' && character <= 'z' ? character - 'a' + 'A' : character;
    if (upper < '@' || upper > '_') return kUnknownKey;
    return keyOfByte(static_cast<std::uint8_t>(upper & 0x1F));
  }
  if (character < 0x20) return kUnknownKey;
  if (character < 0x80) return keyOfByte(static_cast<std::uint8_t>(character));
  const auto code = pcCodeOfTyped(static_cast<char32_t>(character));
  return code ? charKey(*code) : kUnknownKey;
}

// The kitty protocol sends the shifted key only with its "associated text"
// or "alternate keys" flags; a terminal that reports all keys without them
// (flag 8 alone) sends Shift and the unshifted key. The shifted character
// is then taken as the US layout has it: the one layout the protocol's
// unshifted codes can be read against without the terminal's help.
constexpr std::string_view kUsUnshifted = "`1234567890-=[]\\;',./";
constexpr std::string_view kUsShifted = "~!@#$%^&*()_+{}|:\"<>?";
static_assert(kUsUnshifted.size() == kUsShifted.size());

std::optional<std::uint32_t> usShifted(std::uint32_t code) {
  if (code >= 'a' && code <= 'z') return code - 'a' + 'A';
  if (code == ' ') return code;
  const std::size_t at = code < 0x80 ? kUsUnshifted.find(static_cast<char>(code)) : std::string_view::npos;
  if (at == std::string_view::npos) return std::nullopt;
  return static_cast<std::uint8_t>(kUsShifted[at]);
}

// The kitty keyboard protocol's ESC [ code[:shifted[:base]] ; modifier u.
// The code is the key's own character, before Shift: with Shift the shifted
// character is the one given, or the US layout's (above).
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
  const Modifiers modifiers = modifiersOf(parameters.size() >= 2 ? parameters[1][0] : 0);
  std::uint32_t character = code;
  if (modifiers.shift && key.size() >= 2 && key[1] != 0) {
    character = static_cast<std::uint32_t>(key[1]);
  } else if (modifiers.shift && code >= ' ' && code != 0x7F) {
    const auto shifted = usShifted(code);
    if (!shifted) return kUnknownKey;
    character = *shifted;
  }
  return keyOfCharacter(character, modifiers);
}

// The modifier parameter of a letter key: ESC [ 1 ; m x, or the older
// ESC [ m x and ESC O m x forms.
int letterModifier(const std::vector<int>& numbers) {
  if (numbers.size() >= 2) return numbers[1];
  if (numbers.size() == 1 && numbers[0] > 1) return numbers[0];
  return 0;
}

bool matchesReport(const ReportForm& form, char marker, std::size_t count, bool empty, char final) {
  if (form.markers.empty() ? isPrivateMarker(marker) : form.markers.find(marker) == std::string_view::npos) {
    return false;
  }
  if (!form.finals.empty() && form.finals.find(final) == std::string_view::npos) return false;
  if (form.parameters == kEmpty) return empty;
  return form.parameters == kAnyCount || static_cast<std::size_t>(form.parameters) == count;
}

}  // namespace

Modifiers modifiersOf(int parameter) {
  if (parameter <= 1) return {};
  const int bits = (parameter - 1) & ~kLockBits;
  return {(bits & kShiftBit) != 0, (bits & kCtrlBit) != 0, (bits & ~(kShiftBit | kCtrlBit)) != 0};
}

std::optional<InputKind> replyKindOf(std::string_view body, char final) {
  const char marker = body.empty() ? '\0' : body.front();
  const auto parameters = parseParameters(body);
  const std::size_t count = parameters ? parameters->size() : 0;
  for (const ReportForm& form : kReportForms) {
    if (matchesReport(form, marker, count, body.empty(), final)) return form.kind;
  }
  return std::nullopt;
}

std::optional<bool> pasteMarkerOf(std::string_view body, char final) {
  if (final != '~') return std::nullopt;
  if (body == kPasteStart) return true;
  if (body == kPasteEnd) return false;
  return std::nullopt;
}

Key keyOfByte(std::uint8_t byte) {
  if (byte == 0x7F || byte == code::Backspace) return charKey(code::Backspace);
  if (byte == 0x00) return kUnknownKey;  // Ctrl-Space: code 0 would read as a scan-code marker
  return charKey(byte);
}

std::optional<Key> keyOfSequence(char introducer, std::string_view body, char final) {
  if (introducer == '[' && body == kLinuxFunctionBody) {
    return withModifiers(findSequence(Form::LinuxFunction, final), {});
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
        return keyOfCharacter(static_cast<std::uint32_t>(numbers[2]), modifiersOf(numbers[1]));
      }
      return withModifiers(findSequence(Form::Numbered, numbers[0]), modifiersOf(numbers.size() >= 2 ? numbers[1] : 0));
    }
    case '^':  // rxvt: Ctrl with an editing key
      if (numbers.size() != 1) return kUnknownKey;
      return withModifiers(findSequence(Form::Numbered, numbers[0]), {.ctrl = true});
    default:
      return withModifiers(findSequence(Form::Letter, final), modifiersOf(letterModifier(numbers)));
  }
}

}  // namespace balanzo
