// Feeds arbitrary bytes through the line splitter to every pad format, with
// and without a one-pad corner and a forced format, and aborts when a
// reading breaks what the settling relies on.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "live/line_splitter.h"
#include "live/pad_formats.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

void check(std::string_view line, const balanzo::FormatOptions& options) {
  const auto parsed = balanzo::parsePadLine(line, options);
  if (!parsed) return;
  require(parsed->count >= 1 && parsed->count <= 4);
  require(!options.format || *options.format == parsed->format);
  unsigned seen = 0;
  for (const balanzo::PadReading& reading : parsed->all()) {
    const unsigned bit = 1u << balanzo::cornerIndex(reading.corner);
    require((seen & bit) == 0);  // each corner once a line
    seen |= bit;
    if (!std::isfinite(reading.weight)) require(reading.state == balanzo::PadState::Invalid);
    if (reading.state == balanzo::PadState::Invalid) require(!std::isfinite(reading.weight));
    require(reading.unit || !options.defaultUnit);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  balanzo::LineSplitter splitter;
  std::size_t lines = 0;
  splitter.feed(bytes, [&lines](std::string_view line) {
    ++lines;
    require(!line.empty() && line.size() <= balanzo::LineSplitter::kMaxLineBytes);
    require(line.find_first_of("\r\n") == std::string_view::npos);
    balanzo::FormatOptions options;
    check(line, options);
    options.padCorner = balanzo::Corner::RR;
    options.defaultUnit = balanzo::WeightUnit::Kg;
    check(line, options);
    for (std::string_view name : balanzo::formatNames()) {
      options.format = balanzo::formatFromName(name);
      check(line, options);
    }
  });
  require(lines <= size);
  // The bytes as one line, as a source without line ends would give them.
  check(bytes, {});
  return 0;
}
