// Feeds arbitrary bytes to textToNumber as both kinds and aborts when a
// result breaks what every caller relies on.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "numbers/number_text.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

void checkKind(std::string_view text, balanzo::NumberKind kind) {
  const balanzo::ParsedNumber r = balanzo::textToNumber(text, kind);
  require(r.next <= text.size());
  require(std::isfinite(r.value));
  if (r.error != balanzo::NumberError::none) require(r.value == 0);
  if (kind == balanzo::NumberKind::float32) {
    require(static_cast<double>(static_cast<float>(r.value)) == r.value);
  } else {
    require(std::trunc(r.value) == r.value);
    require(r.value >= -32768 && r.value <= 32767);
  }
  // The number never reaches past the 255 characters after its prefix.
  std::size_t start = 0;
  while (start < text.size() && (text[start] == ' ' || text[start] == '\t' || text[start] == '\n')) ++start;
  require(r.next <= start + 2 + 255);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  checkKind(text, balanzo::NumberKind::float32);
  checkKind(text, balanzo::NumberKind::int16);
  return 0;
}
