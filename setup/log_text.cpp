/*
 * Turns PC text into UTF-8 and back, one character at a time, through the two function pointers of
 * PcCharset. Going out, a byte from 0x80 up is looked up and encoded by appendUtf8. Coming in,
 * utf8At is tried at each byte from 0x80 up, and where no sequence is well formed that one byte is
 * kept and the scan goes on at the next. Bytes below 0x80 pass unchanged both ways.
 */
#include "setup/log_text.h"

namespace balanzo {

namespace {

// 0xE9, for example, lies below 0x800 and becomes 0xC3 0xA9: its upper bits (3) go into the first
// byte, its lower six (0x29) into the second.
void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// The character of a well-formed UTF-8 sequence of two to four bytes at
// `at` (none for a byte that starts none: old code-page text), and its
// length.
std::optional<char32_t> utf8At(std::string_view text, std::size_t at, std::size_t& length) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  const std::uint8_t first = byte(at);
  std::size_t count = 0;
  char32_t c = 0;
  char32_t least = 0;
  if (first >= 0xC2 && first <= 0xDF) {
    count = 2, c = first & 0x1F, least = 0x80;
  } else if (first >= 0xE0 && first <= 0xEF) {
    count = 3, c = first & 0x0F, least = 0x800;
  } else if (first >= 0xF0 && first <= 0xF4) {
    count = 4, c = first & 0x07, least = 0x10000;
  } else {
    return std::nullopt;
  }
  if (at + count > text.size()) return std::nullopt;
  for (std::size_t i = 1; i < count; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return std::nullopt;
    c = (c << 6) | (byte(at + i) & 0x3F);
  }
  // Refuses a character written in more bytes than it needs, such as E0 80 80 (0, below 0x800),
  // and the surrogates, which UTF-8 does not encode. `length` is set only after this test, so a
  // refusal leaves the caller's value alone.
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
  length = count;
  return c;
}

}  // namespace

std::string utf8OfPc(std::string_view pcText, const PcCharset& charset) {
  if (charset.glyph == nullptr) return std::string(pcText);
  std::string out;
  for (const char c : pcText) {
    const auto code = static_cast<std::uint8_t>(c);
    if (code < 0x80) {
      out.push_back(c);
    } else {
      appendUtf8(out, charset.glyph(code));
    }
  }
  return out;
}

std::string pcOfFileText(std::string_view fileText, const PcCharset& charset) {
  if (charset.code == nullptr) return std::string(fileText);
  std::string out;
  for (std::size_t at = 0; at < fileText.size();) {
    std::size_t length = 1;
    if (static_cast<std::uint8_t>(fileText[at]) >= 0x80) {
      if (const auto c = utf8At(fileText, at, length)) {
        const auto code = charset.code(*c);
        out.push_back(code ? static_cast<char>(*code) : '?');
        at += length;
        continue;
      }
      length = 1;
    }
    out.push_back(fileText[at++]);
  }
  return out;
}

}  // namespace balanzo
