// The Windows terminal on pipes (input or output that is not a console):
// keys through the key decoder, the screen through the renderer, the end of
// the input seen, and the terminal's modes put back in the bytes at the end.
#include "terminal/windows/windows_terminal.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "core/program_errors.h"
#include "terminal/escape_sequences.h"

namespace balanzo {
namespace {

class WindowsTerminalOnPipes : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(CreatePipe(&inputRead_, &inputWrite_, nullptr, 0));
    ASSERT_TRUE(CreatePipe(&outputRead_, &outputWrite_, nullptr, 1 << 20));
  }
  void TearDown() override {
    for (HANDLE h : {inputRead_, inputWrite_, outputRead_, outputWrite_}) {
      if (h != nullptr) CloseHandle(h);
    }
  }
  void type(const std::string& bytes) {
    DWORD wrote = 0;
    ASSERT_TRUE(WriteFile(inputWrite_, bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr));
  }
  void endInput() {
    CloseHandle(inputWrite_);
    inputWrite_ = nullptr;
  }
  // Everything written so far (the terminal writes before it returns).
  std::string output() {
    std::string bytes;
    DWORD waiting = 0;
    while (PeekNamedPipe(outputRead_, nullptr, 0, nullptr, &waiting, nullptr) && waiting > 0) {
      std::string chunk(waiting, '\0');
      DWORD got = 0;
      if (!ReadFile(outputRead_, chunk.data(), waiting, &got, nullptr)) break;
      bytes.append(chunk, 0, got);
    }
    return bytes;
  }
  // Waits for keys until `count` arrived or the input ended.
  static std::vector<Key> keysFrom(Terminal& terminal, std::size_t count) {
    std::vector<Key> keys;
    const std::int64_t start = terminal.nowMs();
    while (keys.size() < count && terminal.nowMs() - start < 5000) {
      if (!terminal.waitForKeys(keys, 1000)) break;
    }
    return keys;
  }

  HANDLE inputRead_ = nullptr;
  HANDLE inputWrite_ = nullptr;
  HANDLE outputRead_ = nullptr;
  HANDLE outputWrite_ = nullptr;
};

TEST_F(WindowsTerminalOnPipes, KeysComeThroughTheDecoder) {
  WindowsTerminal terminal(inputRead_, outputWrite_);
  EXPECT_FALSE(terminal.interactive());
  type("a\x1b[A\r\x03");
  EXPECT_EQ(keysFrom(terminal, 4),
            (std::vector<Key>{charKey('a'), scanKey(scan::Up), charKey(13), charKey(3)}));
  type("\x1b");  // Escape alone, once the pause shows nothing follows
  EXPECT_EQ(keysFrom(terminal, 1), std::vector<Key>{charKey(27)});
}

TEST_F(WindowsTerminalOnPipes, TheEndOfTheInputIsSeenAfterItsLastKeys) {
  WindowsTerminal terminal(inputRead_, outputWrite_);
  type("x\x1b");
  endInput();
  std::vector<Key> keys;
  while (terminal.waitForKeys(keys, 2000)) {
  }
  EXPECT_EQ(keys, (std::vector<Key>{charKey('x'), charKey(27)}));
  EXPECT_FALSE(terminal.waitForKeys(keys, 0));
}

TEST_F(WindowsTerminalOnPipes, ScreenGoesOutThroughTheRendererAndIsGivenBackAtTheEnd) {
  Grid grid{};
  for (auto& row : grid) row.fill(Cell{' ', 15});
  grid[0][0].ch = 'B';
  {
    WindowsTerminal terminal(inputRead_, outputWrite_);
    const std::string setup = output();
    EXPECT_EQ(setup, std::string(esc::kAutowrapOff) + std::string(esc::kCursorHide));
    terminal.show(ScreenView{grid, 2, 5, false, CursorShape::Underline});
    const std::string drawn = output();
    EXPECT_NE(drawn.find(esc::kHomeAndClear), std::string::npos) << drawn;  // the first show paints everything
    EXPECT_NE(drawn.find('B'), std::string::npos);
    grid[1][3].ch = 'Z';
    terminal.show(ScreenView{grid, 2, 5, false, CursorShape::Underline});
    const std::string change = output();
    EXPECT_NE(change.find('Z'), std::string::npos) << change;  // only the changed cell
    EXPECT_LT(change.size(), 10u) << change;
    terminal.bell();
    EXPECT_EQ(output(), "\a");
  }
  const std::string end = output();
  EXPECT_NE(end.find(esc::kCursorShow), std::string::npos) << end;
  EXPECT_NE(end.find(esc::kAutowrapOn), std::string::npos) << end;
  EXPECT_NE(end.find(esc::kAttributesReset), std::string::npos) << end;
}

TEST_F(WindowsTerminalOnPipes, CtrlCAndCtrlBreakEventsArriveAsTheirKeys) {
  WindowsTerminal terminal(inputRead_, outputWrite_);
  std::thread console([] {
    onConsoleControlEvent(CTRL_C_EVENT);
    onConsoleControlEvent(CTRL_BREAK_EVENT);
  });
  console.join();
  EXPECT_EQ(keysFrom(terminal, 2), (std::vector<Key>{charKey(3), scanKey(scan::Break)}));
  // Handled: the console does not end the program for them.
  EXPECT_TRUE(onConsoleControlEvent(CTRL_C_EVENT));
}

TEST_F(WindowsTerminalOnPipes, ClosingTheConsoleEndsTheWaitForKeys) {
  WindowsTerminal terminal(inputRead_, outputWrite_);
  // The handler waits for the program to end; here it returns after its
  // grace period.
  std::thread console([] { onConsoleControlEvent(CTRL_CLOSE_EVENT); });
  std::vector<Key> keys;
  int status = 0;
  try {
    while (terminal.waitForKeys(keys, 1000)) {
    }
  } catch (const ProgramExit& exit) {
    status = exit.status;
  }
  console.join();
  EXPECT_EQ(status, kConsoleClosedStatus);
}

}  // namespace
}  // namespace balanzo
