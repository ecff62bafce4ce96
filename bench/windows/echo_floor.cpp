// The least a Windows console program can do to echo a key: it reads the
// key with ReadConsoleInputW and writes it with WriteConsoleOutputW, one
// cell after the other on row 11. With --wait it first waits on the input
// handle (WaitForSingleObject), as a program that waits on more than its
// keys must. The two floors that bench/windows/measure_echo.py holds
// balanzo.exe's echo against. Escape ends it. Built by that script with the
// mingw-w64 cross compiler.
#include <windows.h>

#include <cstring>

int main(int argc, char** argv) {
  const bool wait = argc > 1 && std::strcmp(argv[1], "--wait") == 0;
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  SetConsoleMode(input, ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS);
  CHAR_INFO ready[5];
  const wchar_t* text = L"ready";
  for (int i = 0; i < 5; ++i) {
    ready[i].Char.UnicodeChar = text[i];
    ready[i].Attributes = 15;
  }
  SMALL_RECT at{0, 0, 4, 0};
  WriteConsoleOutputW(output, ready, COORD{5, 1}, COORD{0, 0}, &at);
  SHORT column = 0;
  for (;;) {
    if (wait && WaitForSingleObject(input, INFINITE) != WAIT_OBJECT_0) return 1;
    INPUT_RECORD record;
    DWORD count = 0;
    if (!ReadConsoleInputW(input, &record, 1, &count) || count == 0) return 1;
    if (record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) continue;
    const wchar_t character = record.Event.KeyEvent.uChar.UnicodeChar;
    if (character == 27) return 0;
    if (character < 32) continue;
    CHAR_INFO cell;
    cell.Char.UnicodeChar = character;
    cell.Attributes = 15;
    SMALL_RECT where{column, 10, column, 10};
    WriteConsoleOutputW(output, &cell, COORD{1, 1}, COORD{0, 0}, &where);
    column = static_cast<SHORT>((column + 1) % 60);
  }
}
