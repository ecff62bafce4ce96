// The line splitter: every line end, lines split across feeds, and a line
// over the limit dropped whole.
#include "live/line_splitter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace balanzo {
namespace {

std::vector<std::string> linesOf(const std::vector<std::string>& feeds, LineSplitter& splitter) {
  std::vector<std::string> lines;
  for (const std::string& bytes : feeds) {
    splitter.feed(bytes, [&lines](std::string_view line) { lines.emplace_back(line); });
  }
  return lines;
}

std::vector<std::string> linesOf(const std::vector<std::string>& feeds) {
  LineSplitter splitter;
  return linesOf(feeds, splitter);
}

TEST(LineSplitter, EveryLineEndAndSplitFeeds) {
  struct Case {
    std::vector<std::string> feeds;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {{"a\nb\n"}, {"a", "b"}},
      {{"a\rb\r"}, {"a", "b"}},
      {{"a\r\nb\r\n"}, {"a", "b"}},
      {{"a\r", "\nb\n"}, {"a", "b"}},      // CR LF split between reads
      {{"LF=6", "94.2 RF", "=1\n"}, {"LF=694.2 RF=1"}},
      {{"a\n\n\r\n\rb\n"}, {"a", "b"}},    // empty lines are not given
      {{"a\n\r\rb"}, {"a"}},               // b not ended yet
      {{std::string("x\0y\n", 4)}, {std::string("x\0y", 3)}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(linesOf(c.feeds), c.lines) << testing::PrintToString(c.feeds);
  }
}

TEST(LineSplitter, OverlongLineDroppedWholeWhateverItsEnd) {
  const std::string limit(LineSplitter::kMaxLineBytes, 'x');
  LineSplitter splitter;
  const auto lines = linesOf({"a\n", limit + "\n", limit + "y", std::string(10000, 'z'), "tail\r\nb\n"}, splitter);
  EXPECT_EQ(lines, (std::vector<std::string>{"a", limit, "b"}));
  EXPECT_EQ(splitter.droppedLines(), 1u);
}

}  // namespace
}  // namespace balanzo
