#!/usr/bin/env bash
# CI, web part: the program built to WebAssembly with Debian's emscripten
# (cmake --workflow --preset web): every unit and screen test under node,
# the numbers check against a native build of the same sources, the page
# folder, single-file page and ZIP (web/), and the page's tests in a real
# browser (chromium; ctest's web.page, after the default step).
#
# Debian's emscripten keeps its system libraries prebuilt in a read-only
# cache: EM_CACHE stays unset.
set -euo pipefail
cd "$(dirname "$0")/.."
unset EM_CACHE

# What a machine without them lacks, installed with one update of the
# package lists: emscripten (with node-acorn, which its link step runs under
# node), node and npm (the page's packages), GoogleTest's sources (built for
# wasm), chromium, and tmux for the page tests' comparison with the program
# in a terminal (which runs the default preset's build/balanzo).
missing=()
command -v emcc >/dev/null 2>&1 || missing+=(emscripten)
[ -e /usr/share/nodejs/acorn/package.json ] || missing+=(node-acorn)
command -v node >/dev/null 2>&1 || missing+=(nodejs)
command -v npm >/dev/null 2>&1 || missing+=(npm)
[ -e /usr/src/googletest/CMakeLists.txt ] || missing+=(googletest)
command -v chromium >/dev/null 2>&1 || missing+=(chromium)
command -v tmux >/dev/null 2>&1 || missing+=(tmux)
if [ ${#missing[@]} -gt 0 ]; then
  as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }
  as_root apt-get update -qq
  as_root apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

seconds() { echo $(( $(date +%s) - $1 )); }

start=$(date +%s)
cmake --workflow --preset web
echo "web workflow: $(seconds "$start") s"
