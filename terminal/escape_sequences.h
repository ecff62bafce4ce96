// Every control sequence BALANZO sends to the terminal or understands from
// it, named in one place.
//
// Sent (ECMA-48 / VT100 and xterm's private modes, understood by xterm and its
// kin, rxvt, screen/tmux and the Linux console):
//   ESC [ row ; col H   CUP   cursor to row and column (defaults 1)
//   ESC [ n C           CUF   cursor n columns right
//   CR                        cursor to column 1 of the same row
//   ESC [ 2 J           ED    erase the whole display (only before a repaint,
//                             and before the notice of a terminal too small)
//   ESC [ 0 ; f ; b m   SGR   colours: 30-37 foreground (bright: 1 ; 30-37 ;
//                             90-97), 40-47 background, 5 blink; ESC [ 0 m
//                             resets
//   ESC [ ? 7 l / h     DECAWM automatic wrapping off / on
//   ESC [ ? 25 l / h    DECTCEM cursor hidden / shown
//   ESC [ n SP q        DECSCUSR cursor shape: 4 steady underline (overwrite
//                             mode), 2 steady block (insert mode); at the end
//                             the style the terminal reported at start, or 0,
//                             the terminal's own shape
//   ESC P $ q SP q ESC \  DECRQSS at start (input and output a terminal):
//                             which cursor style is shown
//   ESC ] 12 ; ? ESC \  OSC 12 query right after it: which colour the cursor
//                             has
//   ESC [ c             DA1   last: every terminal answers, so its answer ends
//                             the looking for the others (nothing waits for
//                             them: keys go on meanwhile)
//   ESC ] 12 ; rgb:f8/f8/f8 ESC \  OSC 12: a nearly white cursor, seen on
//                             the program's black (not the cells' own white:
//                             xterm draws a block cursor of the very colour of
//                             the text under it unseen); only on a terminal
//                             that told its colour, given back at the end
//   BEL                       the bell
// Never sent: the alternate screen, scrolling regions, line feeds (nothing the
// program draws can scroll the terminal).
//
// Answers to the questions, taken out of the input by the key decoder (as
// every other reply and report, whenever it comes) and used while the device
// attributes have not come yet:
//   ESC P 1 $ r Ps SP q ESC \   the cursor style Ps (0-6)
//   ESC P 0 $ r ESC \           the terminal does not know the request
//   ESC ] 12 ; colour BEL or ESC \  the cursor's colour
//   ESC [ ? Ps ; ... c          the device attributes
//
// Understood (see key_decoder.cpp for the table):
//   ESC [ params final  CSI keys: A B C D H F arrows, Home, End (xterm, with
//                       ";5" for Ctrl); n ~ editing and function keys
//                       (1 7 Home, 4 8 End, 2 Insert, 3 Delete, 5 PgUp,
//                       6 PgDn, 11-15 17-21 23 24 F1-F12); n ^ rxvt Ctrl forms
//   ESC [ [ A..E        Linux console F1-F5
//   ESC O final         SS3 keys: A B C D H F, P Q R S F1-F4, a b c d rxvt
//                       Ctrl-arrows, keypad in application mode
//   ESC x               Escape, then the key x (no Alt bindings); ESC alone,
//                       and ESC [, ESC O, ESC P, ESC ] with nothing after
//                       them: Escape (and the key), after a pause
// Understood and dropped (never keys): DCS and OSC strings, CSI with a
// private marker (< = > ?), cursor position reports CSI row ; col R, mouse
// reports (X10 CSI M b x y, SGR CSI < ... M/m, urxvt CSI b ; x ; y M) and
// focus reports CSI I, CSI O.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace balanzo::esc {

inline constexpr std::string_view kBell = "\a";
inline constexpr std::string_view kCarriageReturn = "\r";
inline constexpr std::string_view kCsi = "\x1b[";

inline constexpr std::string_view kAutowrapOff = "\x1b[?7l";
inline constexpr std::string_view kAutowrapOn = "\x1b[?7h";
inline constexpr std::string_view kCursorHide = "\x1b[?25l";
inline constexpr std::string_view kCursorShow = "\x1b[?25h";
inline constexpr std::string_view kCursorUnderline = "\x1b[4 q";
inline constexpr std::string_view kCursorBlock = "\x1b[2 q";
inline constexpr std::string_view kCursorDefaultShape = "\x1b[0 q";

// The start-up queries and the parts of their answers.
inline constexpr std::string_view kRequestCursorStyle = "\x1bP$q q\x1b\\";  // DECRQSS for DECSCUSR
inline constexpr std::string_view kRequestDeviceAttributes = "\x1b[c";       // DA1
inline constexpr std::string_view kRequestCursorColour = "\x1b]12;?\x1b\\";   // OSC 12 query
inline constexpr std::string_view kStringTerminator = "\x1b\\";
inline constexpr std::string_view kCursorColourBright = "\x1b]12;rgb:f8/f8/f8\x1b\\";

// The body of the DECRQSS answer for DECSCUSR (between ESC P and ST):
// "1$r" Ps " q". The style Ps, 0 to 6; nullopt for anything else ("0$r":
// the terminal does not know the request).
inline std::optional<int> cursorStyleOfAnswer(std::string_view body) {
  constexpr std::string_view kStart = "1$r";
  constexpr std::string_view kEnd = " q";
  if (body.size() <= kStart.size() + kEnd.size() || !body.starts_with(kStart) || !body.ends_with(kEnd)) {
    return std::nullopt;
  }
  int style = 0;
  for (const char c : body.substr(kStart.size(), body.size() - kStart.size() - kEnd.size())) {
    if (c < '0' || c > '9' || style > 6) return std::nullopt;
    style = style * 10 + (c - '0');
  }
  if (style > 6) return std::nullopt;
  return style;
}

// A colour longer than this in an answer is not taken (nor given back).
inline constexpr std::size_t kMaxColourLength = 48;

// The body of the OSC 12 answer (between ESC ] and its end): "12;" colour,
// such as "12;rgb:0000/0000/0000". The colour, when it is one that can be
// sent back as it is (letters, digits, # : / . only).
inline constexpr std::string_view kCursorColourAnswerStart = "12;";
// Whether the body answers the cursor-colour question, with a colour that
// can be sent back or not.
inline bool isCursorColourAnswer(std::string_view body) { return body.starts_with(kCursorColourAnswerStart); }
inline std::optional<std::string_view> cursorColourOfAnswer(std::string_view body) {
  if (!isCursorColourAnswer(body)) return std::nullopt;
  const std::string_view colour = body.substr(kCursorColourAnswerStart.size());
  if (colour.empty() || colour.size() > kMaxColourLength) return std::nullopt;
  for (const char c : colour) {
    const bool plain = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                       c == '#' || c == ':' || c == '/' || c == '.';
    if (!plain) return std::nullopt;
  }
  return colour;
}

// OSC 12 setting the cursor's colour: "ESC]12;rgb:0000/0000/0000ESC\".
inline void appendCursorColour(std::string& out, std::string_view colour) {
  out += "\x1b]12;";
  out += colour;
  out += kStringTerminator;
}
inline constexpr std::string_view kAttributesReset = "\x1b[0m";
inline constexpr std::string_view kHomeAndClear = "\x1b[H\x1b[2J";

// Number of decimal digits of a non-negative value.
inline constexpr std::size_t digitCount(int value) {
  std::size_t count = 1;
  while (value >= 10) {
    value /= 10;
    ++count;
  }
  return count;
}

inline void appendNumber(std::string& out, int value) {
  char digits[12];
  std::size_t n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0 && n < sizeof digits);
  while (n > 0) out += digits[--n];
}

// DECSCUSR with a style the terminal reported: "ESC[2 q".
inline void appendCursorStyle(std::string& out, int style) {
  out += kCsi;
  appendNumber(out, style);
  out += " q";
}

// CUP, in its shortest form: "ESC[H" for 1,1, "ESC[rH" for column 1.
inline std::size_t cursorPositionLength(int row, int column) {
  if (column == 1) return row == 1 ? 3 : 3 + digitCount(row);
  return 4 + digitCount(row) + digitCount(column);
}

inline void appendCursorPosition(std::string& out, int row, int column) {
  out += kCsi;
  if (row != 1 || column != 1) appendNumber(out, row);
  if (column != 1) {
    out += ';';
    appendNumber(out, column);
  }
  out += 'H';
}

// CUF: "ESC[C" for one column, "ESC[nC" for more.
inline std::size_t cursorForwardLength(int columns) {
  return columns == 1 ? 3 : 3 + digitCount(columns);
}

inline void appendCursorForward(std::string& out, int columns) {
  out += kCsi;
  if (columns != 1) appendNumber(out, columns);
  out += 'C';
}

// SGR for a PC attribute: background * 16 + foreground, +128 for blink. The
// PC colour order (black, blue, green, cyan, red, magenta, brown, light grey)
// is converted to the ANSI order (black, red, green, yellow, blue, magenta,
// cyan, white). A bright foreground (8-15) is sent as bold with the normal
// colour and then the bright colour 90-97: a terminal without the bright
// colours ignores the second and shows bold as bright, as the Linux console
// and older xterms do.
inline void appendAttribute(std::string& out, unsigned attribute) {
  static constexpr int kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  const unsigned foreground = attribute & 0x0Fu;
  const unsigned background = (attribute >> 4) & 0x07u;
  out += kCsi;
  out += "0;";
  if (foreground >= 8) {
    out += "1;";
    appendNumber(out, 30 + kPcToAnsi[foreground & 7u]);
    out += ';';
    appendNumber(out, 90 + kPcToAnsi[foreground & 7u]);
  } else {
    appendNumber(out, 30 + kPcToAnsi[foreground]);
  }
  out += ';';
  appendNumber(out, 40 + kPcToAnsi[background]);
  if ((attribute & 0x80u) != 0) out += ";5";
  out += 'm';
}

}  // namespace balanzo::esc
