/*
 * Builds the live rows as plain text from a corner's view, the source names and the last message.
 * cornerSign picks a sign and word, cornerCell adds the name and any tare offset, and cornerRow
 * joins four such cells. Whole rows come out kColumns wide whatever the input, so writing one
 * covers what stood there before. Nothing is kept between calls.
 */
#include "screens/live_status.h"

#include <cmath>

#include "console/screen_grid.h"

namespace balanzo {

namespace {

constexpr std::size_t kCellWidth = 20;
// The longest word, "FAULT NaN", fills this exactly, so an offset starts in the same column in
// every state.
constexpr std::size_t kWordWidth = 9;

// Cut or filled to `width`; a control byte (from a source's name or a
// message that quotes a line) shown as '?', never acted on by the console.
std::string fitted(std::string text, std::size_t width) {
  text.resize(width, ' ');
  for (char& c : text) {
    // Where char is signed, bytes from 128 up are negative; without the cast they would count as
    // below 32 and turn into '?'.
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
  }
  return text;
}

std::string_view faultWord(CornerFault fault) {
  switch (fault) {
    case CornerFault::Overload: return "FAULT OL";
    case CornerFault::Negative: return "FAULT <0";
    case CornerFault::NotANumber: return "FAULT NaN";
    case CornerFault::None: break;
  }
  return "FAULT";
}

}  // namespace

CornerSign cornerSign(const CornerView& view, bool typed) {
  if (typed) return {'#', "TYPED"};
  switch (view.status) {
    case CornerStatus::Waiting: return {'.', "WAITING"};
    case CornerStatus::Moving: return {'~', "MOVING"};
    case CornerStatus::Settling: return {'+', "SETTLING"};
    case CornerStatus::Stable: return {'=', "STABLE"};
    case CornerStatus::Stale: return {'?', "STALE"};
    case CornerStatus::Fault: return {'!', faultWord(view.fault)};
  }
  return {'.', "WAITING"};
}

// In tenths, as integers: every platform's library writes those.
std::string offsetText(double offset) {
  // Keeps NaN, infinity and values too large for llround away from it.
  if (!std::isfinite(offset) || std::fabs(offset) >= 1e9) return "?";
  const long long tenths = std::llround(offset * 10);
  const long long whole = (tenths < 0 ? -tenths : tenths) / 10;
  // The sign comes from the rounded tenths: -12.5 gives -125, so "-", 12 and 5, while -0.04 rounds
  // to 0 and shows "0.0" without a minus.
  std::string text = tenths < 0 ? "-" : "";
  text += std::to_string(whole);
  text += '.';
  text += static_cast<char>('0' + (tenths < 0 ? -tenths : tenths) % 10);
  return text;
}

std::string cornerCell(Corner corner, const CornerView& view, bool typed, double offsetInUnit) {
  const CornerSign sign = cornerSign(view, typed);
  std::string cell(1, sign.sign);
  cell += cornerName(corner);
  cell += ' ';
  cell += fitted(std::string(sign.word), kWordWidth);
  if (view.offset != 0) {
    cell += 'T';
    cell += offsetText(offsetInUnit);
  }
  // The last column stays blank, so a full cell never touches its neighbour.
  return fitted(std::move(cell), kCellWidth - 1) + ' ';
}

std::string cornerRow(const std::array<std::string, 4>& cells) {
  std::string row;
  for (const std::string& cell : cells) row += fitted(cell, kCellWidth);
  return fitted(std::move(row), kColumns);
}

std::string sourceRow(bool held, std::string_view sources) {
  // Both openings are 19 characters long, so the sources do not shift when the set is held.
  std::string row = held ? "  LIVE  HELD       " : "  LIVE  FOLLOWING  ";
  row += sources;
  return fitted(std::move(row), kColumns);
}

std::string messageRow(std::string_view message) {
  if (message.empty()) return std::string(kColumns, ' ');
  return fitted("  " + std::string(message), kColumns);
}

}  // namespace balanzo
