// Reading the terminal's answers to the start-up queries (its cursor style,
// and the device attributes that every terminal answers) out of the input,
// apart from the keys typed meanwhile. Pure: bytes go in; the style, whether
// the device attributes have come, and the bytes that were no answer come
// out.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace balanzo {

class ReplyScanner {
 public:
  // Takes bytes as they arrived. A piece that may still become an answer is
  // held until the next bytes show what it is.
  void feed(std::string_view bytes);
  bool holding() const { return !held_.empty(); }
  // Whether the held piece is short enough to have been typed (Escape, or
  // Escape and one character): after the Escape pause it is keys. A longer
  // one is an answer on its way.
  bool holdingWhatMayBeTyped() const { return holding() && held_.size() <= 2; }
  // No more of the held piece is coming (the answers are over, or a pause
  // shows it was typed): it was no answer.
  void finish();

  // The DECSCUSR style the terminal reported (0 to 6), if it did.
  std::optional<int> cursorStyle() const { return cursorStyle_; }
  // Whether the device attributes have come: nothing more will be answered.
  bool answered() const { return answered_; }
  // The bytes that were no answer (typed keys), in order; taking them
  // empties the store.
  std::string takeOthers();

 private:
  // Looks at the front of held_: how many bytes an answer takes there (0:
  // none starts there; npos: it may, once more bytes come).
  std::size_t answerLength();
  void takeCursorStyle(std::string_view reply);

  std::string held_;
  std::string others_;
  std::optional<int> cursorStyle_;
  bool answered_ = false;
};

}  // namespace balanzo
