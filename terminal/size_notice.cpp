/*
 * Breaks the notice into lines that fit the width, then gives each a centred row and column; the
 * texts are views into the constant kTooSmallNotice, so they outlast the call.
 */
#include "terminal/size_notice.h"

#include <algorithm>
#include <cstddef>

namespace balanzo {
namespace {

// The words of `text` in lines of at most `width` characters (a longer word
// has a line of its own).
std::vector<std::string_view> wrapWords(std::string_view text, std::size_t width) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.size();
    if (end - start > width) {
      // The search takes in the character just past the width, so a line may fill it exactly: at
      // width 20 the blank at 15 is found, giving "BALANZO needs a".
      const std::size_t blank = text.rfind(' ', start + width);
      end = blank != std::string_view::npos && blank > start ? blank : text.find(' ', start);
      if (end == std::string_view::npos) end = text.size();
    }
    lines.push_back(text.substr(start, end - start));
    start = end < text.size() ? end + 1 : end;
  }
  return lines;
}

}  // namespace

std::vector<NoticeLine> tooSmallNoticeLayout(int columns, int rows) {
  columns = std::max(columns, 1);
  rows = std::max(rows, 1);
  const auto lines = wrapWords(kTooSmallNotice, static_cast<std::size_t>(columns));
  // An odd row goes below: 3 lines in 10 rows start at row 4, with 3 blank rows above and 4 under
  // them.
  const int top = std::max(1, (rows - static_cast<int>(lines.size())) / 2 + 1);
  std::vector<NoticeLine> layout;
  for (std::size_t i = 0; i < lines.size() && top + static_cast<int>(i) <= rows; ++i) {
    const int width = static_cast<int>(lines[i].size());
    const int column = std::max(1, (columns - width) / 2 + 1);
    layout.push_back({top + static_cast<int>(i), column, lines[i].substr(0, static_cast<std::size_t>(columns))});
  }
  return layout;
}

}  // namespace balanzo
