// The Windows console screen on a screen buffer of its own, taller than the
// window: a window scrolled away (the wheel, the scroll bar) is put back on
// the grid at the next show; while the guard holds the console the buffer
// ends at the window, so that the wheel has nothing below it to scroll to,
// and at the end the guard gives the buffer its size back and puts the
// window where it stood.
#include "terminal/windows/windows_console_screen.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "terminal/windows/windows_console_guard.h"

namespace balanzo {
namespace {

class ConsoleScreenOnATallBuffer : public ::testing::Test {
 protected:
  void SetUp() override {
    if (GetConsoleWindow() == nullptr && !AllocConsole()) GTEST_SKIP() << "no console to be had";
    buffer_ = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        CONSOLE_TEXTMODE_BUFFER, nullptr);
    if (buffer_ == INVALID_HANDLE_VALUE) GTEST_SKIP() << "no screen buffer to be had";
    ASSERT_TRUE(SetConsoleScreenBufferSize(buffer_, COORD{kColumns, 300}));
    scrollTo(100);
  }
  void TearDown() override {
    if (buffer_ != INVALID_HANDLE_VALUE) CloseHandle(buffer_);
  }
  void scrollTo(SHORT top) {
    const ConsoleWindow now = consoleWindow(buffer_);
    const SMALL_RECT window{0, top, kColumns - 1, static_cast<SHORT>(top + (now.rows > 0 ? now.rows : kRows) - 1)};
    SetConsoleWindowInfo(buffer_, TRUE, &window);
  }
  SHORT top() const { return consoleWindow(buffer_).origin.Y; }
  COORD bufferSize() const {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(buffer_, &info);
    return info.dwSize;
  }

  HANDLE buffer_ = INVALID_HANDLE_VALUE;
  Grid grid_{};
};

TEST_F(ConsoleScreenOnATallBuffer, AWindowScrolledAwayComesBackAtTheNextShow) {
  const ConsoleWindow start = consoleWindow(buffer_);
  if (start.rows < kScrollRows || start.origin.Y != 100) GTEST_SKIP() << "the window cannot be placed here";
  ConsoleScreen screen(buffer_, start);
  screen.show(ScreenView{grid_, 1, 1, false, CursorShape::Underline});
  scrollTo(10);  // the wheel, upwards
  ASSERT_EQ(top(), 10);
  screen.show(ScreenView{grid_, 1, 1, true, CursorShape::Underline});
  EXPECT_EQ(top(), 100) << "the grid in view again";
  EXPECT_EQ(bufferSize().Y, 300) << "the buffer as it was";
}

TEST_F(ConsoleScreenOnATallBuffer, TheGuardEndsTheBufferAtTheWindowAndPutsItBack) {
  const ConsoleWindow start = consoleWindow(buffer_);
  if (start.origin.Y != 100) GTEST_SKIP() << "the window cannot be placed here";
  {
    WindowsConsoleGuard guard(GetStdHandle(STD_INPUT_HANDLE), buffer_);
    guard.enter();
    EXPECT_EQ(bufferSize().Y, 100 + start.rows) << "the buffer ends at the window";
    scrollTo(200);  // the wheel, downwards
    EXPECT_EQ(top(), 100) << "nothing below to scroll to";
    scrollTo(40);
    ASSERT_EQ(top(), 40);
  }
  EXPECT_EQ(top(), 100);
  EXPECT_EQ(bufferSize().Y, 300) << "the buffer as it was";
}

}  // namespace
}  // namespace balanzo
