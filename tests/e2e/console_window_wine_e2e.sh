#!/usr/bin/env bash
# The Windows console screen's tests that need a console (a screen buffer
# taller than its window, scrolled away and put back), run under wine in an
# 80x25 tmux pane, which gives wine a console; under plain ctest they have
# none and skip. Passes when every one of them ran and passed.
#
# Usage: console_window_wine_e2e.sh /abs/path/to/build-windows/balanzo.exe
# BALANZO_WINE64 names wine64 (default /usr/lib/wine/wine64);
# BALANZO_WINEPREFIX a prefix to use (default: the build's own).
set -u
exe="$(dirname "$1")/tests/terminal/windows/windows_console_screen_test.exe"
WINE64="${BALANZO_WINE64:-/usr/lib/wine/wine64}"
command -v tmux >/dev/null 2>&1 || { echo "tmux not installed: skipped"; exit 77; }
[ -x "$WINE64" ] || { echo "wine64 not found at $WINE64: skipped"; exit 77; }
[ -e "$exe" ] || { echo "no $exe"; exit 1; }
prefix="${BALANZO_WINEPREFIX:-$(dirname "$1")/wine-prefix}"
dir="$(mktemp -d "${TMPDIR:-/tmp}/balanzo-console.XXXXXX")"
sock="balanzo-console-$$"
trap 'tmux -L "$sock" -f /dev/null kill-server >/dev/null 2>&1; rm -rf "$dir"' EXIT
tmux -L "$sock" -f /dev/null new-session -d -x 80 -y 25 \
  "WINEPREFIX='$prefix' WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml=' '$WINE64' '$exe' >'$dir/log' 2>&1; echo \$? >'$dir/status'"
i=0
while [ ! -e "$dir/status" ] && [ $i -lt 2400 ]; do sleep 0.05; i=$((i + 1)); done
cat "$dir/log" 2>/dev/null
[ -e "$dir/status" ] || { echo "FAIL: the tests did not end within two minutes"; exit 1; }
if grep -q "SKIPPED" "$dir/log"; then
  echo "FAIL: a test skipped although wine had a console"
  exit 1
fi
[ "$(cat "$dir/status")" = 0 ] && grep -q "PASSED" "$dir/log"
