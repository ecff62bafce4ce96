// Bytes in, whole lines out: a line ends at CR, LF or CR LF, and a line
// longer than kMaxLineBytes is cut and dropped whole (its end included,
// whenever that comes). Empty lines are not given.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace balanzo {

class LineSplitter {
 public:
  static constexpr std::size_t kMaxLineBytes = 4096;

  // Calls onLine(std::string_view) for each line that `bytes` completes.
  template <class OnLine>
  void feed(std::string_view bytes, OnLine&& onLine) {
    for (char byte : bytes) {
      if (std::string_view line; take(byte, line)) onLine(line);
    }
  }

  // Lines cut for their length since the start.
  std::size_t droppedLines() const { return dropped_; }

 private:
  // One byte; true when it ends a line that is to be given (then `line`
  // holds it until the next call).
  bool take(char byte, std::string_view& line);

  std::string pending_;
  bool afterCr_ = false;
  bool overlong_ = false;
  bool lineGiven_ = false;
  std::size_t dropped_ = 0;
};

}  // namespace balanzo
