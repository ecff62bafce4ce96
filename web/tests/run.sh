#!/usr/bin/env bash
# The page's tests in a real browser: Debian's chromium driven by
# puppeteer-core, the page served from 127.0.0.1, the program built for this
# machine in tmux for the comparison. Run by ctest in the web preset (test
# web.page) and by CI:
#   web/tests/run.sh PAGE_DIR SINGLE_FILE NODE_MODULES [NATIVE_PROGRAM]
# PAGE_DIR      the page folder (build-web/page)
# SINGLE_FILE   the single-file page (build-web/page-single/balanzo.html)
# NODE_MODULES  the folder holding puppeteer-core (build-web/web/npm/node_modules)
# NATIVE_PROGRAM the default preset's build/balanzo (or BALANZO_NATIVE_PROGRAM)
# The browser: BALANZO_CHROMIUM, or chromium on PATH. Without it, or without
# the native program or tmux for the comparison, the tests are skipped with a
# message (exit 77); in CI (CI=true, or BALANZO_WEB_REQUIRE_ALL=1) that is a
# failure instead, so that nothing passes for want of a browser.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
if [ $# -lt 3 ]; then
  echo "usage: $0 PAGE_DIR SINGLE_FILE NODE_MODULES [NATIVE_PROGRAM]" >&2
  exit 2
fi
export BALANZO_PAGE_DIR="$1" BALANZO_PAGE_SINGLE="$2" BALANZO_NODE_MODULES="$3"
native="${BALANZO_NATIVE_PROGRAM:-${4:-}}"
strict=0
if [ "${BALANZO_WEB_REQUIRE_ALL:-0}" = 1 ] || [ "${CI:-}" = true ]; then strict=1; fi

skip() {
  if [ "$strict" = 1 ]; then
    echo "web tests: $1 (in CI: a failure)" >&2
    exit 1
  fi
  echo "web tests skipped: $1"
  exit 77
}

chromium="${BALANZO_CHROMIUM:-$(command -v chromium || command -v chromium-browser || true)}"
[ -n "$chromium" ] && [ -x "$chromium" ] || skip "no chromium (install Debian's chromium or set BALANZO_CHROMIUM)"
export BALANZO_CHROMIUM="$chromium"
command -v node >/dev/null || skip "no node"
[ -d "$BALANZO_NODE_MODULES/puppeteer-core" ] || { echo "no puppeteer-core in $BALANZO_NODE_MODULES" >&2; exit 1; }
[ -f "$BALANZO_PAGE_DIR/index.html" ] || { echo "no page in $BALANZO_PAGE_DIR" >&2; exit 1; }

tests=("$here"/storage.test.mjs "$here"/two_tabs.test.mjs "$here"/offline.test.mjs "$here"/phone.test.mjs "$here"/single_file.test.mjs)
if [ -n "$native" ] && [ -x "$native" ] && command -v tmux >/dev/null; then
  export BALANZO_NATIVE_PROGRAM="$(cd "$(dirname "$native")" && pwd)/$(basename "$native")"
  tests=("$here"/session.test.mjs "${tests[@]}")
elif [ "$strict" = 1 ]; then
  echo "web tests: no native program ('$native') or no tmux for the comparison (in CI: a failure)" >&2
  exit 1
else
  echo "web tests: the comparison with the terminal is skipped: no native program ('$native') or no tmux"
fi

echo "web tests with $("$BALANZO_CHROMIUM" --version 2>/dev/null | grep -v '^/' | head -1)"
# Three browsers at a time (BALANZO_WEB_TEST_JOBS), where node can say so.
jobs=()
node --help | grep -q -- --test-concurrency && jobs=(--test-concurrency="${BALANZO_WEB_TEST_JOBS:-3}")
exec node --test "${jobs[@]}" --test-timeout=180000 "${tests[@]}"
