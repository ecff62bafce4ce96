// The setups log's text in UTF-8, which spreadsheets open as it is on every
// system (with the byte-order mark first), against the program's own text
// in the PC character set (code page 437), which names and notes are typed
// and shown in. The mapping between the two is the terminal layer's
// (terminal/pc_charset.h); main gives it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace balanzo {

// None by default: text byte for byte.
struct PcCharset {
  char32_t (*glyph)(std::uint8_t) = nullptr;                 // a PC code's character
  std::optional<std::uint8_t> (*code)(char32_t) = nullptr;   // a character's PC code
};

inline constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// PC text as UTF-8 for the file; without a mapping, byte for byte.
std::string utf8OfPc(std::string_view pcText, const PcCharset& charset);

// Text read from the file as PC text: each UTF-8 sequence as its PC code
// ("?" for a character the set lacks), and bytes that are not UTF-8 taken
// as the old files wrote them, in the PC code page, as they are. Without a
// mapping, byte for byte.
std::string pcOfFileText(std::string_view fileText, const PcCharset& charset);

}  // namespace balanzo
