/*
 * Drives the browser terminal in an Emscripten build against a page faked in JavaScript, which
 * captures the bytes the terminal writes and plays the widget's input, resizes and end of input.
 * The fixture resets the capture, the widget's size and the input before a test constructs its
 * terminal, since the constructor already checks the size and writes. Delayed events are set with
 * page timers before a wait begins, so they arrive only if the wait lets the page run. Output is
 * checked in portions, as reading it also empties the capture.
 */
#include "terminal/web/web_terminal.h"

#include <emscripten.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/key.h"
#include "core/program_errors.h"
#include "terminal/escape_sequences.h"
#include "terminal/screen_renderer.h"
#include "terminal/size_notice.h"

namespace balanzo {
namespace {

// The page's side, as a test plays it: what the backend wrote, and the
// widget's input, size and end.
// clang-format off
EM_JS(void, capture_output, (), {
  Module.written = [];
  Module['balanzoWrite'] = function (bytes) { Module.written.push(...bytes); };
});
EM_JS(int, written_size, (), { return Module.written.length; });
// The buffer must have room for written_size() bytes. Emptying the capture afterwards makes the
// next read start from here.
EM_JS(void, take_written, (char* out), {
  HEAPU8.set(Module.written, out);
  Module.written = [];
});
EM_JS(void, type_now, (const char* bytes), { Module['balanzoInput'](new TextEncoder().encode(UTF8ToString(bytes))); });
// The text is copied out of the program's memory before the timer is set, because the pointer may
// no longer be valid when the callback runs.
EM_JS(void, type_later, (const char* bytes, int delayMs), {
  var text = UTF8ToString(bytes);
  setTimeout(function () { Module['balanzoInput'](new TextEncoder().encode(text)); }, delayMs);
});
EM_JS(void, resize_later, (int columns, int rows, int delayMs), {
  setTimeout(function () { Module['balanzoResize'](columns, rows); }, delayMs);
});
EM_JS(void, end_input_later, (int delayMs), { setTimeout(function () { Module['balanzoEndInput'](); }, delayMs); });
EM_JS(void, source_later, (int queue, const char* bytes, int delayMs), {
  var text = UTF8ToString(bytes);
  setTimeout(function () { Module['balanzoSourceInput'](queue, new TextEncoder().encode(text)); }, delayMs);
});
// Only the count matters to the tests, so the bytes themselves are dropped with the local array.
EM_JS(int, take_source_count, (int queue), {
  var target = new Uint8Array(64);
  return balanzoTakeSource(queue, target);
});
// Sets the size directly instead of through balanzoResize and clears the resized flag, so that a
// terminal constructed next starts without a resize pending.
EM_JS(void, set_widget, (int columns, int rows), {
  balanzoWidget.columns = columns;
  balanzoWidget.rows = rows;
  balanzoWidget.resized = false;
});
// These objects belong to the page and outlive a test, so an input ended by one test would
// otherwise stay ended for the next.
EM_JS(void, reset_input, (), {
  balanzoInput.chunks = [];
  balanzoInput.ended = false;
});
// clang-format on

std::string written() {
  // The size has to be read first, because take_written empties the capture.
  std::string bytes(static_cast<std::size_t>(written_size()), '\0');
  take_written(bytes.data());
  return bytes;
}

class WebTerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    capture_output();
    set_widget(kColumns, kRows);
    reset_input();
  }
};

// The row counts from 1, so row 3 fills grid[2]. The text must fit in one row. Cells it does not
// reach stay zero.
Grid gridWith(const std::string& text, int row) {
  Grid grid{};
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The cast keeps codes above 127 positive: \x81 is stored as 129 even where char is signed.
    grid[static_cast<std::size_t>(row - 1)][i] = {static_cast<std::uint8_t>(text[i]), 15};
  }
  return grid;
}

TEST_F(WebTerminalTest, WritesWhatTheRendererSendsAndLeavesTheScreenAsDrawn) {
  const Grid grid = gridWith("BALANZO \x81", 3);  // PC code 129 is a u with two dots
  const ScreenView view{grid, 3, 5, false, CursorShape::Underline};
  std::string expected;
  // A second renderer given the same view produces the expected bytes, so the test does not spell
  // out the drawing sequences itself.
  ScreenRenderer renderer(GlyphEncoding::Utf8);
  renderer.present(view, expected);
  {
    // The inner scope ends the terminal's life early, so that what its destructor writes can be
    // compared below.
    WebTerminal terminal;
    EXPECT_EQ(written(), std::string(esc::kAutowrapOff) + std::string(esc::kCursorHide));
    terminal.show(view);
    EXPECT_EQ(written(), expected);
    EXPECT_NE(expected.find("BALANZO \xc3\xbc"), std::string::npos);  // UTF-8 for the widget
    terminal.bell();
    EXPECT_EQ(written(), esc::kBell);
  }
  std::string end;
  // This must be the renderer that presented the view, since the closing bytes begin with the
  // cursor position it last placed.
  renderer.placeLastCursor(end);
  end += esc::kAttributesReset;
  end += esc::kCursorShow;
  end += esc::kAutowrapOn;
  EXPECT_EQ(written(), end);
}

TEST_F(WebTerminalTest, ReadsTheWidgetsBytesThroughTheKeyDecoder) {
  WebTerminal terminal;
  // Six bytes make three keys: the letter, the three-byte sequence for Up, and the two-byte UTF-8
  // form of the u with two dots, which becomes PC code 0x81.
  type_now("a\x1b[A\xc3\xbc");
  std::vector<Key> keys;
  EXPECT_TRUE(terminal.waitForKeys(keys, -1));
  EXPECT_EQ(keys, (std::vector<Key>{charKey('a'), scanKey(scan::Up), charKey(0x81)}));
}

TEST_F(WebTerminalTest, WaitsUntilInputComes) {
  WebTerminal terminal;
  type_later("x", 30);
  std::vector<Key> keys;
  const std::int64_t start = terminal.nowMs();
  EXPECT_TRUE(terminal.waitForKeys(keys, -1));
  // The clock starts just after the 30 ms timer was set, so the bound of 25 leaves some slack.
  EXPECT_GE(terminal.nowMs() - start, 25);
  EXPECT_EQ(keys, std::vector<Key>{charKey('x')});
}

TEST_F(WebTerminalTest, BytesOfASourceQueueWaitedOnEndTheWait) {
  WebTerminal terminal;
  std::vector<Key> keys;
  bool ready = false;
  const std::intptr_t sources[] = {2};
  // Bytes of another queue pass unnoticed; the wait ends at the time.
  source_later(3, "LF=1\n", 10);
  const std::int64_t start = terminal.nowMs();
  EXPECT_TRUE(terminal.waitForKeysOrSources(keys, sources, 60, ready));
  EXPECT_FALSE(ready);
  EXPECT_GE(terminal.nowMs() - start, 59);
  // The page's bytes for queue 2 end a wait without limit, keys untouched.
  source_later(2, "LF=694.2\n", 20);
  EXPECT_TRUE(terminal.waitForKeysOrSources(keys, sources, -1, ready));
  EXPECT_TRUE(ready);
  EXPECT_TRUE(keys.empty());
  // The wait only reported the queue ready and left its bytes there: "LF=694.2" and the newline
  // are 9. The first take empties it, so the second gets 0.
  EXPECT_EQ(take_source_count(2), 9);
  EXPECT_EQ(take_source_count(2), 0);
  // A key still ends it as a key.
  type_later("k", 10);
  EXPECT_TRUE(terminal.waitForKeysOrSources(keys, sources, -1, ready));
  EXPECT_FALSE(ready);
  EXPECT_EQ(keys, std::vector<Key>{charKey('k')});
}

TEST_F(WebTerminalTest, ReturnsWithoutKeysWhenTheTimeIsUp) {
  WebTerminal terminal;
  std::vector<Key> keys;
  const std::int64_t start = terminal.nowMs();
  // True with no keys means that the time ran out; false is the answer at the end of input.
  EXPECT_TRUE(terminal.waitForKeys(keys, 40));
  EXPECT_GE(terminal.nowMs() - start, 39);
  EXPECT_TRUE(keys.empty());
  EXPECT_TRUE(terminal.waitForKeys(keys, 0));
  EXPECT_TRUE(keys.empty());
}

TEST_F(WebTerminalTest, LoneEscapeIsTheEscapeKeyAfterThePause) {
  WebTerminal terminal;
  type_now("\x1b");
  std::vector<Key> keys;
  const std::int64_t start = terminal.nowMs();
  EXPECT_TRUE(terminal.waitForKeys(keys, -1));
  EXPECT_GE(terminal.nowMs() - start, kEscapeTimeoutMs - 1);
  EXPECT_EQ(keys, std::vector<Key>{charKey(code::Escape)});
}

TEST_F(WebTerminalTest, EndOfInputEndsEveryWait) {
  WebTerminal terminal;
  type_now("\x1b");  // held when the input ends: resolved at once
  end_input_later(10);
  std::vector<Key> keys;
  // The held Escape is still delivered with true. Only the waits after it report the end, with or
  // without a time limit.
  EXPECT_TRUE(terminal.waitForKeys(keys, -1));
  EXPECT_EQ(keys, std::vector<Key>{charKey(code::Escape)});
  keys.clear();
  EXPECT_FALSE(terminal.waitForKeys(keys, -1));
  EXPECT_FALSE(terminal.waitForKeys(keys, 1000));
  EXPECT_TRUE(keys.empty());
}

TEST_F(WebTerminalTest, SmallerWidgetShowsTheNoticeAndTheScreenComesBack) {
  WebTerminal terminal;
  const Grid grid = gridWith("MAIN SCREEN", 1);
  terminal.show({grid, 1, 1, false, CursorShape::Underline});
  // Drops the start sequences and the first drawing, so that MAIN SCREEN found further down can
  // only come from a repaint.
  written();
  std::vector<Key> keys;
  // The page's resize comes when its timer runs, which a busy machine may
  // put off: the waits go on until what it brings has been written (a hang
  // ends them after a minute).
  const auto waitUntilWritten = [&](const std::string& text) {
    std::string bytes;
    for (int wait = 0; wait < 1000 && bytes.find(text) == std::string::npos; ++wait) {
      EXPECT_TRUE(terminal.waitForKeys(keys, 60));
      // Output is gathered over all the waits, because the text may come after several that
      // brought nothing.
      bytes += written();
    }
    return bytes;
  };
  resize_later(60, 20, 5);
  const std::string notice = waitUntilWritten("BALANZO needs a terminal");
  EXPECT_NE(notice.find("BALANZO needs a terminal"), std::string::npos) << notice;
  EXPECT_EQ(notice.find("MAIN SCREEN"), std::string::npos);
  // No show is called after this, so the terminal has to redraw the view it was last given.
  resize_later(80, 25, 5);
  EXPECT_NE(waitUntilWritten("MAIN SCREEN").find("MAIN SCREEN"), std::string::npos);
  EXPECT_TRUE(keys.empty());
}

TEST_F(WebTerminalTest, WidgetTooSmallAtStartIsRefusedBeforeAnythingIsWritten) {
  // One column below the minimum of 80, replacing the size the fixture set. The constructor
  // throws, so no destructor runs to write the closing sequences either.
  set_widget(79, 25);
  EXPECT_THROW(WebTerminal{}, TerminalTooSmall);
  EXPECT_EQ(written(), "");
}

// The program's end and its failures unwind through the waits as
// exceptions.
TEST_F(WebTerminalTest, ExceptionsPassThroughAWait) {
  WebTerminal terminal;
  type_later("q", 10);
  const auto waitThenThrow = [&terminal] {
    std::vector<Key> keys;
    terminal.waitForKeys(keys, -1);
    // Status 7 shows that the wait returned with exactly the one typed key before the throw; 0
    // would fail the check below.
    throw ProgramExit{keys.size() == 1 ? 7 : 0};
  };
  try {
    waitThenThrow();
    FAIL() << "nothing thrown";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.status, 7);
  }
}

}  // namespace
}  // namespace balanzo
