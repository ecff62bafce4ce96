#!/usr/bin/env bash
# CI, Windows part: balanzo.exe cross-built with mingw-w64, every unit and
# screen test run under wine (cmake --workflow --preset windows), then the
# end-to-end tests of balanzo.exe under wine in tmux, and the ZIP package.
# The run has a wine prefix of its own, removed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."

# What a machine without .ci/run's packages lacks, installed with one
# update of the package lists.
missing=()
command -v x86_64-w64-mingw32-g++-posix >/dev/null 2>&1 || missing+=(g++-mingw-w64-x86-64-posix)
[ -x /usr/lib/wine/wine64 ] || missing+=(wine64)
[ -e /usr/src/googletest/CMakeLists.txt ] || missing+=(googletest)
command -v tmux >/dev/null 2>&1 || missing+=(tmux)
if [ ${#missing[@]} -gt 0 ]; then
  as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }
  as_root apt-get update -qq
  as_root apt-get install -y -qq "${missing[@]}"
fi

BALANZO_WINEPREFIX="$(mktemp -d "${TMPDIR:-/tmp}/balanzo-wine.XXXXXX")/prefix"
export BALANZO_WINEPREFIX
finish() {
  WINEPREFIX="$BALANZO_WINEPREFIX" /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
  rm -rf "$(dirname "$BALANZO_WINEPREFIX")"
}
trap finish EXIT
# One wineserver for the whole run: one that ends after its idle seconds
# while the next test's program starts could end that program with it.
mkdir -p "$BALANZO_WINEPREFIX"
WINEPREFIX="$BALANZO_WINEPREFIX" /usr/lib/wine/wineserver -p

seconds() { echo $(( $(date +%s) - $1 )); }

start=$(date +%s)
.ci/workflow.sh windows
echo "windows workflow: $(seconds "$start") s"

start=$(date +%s)
ctest --preset windows-e2e --parallel "${BALANZO_JOBS:-$(nproc)}"
echo "end-to-end tests under wine: $(seconds "$start") s"

(cd build-windows && cpack -G ZIP)
