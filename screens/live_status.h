// The rows of the main screen that tell what live readings are doing: the
// state of each corner (a sign and a word, never a colour alone), the
// sources and whether the set is held, and the feed's last message. Pure
// text, so that the rows are tested as text.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "live/corner_settling.h"
#include "live/pad_reading.h"

namespace balanzo {

// Rows of the main screen that hold nothing of the specified screen.
inline constexpr int kLiveSourceRow = 10;
inline constexpr int kLiveMessageRow = 12;
inline constexpr int kLiveCornerRow = 24;

// The sign and the word of a corner's state; a corner typed by hand is
// held and says so whatever its pad does.
struct CornerSign {
  char sign;
  std::string_view word;
};
CornerSign cornerSign(const CornerView& view, bool typed);

// One corner's 20 columns of the corner row: sign, name, word and, while a
// tare is in force, its offset in `unit` ("T-12.5").
std::string cornerCell(Corner corner, const CornerView& view, bool typed, double offsetInUnit);

// The four cells, LF RF LR RR, 80 columns.
std::string cornerRow(const std::array<std::string, 4>& cells);

// "  LIVE  FOLLOWING  " or "  LIVE  HELD       ", then `sources`; cut or
// filled to 80 columns.
std::string sourceRow(bool held, std::string_view sources);

// The message row: the message indented, cut or filled to 80 columns.
std::string messageRow(std::string_view message);

// The tare offset as its cell shows it: one decimal.
std::string offsetText(double offset);

}  // namespace balanzo
