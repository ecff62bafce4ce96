// The PC character set (code page 437): what each of the 256 codes looks
// like, in Unicode for terminals that speak UTF-8 and as a plain ASCII
// stand-in for those that do not, and the way back for typed characters.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace balanzo {

enum class GlyphEncoding { Utf8, Ascii };

// The Unicode character of a PC code's glyph (code 0 is a blank).
char32_t pcGlyph(std::uint8_t code);

// An ASCII character (32 to 126) that stands in for the glyph.
char pcAsciiSubstitute(std::uint8_t code);

// Appends the bytes that show the code's glyph; returns how many.
std::size_t appendPcGlyph(std::string& out, std::uint8_t code, GlyphEncoding encoding);

// The PC code of a typed character: 32 to 126 for ASCII, 127 to 255 for the
// rest of the set. The glyphs of codes 1 to 31 are not taken from typing: a
// typed "§" must not arrive as code 21, which is Ctrl-U.
std::optional<std::uint8_t> pcCodeOfTyped(char32_t character);

void appendUtf8(std::string& out, char32_t character);

// Whether the locale named by LC_ALL, LC_CTYPE and LANG (the first that is
// set and not empty wins) uses UTF-8. Null pointers count as unset.
bool localeIsUtf8(const char* lcAll, const char* lcCtype, const char* lang);

}  // namespace balanzo
