// The least a terminal program does at start-up: raw mode on, one byte out,
// raw mode off. measure_program.py times the program's start-up against it.
#include <termios.h>
#include <unistd.h>

int main() {
  termios saved{};
  const bool terminal = tcgetattr(STDIN_FILENO, &saved) == 0;
  if (terminal) {
    termios raw = saved;
    cfmakeraw(&raw);
    tcsetattr(STDIN_FILENO, TCSADRAIN, &raw);
  }
  const char byte = '.';
  const bool written = write(STDOUT_FILENO, &byte, 1) == 1;
  if (terminal) tcsetattr(STDIN_FILENO, TCSADRAIN, &saved);
  return written ? 0 : 1;
}
