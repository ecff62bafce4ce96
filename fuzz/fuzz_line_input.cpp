// Arbitrary bytes from the keyboard, through the key decoder, into the line
// editor and into line input on a console: the line never grows past 255
// characters, its cursor stays inside it, and the console's cursor stays on
// the screen.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "screens/line_editor.h"
#include "screens/read_line.h"
#include "core/program_errors.h"
#include "terminal/key_decoder.h"

namespace {

using namespace balanzo;

void check(bool condition) {
  if (!condition) std::abort();
}

// Delivers the decoded keys a few at a time, then ends the input.
class FuzzTerminal : public Terminal {
 public:
  explicit FuzzTerminal(const std::vector<Key>& keys) : keys_(keys) {}
  bool waitForKeys(std::vector<Key>& out, int) override {
    if (next_ >= keys_.size()) return false;
    const std::size_t count = 1 + next_ % 3;
    for (std::size_t i = 0; i < count && next_ < keys_.size(); ++i) out.push_back(keys_[next_++]);
    return true;
  }
  void show(const ScreenView& view) override {
    check(view.cursorRow >= 1 && view.cursorRow <= kRows);
    check(view.cursorColumn >= 1 && view.cursorColumn <= kColumns);
  }
  void bell() override {}
  bool interactive() const override { return false; }
  std::int64_t nowMs() override { return now_ += 7; }

 private:
  const std::vector<Key>& keys_;
  std::size_t next_ = 0;
  std::int64_t now_ = 0;
};

// A line holds at most 255 characters: 320 bytes (300 keys and their timing)
// fill it and leave 45 keys to edit it full. A longer input only repeats
// what a shorter one reaches, at a cost that grows with its length (each key
// goes through the decoder, the editor and line input with its redraw), so
// only its first 320 bytes are used: the fuzzer's inputs grow towards 4096
// bytes, and at that length each run took about a millisecond.
constexpr std::size_t kLongestInput = 320;

// The first byte of each chunk of up to 16 is the time in ms since the last.
std::vector<Key> decode(const std::uint8_t* data, std::size_t size) {
  KeyDecoder decoder;
  std::vector<Key> keys;
  keys.reserve(size);
  std::int64_t now = 0;
  for (std::size_t i = 0; i < size;) {
    now += data[i++];
    decoder.expire(now, keys);
    const std::size_t length = std::min<std::size_t>(16, size - i);
    decoder.feed(std::string_view(reinterpret_cast<const char*>(data + i), length), now, keys);
    i += length;
  }
  decoder.finish(keys);
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  size = std::min(size, kLongestInput);
  const std::vector<Key> keys = decode(data, size);

  LineEditor editor;
  for (Key key : keys) {
    editor.apply(key);
    check(editor.text().size() <= kMaxLineLength);
    check(editor.cursor() <= editor.text().size());
  }

  FuzzTerminal terminal(keys);
  Console console(terminal);
  console.moveCursor(static_cast<int>(size % 24) + 1, static_cast<int>(size % 80) + 1);
  try {
    for (;;) {
      const std::string line = readLine(console);
      check(line.size() <= kMaxLineLength);
      console.lineEnd();
    }
  } catch (const ProgramExit& exit) {
    check(exit.status == 0);  // the input ended, or Ctrl-C
  }
  return 0;
}
