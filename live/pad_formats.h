// The line formats of pads, in one table (pad_formats.cpp): each line is
// tried against every format in the table's order, or against the one
// format forced by --format, and gives up to four readings.
//   own        LF=694.2 RF=606.0 LR=670.1 RR=585.3 U=lb S=1
//   colon      FL: 694 FR: 606 RL: 670 RR: 585
//   json       {"LF":694.2,...,"unit":"lb","stable":true}, or one corner:
//              {"corner":"LF","weight":694.2,"unit":"lb"}
//   numbers    694.2,606,670.1,585.3 (commas, semicolons or tabs; --order)
//   indicator  ST,GS,+0694.2 lb; or a bare number with a unit and ?, one
//              pad per source (the source's corner)
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "live/pad_reading.h"

namespace balanzo {

enum class PadFormat : std::uint8_t { Own, Colon, Json, Numbers, Indicator };

// "own", "colon", "json", "numbers", "indicator".
std::string_view formatName(PadFormat format);
std::optional<PadFormat> formatFromName(std::string_view name);
// Every format's name, in the table's order.
std::span<const std::string_view> formatNames();

struct FormatOptions {
  std::optional<PadFormat> format;  // --format: only this one
  // --order: the corners of four numbers, first to last.
  std::array<Corner, 4> order = kCorners;
  // The corner of a one-pad source (CORNER=SOURCE): a line without corners
  // (an indicator's, a bare number, a JSON weight) is this corner's.
  std::optional<Corner> padCorner;
  // The unit of a line that names none.
  std::optional<WeightUnit> defaultUnit;
};

// The order of --order: four distinct corner names separated by commas
// (LF,RF,LR,RR; aliases and any case as for the keys).
std::optional<std::array<Corner, 4>> orderFromText(std::string_view text);

// The readings of one line: one to four, in the line's order.
struct ParsedLine {
  PadFormat format = PadFormat::Own;
  std::array<PadReading, 4> readings{};
  std::size_t count = 0;

  std::span<const PadReading> all() const { return {readings.data(), count}; }
};

// Nothing for a line no format understands (garbage, binary bytes, a line
// of an unknown kind, a corner-less line from a source without a corner).
std::optional<ParsedLine> parsePadLine(std::string_view line, const FormatOptions& options);

}  // namespace balanzo
