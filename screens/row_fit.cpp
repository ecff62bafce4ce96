/*
 * Works in two passes: the inner blank runs are measured and only their kept counts lowered, then
 * the row is rebuilt from the untouched text between them.
 */
#include "screens/row_fit.h"

#include <algorithm>
#include <vector>

namespace balanzo {

namespace {

struct BlankRun {
  std::size_t start;
  std::size_t length;  // in the row
  std::size_t kept;    // in the fitted row
};

// The runs of blanks with another character on both sides.
std::vector<BlankRun> innerBlankRuns(std::string_view row) {
  std::vector<BlankRun> runs;
  const std::size_t first = row.find_first_not_of(' ');
  if (first == std::string_view::npos) return runs;
  for (std::size_t i = first; i < row.size();) {
    if (row[i] != ' ') {
      ++i;
      continue;
    }
    // Blanks reaching the row's end give npos, which min turns into row.size(); the test below
    // then leaves that trailing run out, so it is never shortened.
    const std::size_t end = std::min(row.find_first_not_of(' ', i), row.size());
    if (end < row.size()) runs.push_back({i, end - i, end - i});
    i = end;
  }
  return runs;
}

}  // namespace

std::string fitRow(std::string_view row, std::size_t width) {
  if (row.size() <= width) return std::string(row);
  std::vector<BlankRun> runs = innerBlankRuns(row);
  // One blank goes per turn: runs of 5 and 3 with an excess of 3 become 4, 3, then, the leftmost
  // winning the tie, 2 and 3.
  for (std::size_t excess = row.size() - width; excess > 0; --excess) {
    BlankRun* widest = nullptr;
    for (BlankRun& run : runs) {
      if (run.kept > 1 && (widest == nullptr || run.kept > widest->kept)) widest = &run;
    }
    if (widest == nullptr) break;
    --widest->kept;
  }
  std::string fitted;
  std::size_t from = 0;
  for (const BlankRun& run : runs) {
    fitted.append(row.substr(from, run.start - from));
    fitted.append(run.kept, ' ');
    from = run.start + run.length;
  }
  fitted.append(row.substr(from));
  return fitted;
}

}  // namespace balanzo
