#!/usr/bin/env bash
# CI, web part: the program built to WebAssembly with Debian's emscripten
# (the web workflow, as parallel as the cores: .ci/workflow.sh web): every
# unit and screen test under node, the numbers check against a native build
# of the same sources, the page folder, single-file page and ZIP (web/), and
# the page's tests in three browser engines (ctest's web.page in chromium,
# web.page.firefox in Firefox ESR, web.page.webkit in WebKitGTK's
# MiniBrowser under Xvfb; after the default step, whose build/balanzo they
# compare with).
#
# Debian's emscripten keeps its system libraries prebuilt in a read-only
# cache: EM_CACHE stays unset.
set -euo pipefail
cd "$(dirname "$0")/.."
unset EM_CACHE

# What a machine without them lacks, installed with one update of the
# package lists: emscripten (with node-acorn, which its link step runs under
# node), node and npm (the page's packages), GoogleTest's sources (built for
# wasm), the three browsers (chromium, firefox-esr, webkit2gtk-driver with
# its MiniBrowser, and xvfb for it to draw on), and tmux for the page tests'
# comparison with the program in a terminal (which runs the default
# preset's build/balanzo).
missing=()
command -v emcc >/dev/null 2>&1 || missing+=(emscripten)
[ -e /usr/share/nodejs/acorn/package.json ] || missing+=(node-acorn)
command -v node >/dev/null 2>&1 || missing+=(nodejs)
command -v npm >/dev/null 2>&1 || missing+=(npm)
[ -e /usr/src/googletest/CMakeLists.txt ] || missing+=(googletest)
command -v chromium >/dev/null 2>&1 || missing+=(chromium)
command -v firefox-esr >/dev/null 2>&1 || missing+=(firefox-esr)
command -v WebKitWebDriver >/dev/null 2>&1 || missing+=(webkit2gtk-driver)
command -v Xvfb >/dev/null 2>&1 || missing+=(xvfb xauth)
command -v tmux >/dev/null 2>&1 || missing+=(tmux)
if [ ${#missing[@]} -gt 0 ]; then
  as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }
  as_root apt-get update -qq
  as_root apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

seconds() { echo $(( $(date +%s) - $1 )); }

start=$(date +%s)
.ci/workflow.sh web
echo "web workflow: $(seconds "$start") s"
