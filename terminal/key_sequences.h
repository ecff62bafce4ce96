// What a complete control sequence from a terminal is: a report of the
// terminal's, a bracketed paste marker, or a key (and which one). Pure:
// tables and lookups; the byte state machine that finds where a sequence
// begins and ends is the key decoder's (key_decoder.h).
//
// The order in which a complete CSI sequence (ESC [ body final) is
// classified; a new protocol goes in the step its form belongs to:
//   1. ESC [ M with nothing between: an X10 mouse report, whose three bytes
//      follow (the state machine reads them).
//   2. kReportForms, in order (replyKindOf): mouse, device attributes,
//      cursor position, focus, and last any sequence with a private marker
//      (< = > ?), which is a report before any key table sees it.
//   3. The bracketed paste markers ESC [ 200 ~ and ESC [ 201 ~ (pasteMarkerOf).
//   4. Keys (keyOfSequence): the Linux console's ESC [ [ x, the whole
//      sequences of kWholeSequences, the kitty protocol's key let go (no
//      key), its ESC [ code u, xterm's modifyOtherKeys ESC [ 27 ; m ; c ~,
//      the numbered ESC [ n ~ and rxvt's ESC [ n ^, and last the letters.
// An SS3 sequence (ESC O body final) is always a key: the keypad table,
// then the letters.
//
// Every modifier parameter, whatever the form, is read by modifiersOf.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "console/key.h"

namespace balanzo {

// The scan code of every key that has none of its own (arrows with Shift,
// unknown sequences, characters outside the PC set): the line editor beeps
// on it.
inline constexpr std::uint8_t kUnknownKeyScan = 255;
inline constexpr Key kUnknownKey = scanKey(kUnknownKeyScan);

// What one decoded piece of input is.
enum class InputKind {
  Key,
  ControlString,     // DCS: ESC P body ESC \  (a DECRQSS answer among others)
  OsCommand,         // OSC: ESC ] body BEL, or ESC ] body ESC \  (a colour answer)
  DeviceAttributes,  // CSI ? ... c and CSI > ... c; body: the parameters
  CursorPosition,    // CSI row ; col R and CSI ? row ; col R
  Mouse,             // X10 CSI M b x y (each a character in mode 1005), SGR CSI < b ; x ; y M/m,
                     // urxvt CSI b ; x ; y M
  Focus,             // CSI I and CSI O
  Report,            // any other CSI with a private marker (< = > ?); a key let go and a lock
                     // key alone (the kitty keyboard protocol)
  PasteMarker,       // CSI 200 ~ and CSI 201 ~: a bracketed paste begins or ends
};

// A modifier parameter, read once for every form: xterm's 1 + Shift 1 +
// Alt 2 + Ctrl 4 + Meta 8 (in the kitty protocol 8 is Super, and Hyper 16,
// Meta 32, Caps Lock 64 and Num Lock 128 follow). The locks modify nothing;
// `other` is any of the rest, which the program has no binding for. A
// parameter that is missing or 0 is no modifier.
struct Modifiers {
  bool shift = false;
  bool ctrl = false;
  bool other = false;

  bool none() const { return !shift && !ctrl && !other; }
  friend bool operator==(const Modifiers&, const Modifiers&) = default;
};
Modifiers modifiersOf(int parameter);

// The report a complete CSI sequence is (steps 2 above), or none when it
// may be a key.
std::optional<InputKind> replyKindOf(std::string_view body, char final);

// Whether a complete CSI sequence is a bracketed paste marker: true for
// the start, false for the end, none for any other sequence.
std::optional<bool> pasteMarkerOf(std::string_view body, char final);

// The key of a complete sequence: `introducer` is '[' (CSI) or 'O' (SS3),
// `body` the parameter and intermediate bytes, `final` the last byte. The
// Linux console's ESC [ [ x is the CSI with the body "[". None for a key let
// go and a lock key alone (the kitty keyboard protocol).
inline constexpr std::string_view kLinuxFunctionBody = "[";
std::optional<Key> keyOfSequence(char introducer, std::string_view body, char final);

// The key of one byte typed as it is (Backspace for both DEL and Ctrl-H).
Key keyOfByte(std::uint8_t byte);

}  // namespace balanzo
