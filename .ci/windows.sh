#!/usr/bin/env bash
# CI, Windows part: balanzo.exe cross-built with mingw-w64, every unit and
# screen test run under wine (cmake --workflow --preset windows), then the
# end-to-end tests of balanzo.exe under wine in tmux, and the ZIP package.
# The run has a wine prefix of its own, removed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."

install() {
  if [ "$(id -u)" = 0 ]; then
    apt-get update -qq && apt-get install -y -qq "$@"
  else
    sudo apt-get update -qq && sudo apt-get install -y -qq "$@"
  fi
}

command -v x86_64-w64-mingw32-g++-posix >/dev/null 2>&1 || install g++-mingw-w64-x86-64-posix
[ -x /usr/lib/wine/wine64 ] || install wine64
[ -e /usr/src/googletest/CMakeLists.txt ] || install googletest
command -v tmux >/dev/null 2>&1 || install tmux

BALANZO_WINEPREFIX="$(mktemp -d "${TMPDIR:-/tmp}/balanzo-wine.XXXXXX")/prefix"
export BALANZO_WINEPREFIX
finish() {
  WINEPREFIX="$BALANZO_WINEPREFIX" /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
  rm -rf "$(dirname "$BALANZO_WINEPREFIX")"
}
trap finish EXIT

seconds() { echo $(( $(date +%s) - $1 )); }

start=$(date +%s)
cmake --workflow --preset windows
echo "windows workflow: $(seconds "$start") s"

start=$(date +%s)
ctest --preset windows-e2e
echo "end-to-end tests under wine: $(seconds "$start") s"

(cd build-windows && cpack -G ZIP)
