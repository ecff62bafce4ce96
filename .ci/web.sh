#!/usr/bin/env bash
# CI, web part: the program built to WebAssembly with Debian's emscripten
# (cmake --workflow --preset web): every unit and screen test under node,
# the numbers check against a native build of the same sources, and the
# page's tests in a real browser (chromium).
#
# Debian's emscripten keeps its system libraries prebuilt in a read-only
# cache: EM_CACHE stays unset.
set -euo pipefail
cd "$(dirname "$0")/.."
unset EM_CACHE

# What a machine without them lacks, installed with one update of the
# package lists: emscripten (with node-acorn, which its link step runs under
# node), node itself, GoogleTest's sources (built for wasm) and chromium.
missing=()
command -v emcc >/dev/null 2>&1 || missing+=(emscripten)
[ -e /usr/share/nodejs/acorn/package.json ] || missing+=(node-acorn)
command -v node >/dev/null 2>&1 || missing+=(nodejs)
[ -e /usr/src/googletest/CMakeLists.txt ] || missing+=(googletest)
command -v chromium >/dev/null 2>&1 || missing+=(chromium)
if [ ${#missing[@]} -gt 0 ]; then
  as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }
  as_root apt-get update -qq
  as_root apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

seconds() { echo $(( $(date +%s) - $1 )); }

start=$(date +%s)
cmake --workflow --preset web
echo "web workflow: $(seconds "$start") s"

# page tests (W2)
