/*
 * Joins the input and output handles into one terminal, choosing for each of them separately
 * between the console API and a byte stream. Output goes to screen_ or renderer_, of which exactly
 * one is set; input comes from console records or from reader_ through the decoder. The wait loop
 * gathers keys from that input and from control events, and reports when one of the caller's own
 * handles is ready. Two flags carry failures: a broken output ends the input at the next wait, and
 * an ended input makes later waits return false.
 */
#include "terminal/windows/windows_terminal.h"

#include <cstdlib>
#include <vector>

#include "core/program_errors.h"
#include "terminal/escape_sequences.h"
#include "terminal/pc_charset.h"
#include "terminal/windows/windows_keys.h"

namespace balanzo {
namespace {

// GetConsoleMode fails on a pipe or a file, so its success serves as the test; the mode itself is
// not used.
bool isConsole(HANDLE handle) {
  DWORD mode = 0;
  return GetConsoleMode(handle, &mode) != 0;
}

// Bytes to and from something that is not a console are UTF-8 unless the
// locale variables (set by MSYS, Cygwin and the like) say otherwise.
bool utf8Bytes() {
  const char* lcAll = std::getenv("LC_ALL");
  const char* lcCtype = std::getenv("LC_CTYPE");
  const char* lang = std::getenv("LANG");
  if (lcAll == nullptr && lcCtype == nullptr && lang == nullptr) return true;
  return localeIsUtf8(lcAll, lcCtype, lang);
}

// The braces fill ConsoleKeyRecord by position, so their order must follow the order of its
// fields.
ConsoleKeyRecord recordOf(const KEY_EVENT_RECORD& event) {
  return {event.bKeyDown != 0, event.wRepeatCount, event.wVirtualKeyCode, event.wVirtualScanCode,
          static_cast<char16_t>(event.uChar.UnicodeChar), event.dwControlKeyState};
}

}  // namespace

// Static because the constructor's initializer list calls it before the object is complete. Output
// that is not a console gets the default window and so never throws here.
ConsoleWindow WindowsTerminal::checkedWindow(HANDLE output) {
  if (!isConsole(output)) return {};
  const ConsoleWindow window = consoleWindow(output);
  if (tooSmallForScreen(window.columns, window.rows)) {
    throw TerminalTooSmall(window.columns, window.rows);
  }
  return window;
}

WindowsTerminal::WindowsTerminal(HANDLE input, HANDLE output)
    : input_(input),
      output_(output),
      inputIsConsole_(isConsole(input)),
      outputIsConsole_(isConsole(output)),
      interactive_(inputIsConsole_ && outputIsConsole_),
      window_(checkedWindow(output)),
      guard_(input, output),
      decoder_(utf8Bytes() ? InputEncoding::Utf8 : InputEncoding::Latin1) {
  if (outputIsConsole_) {
    screen_.emplace(output_, window_);
  } else {
    renderer_.emplace(utf8Bytes() ? GlyphEncoding::Utf8 : GlyphEncoding::Ascii, kRows);
  }
  if (!inputIsConsole_) reader_ = std::make_unique<StreamReader>(input_);
  guard_.enter();
  if (renderer_) {
    std::string setup;
    ScreenRenderer::start(setup);
    writeOut(setup);
  }
}

// The cursor is placed before the guard restores the console. Once a write has failed, the
// renderer's closing bytes are not tried.
WindowsTerminal::~WindowsTerminal() {
  if (screen_) screen_->placeLastCursor();
  if (renderer_ && !outputBroken_) {
    std::string bytes;
    renderer_->leave(bytes);
    writeOut(bytes);
  }
  guard_.restore();
}

std::int64_t WindowsTerminal::nowMs() { return static_cast<std::int64_t>(GetTickCount64()); }

bool WindowsTerminal::waitForKeys(std::vector<Key>& keys, int timeoutMs) {
  bool sourceReady = false;
  return waitForKeysOrSources(keys, {}, timeoutMs, sourceReady);
}

// The position in waitOn tells what was signalled: 0 the keys, 1 the control events, 2 and up the
// sources. Negative sources are skipped and those beyond the limit of 64 handles are dropped.
// sourceReady does not tell which source it was.
bool WindowsTerminal::waitForKeysOrSources(std::vector<Key>& keys, std::span<const std::intptr_t> sources,
                                           int timeoutMs, bool& sourceReady) {
  sourceReady = false;
  const std::size_t before = keys.size();
  // The keys' handle, the control events' and then each source's.
  std::vector<HANDLE> waitOn{reader_ ? reader_->readyEvent() : input_, events_.wakeEvent()};
  for (const std::intptr_t source : sources) {
    if (source >= 0 && waitOn.size() < MAXIMUM_WAIT_OBJECTS) waitOn.push_back(reinterpret_cast<HANDLE>(source));
  }
  const KeyWait wait(timeoutMs, nowMs());
  for (;;) {
    // Runs at the top of each round, so a wake by the control events (position 1) needs no branch
    // of its own below.
    handleEvents(keys);
    if (outputBroken_ && !inputEnded_) endInput(keys);  // nothing can be shown any more
    // Keys gathered before the end are still delivered with true; false comes only when the input
    // has ended and this call added none.
    if (inputEnded_) return keys.size() > before;
    const std::int64_t now = nowMs();
    decoder_.expire(now, keys);
    if (keys.size() > before) return true;

    const int block = wait.blockMs(now, decoder_);
    // With several handles signalled the lowest position is returned, so keys go before sources.
    const DWORD result = WaitForMultipleObjects(static_cast<DWORD>(waitOn.size()), waitOn.data(), FALSE,
                                                block < 0 ? INFINITE : static_cast<DWORD>(block));
    if (result == WAIT_OBJECT_0) {
      if (reader_) {
        readStreamInput(keys);
      } else {
        readConsoleInput(keys);
      }
    } else if (result >= WAIT_OBJECT_0 + 2 && result < WAIT_OBJECT_0 + waitOn.size()) {
      sourceReady = true;
    } else if (result == WAIT_FAILED && waitOn.size() > 2) {
      // A source's handle that cannot be waited on: its read tells why.
      sourceReady = true;
      return true;
    } else if (result == WAIT_FAILED) {
      endInput(keys);  // the input cannot be waited on: it has ended
      continue;
    }
    if (keys.size() > before) continue;  // events first, then return
    if (sourceReady) return true;
    if (wait.over(nowMs())) {
      decoder_.expire(nowMs(), keys);
      return true;
    }
  }
}

// A request to end is thrown before any pending Ctrl-C or Break is queued. Breaks pass through
// breaks_: a key record at 1000 ms and a control event at 1200 ms lie within 500 ms and give one
// key.
void WindowsTerminal::handleEvents(std::vector<Key>& keys) {
  const ConsoleEvents events = events_.take();
  if (events.endStatus != 0) throw ProgramExit{events.endStatus};
  for (int i = 0; i < events.interrupts; ++i) keys.push_back(charKey(code::ctrl('C')));
  for (int i = 0; i < events.breaks; ++i) {
    if (breaks_.newPress(BreakPairing::Source::ControlEvent, nowMs())) keys.push_back(scanKey(scan::Break));
  }
}

// ReadConsoleInputW blocks until a record is there, so this is called only after the input handle
// was signalled. A batch may add no key at all, as with key-up records; the caller then waits on.
void WindowsTerminal::readConsoleInput(std::vector<Key>& keys) {
  INPUT_RECORD records[64];
  DWORD count = 0;
  if (!ReadConsoleInputW(input_, records, 64, &count)) {
    endInput(keys);
    return;
  }
  for (DWORD i = 0; i < count; ++i) {
    const INPUT_RECORD& record = records[i];
    if (record.EventType == KEY_EVENT) {
      std::vector<Key> recordKeys;
      translateKeyRecord(recordOf(record.Event.KeyEvent), recordKeys);
      for (const Key& key : recordKeys) {
        const bool paired = key == scanKey(scan::Break) && !breaks_.newPress(BreakPairing::Source::KeyRecord, nowMs());
        if (!paired) keys.push_back(key);
      }
    } else if (record.EventType == WINDOW_BUFFER_SIZE_EVENT && screen_) {
      screen_->resized();
    }
  }
}

// Bytes that arrive together with the end are decoded first, and only then is the input ended.
void WindowsTerminal::readStreamInput(std::vector<Key>& keys) {
  std::string bytes;
  const bool open = reader_->take(bytes);
  if (!bytes.empty()) decoder_.feed(bytes, nowMs(), keys);
  if (!open) endInput(keys);
}

void WindowsTerminal::endInput(std::vector<Key>& keys) {
  decoder_.finish(keys);
  inputEnded_ = true;
}

void WindowsTerminal::show(const ScreenView& view) {
  if (screen_) {
    screen_->show(view);
    return;
  }
  std::string bytes;
  renderer_->render(view, bytes);
  writeOut(bytes);
}

void WindowsTerminal::bell() {
  if (screen_) {
    DWORD wrote = 0;
    WriteConsoleW(output_, L"\a", 1, &wrote, nullptr);
  } else {
    writeOut(esc::kBell);
  }
}

// The first failed write sets outputBroken_ for good and later bytes are dropped.
void WindowsTerminal::writeOut(std::string_view bytes) {
  if (!outputBroken_ && !writeAllBytes(output_, bytes)) outputBroken_ = true;
}

}  // namespace balanzo
