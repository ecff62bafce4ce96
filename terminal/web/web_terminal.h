// The terminal in a web page: a terminal widget, driven through the page.
// The program runs as WebAssembly in the page's own thread; the page hands
// over the widget's input bytes as they come and writes the program's output
// bytes to the widget (web_program.js holds that side).
//
// The bytes are those of a terminal in a UTF-8 locale: the screen renderer's
// output goes to the widget unchanged, and the widget's input goes through
// the key decoder. A wait for keys gives the page back its thread until
// input comes, the widget is resized or the time is up (emscripten's
// ASYNCIFY). While it lives, automatic wrapping is off and the cursor hidden
// unless the view shows it; at the end the screen stays as drawn and the
// cursor is left, shown, where the program's cursor stands.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "console/terminal.h"
#include "terminal/key_decoder.h"
#include "terminal/screen_renderer.h"
#include "terminal/size_notice.h"

namespace balanzo {

struct WidgetSize {
  int columns = kColumns;
  int rows = kRows;
};

class WebTerminal final : public Terminal {
 public:
  // Throws TerminalTooSmall when the widget has fewer than 80 columns or 24
  // rows.
  WebTerminal();
  ~WebTerminal() override;
  WebTerminal(const WebTerminal&) = delete;
  WebTerminal& operator=(const WebTerminal&) = delete;

  bool waitForKeys(std::vector<Key>& keys, int timeoutMs) override;
  // Sources are the handles of the page's source queues (web_terminal.js):
  // the wait gives the page its thread until bytes come to one of them.
  bool waitForKeysOrSources(std::vector<Key>& keys, std::span<const std::intptr_t> sources, int timeoutMs,
                            bool& sourceReady) override;
  void show(const ScreenView& view) override;
  void bell() override;
  bool interactive() const override { return true; }
  std::int64_t nowMs() override;

 private:
  static WidgetSize checkedSize();
  // A resize the page told of: the renderer takes the new size and repaints
  // (below 80x24 only the notice of the size needed).
  void followSize();
  void readInput(std::vector<Key>& keys);
  void writeOut(std::string_view bytes);

  WidgetSize startSize_;  // checked before any of the members below exists
  ScreenRenderer renderer_;
  KeyDecoder decoder_;
  bool inputEnded_ = false;
};

}  // namespace balanzo
