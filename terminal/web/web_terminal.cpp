#include "terminal/web/web_terminal.h"

#include <emscripten.h>

#include <string>

#include "terminal/escape_sequences.h"
#include "terminal/key_wait.h"
#include "terminal/pc_charset.h"

namespace balanzo {
namespace {

// The page's side, in web_program.js.
// clang-format off
EM_JS(int, balanzo_widget_columns, (), { return balanzoWidget.columns; });
EM_JS(int, balanzo_widget_rows, (), { return balanzoWidget.rows; });
EM_JS(void, balanzo_write, (const char* data, int size), {
  balanzoWriteOut(HEAPU8.slice(data, data + size));
});
// Moves up to `capacity` waiting input bytes to `buffer`: their count, or -1
// once the input has ended and nothing waits.
EM_JS(int, balanzo_take_input, (char* buffer, int capacity), {
  return balanzoTakeInput(HEAPU8.subarray(buffer, buffer + capacity));
});
// 1 and the new size when the widget was resized since the last call.
EM_JS(int, balanzo_take_resize, (int* columns, int* rows), {
  if (!balanzoWidget.resized) return 0;
  balanzoWidget.resized = false;
  HEAP32[columns >> 2] = balanzoWidget.columns;
  HEAP32[rows >> 2] = balanzoWidget.rows;
  return 1;
});
// Whether the source queue `handle` has bytes or its end waiting.
EM_JS(int, balanzo_source_waiting, (int handle), { return balanzoSourceWaiting(handle) ? 1 : 0; });
// Gives the page its thread until input comes, the input ends, the widget is
// resized or timeoutMs pass (negative: without limit).
EM_ASYNC_JS(void, balanzo_wait_for_input, (int timeoutMs), {
  await balanzoInputOrResize(timeoutMs);
});
// clang-format on

constexpr int kInputChunk = 256;

}  // namespace

WidgetSize WebTerminal::checkedSize() {
  const WidgetSize size{balanzo_widget_columns(), balanzo_widget_rows()};
  if (tooSmallForScreen(size.columns, size.rows)) throw TerminalTooSmall(size.columns, size.rows);
  return size;
}

WebTerminal::WebTerminal()
    : startSize_(checkedSize()), renderer_(GlyphEncoding::Utf8), decoder_(InputEncoding::Utf8) {
  renderer_.setTerminalSize(startSize_.columns, startSize_.rows);
  std::string setup;
  ScreenRenderer::start(setup);
  writeOut(setup);
}

WebTerminal::~WebTerminal() {
  // As a terminal is left: the screen as drawn, the cursor where the
  // program's cursor stands, shown, and the settings undone in reverse.
  std::string bytes;
  renderer_.leave(bytes);
  writeOut(bytes);
}

std::int64_t WebTerminal::nowMs() { return static_cast<std::int64_t>(emscripten_get_now()); }

bool WebTerminal::waitForKeys(std::vector<Key>& keys, int timeoutMs) {
  bool sourceReady = false;
  return waitForKeysOrSources(keys, {}, timeoutMs, sourceReady);
}

bool WebTerminal::waitForKeysOrSources(std::vector<Key>& keys, std::span<const std::intptr_t> sources,
                                       int timeoutMs, bool& sourceReady) {
  sourceReady = false;
  const std::size_t before = keys.size();
  const KeyWait wait(timeoutMs, nowMs());
  for (;;) {
    followSize();
    if (inputEnded_) return keys.size() > before;
    readInput(keys);
    const std::int64_t now = nowMs();
    decoder_.expire(now, keys);
    for (const std::intptr_t source : sources) {
      if (source >= 0 && balanzo_source_waiting(static_cast<int>(source)) != 0) sourceReady = true;
    }
    if (keys.size() > before || sourceReady) return true;
    if (inputEnded_) continue;

    if (wait.over(now)) return true;
    balanzo_wait_for_input(wait.blockMs(now, decoder_));
  }
}

void WebTerminal::readInput(std::vector<Key>& keys) {
  char buffer[kInputChunk];
  for (;;) {
    const int n = balanzo_take_input(buffer, kInputChunk);
    if (n < 0) {
      decoder_.finish(keys);
      inputEnded_ = true;
      return;
    }
    if (n == 0) return;
    decoder_.feed(std::string_view(buffer, static_cast<std::size_t>(n)), nowMs(), keys);
  }
}

void WebTerminal::followSize() {
  WidgetSize size;
  if (balanzo_take_resize(&size.columns, &size.rows) == 0) return;
  if (size.columns == renderer_.terminalColumns() && size.rows == renderer_.terminalRows()) return;
  renderer_.setTerminalSize(size.columns, size.rows);
  std::string bytes;
  renderer_.repaint(bytes);
  writeOut(bytes);
}

void WebTerminal::show(const ScreenView& view) {
  std::string bytes;
  renderer_.present(view, bytes);
  writeOut(bytes);
}

void WebTerminal::bell() { writeOut(esc::kBell); }

void WebTerminal::writeOut(std::string_view bytes) {
  if (!bytes.empty()) balanzo_write(bytes.data(), static_cast<int>(bytes.size()));
}

}  // namespace balanzo
