#!/usr/bin/env bash
# The page's tests in a real browser, in one of three engines from Debian's
# packages (no browser is downloaded): chromium (puppeteer-core over CDP),
# firefox (firefox-esr, puppeteer-core over WebDriver BiDi) or webkit
# (WebKitGTK's MiniBrowser under WebKitWebDriver in an Xvfb of its own);
# the page served from 127.0.0.1, the program built for this machine in
# tmux for the comparison. Run by ctest in the web preset (web.page,
# web.page.firefox, web.page.webkit) and by CI:
#   web/tests/run.sh [--engine=ENGINE] PAGE_DIR SINGLE_FILE NODE_MODULES [NATIVE_PROGRAM]
# ENGINE        chromium (the default, or BALANZO_ENGINE), firefox or webkit
# PAGE_DIR      the page folder (build-web/page)
# SINGLE_FILE   the single-file page (build-web/page-single/balanzo.html)
# NODE_MODULES  the folder holding puppeteer-core (build-web/web/npm/node_modules)
# NATIVE_PROGRAM the default preset's build/balanzo (or BALANZO_NATIVE_PROGRAM)
# In chromium every test file here runs; in the others the session of every
# engine (engine_*.test.mjs), whose driver is support/driver.mjs. The
# browsers: BALANZO_CHROMIUM, BALANZO_FIREFOX, BALANZO_WEBKIT_DRIVER and
# BALANZO_MINIBROWSER, or Debian's on PATH and in their places. Without the
# engine, or without the native program or tmux for the comparison, the
# tests are skipped with a message (exit 77); in CI (CI=true, or
# BALANZO_WEB_REQUIRE_ALL=1) that is a failure instead, so that nothing
# passes for want of a browser.
#
# Test files run side by side as the processors allow (half of them, at
# least one; BALANZO_WEB_TEST_JOBS to choose); every wait in them is for a
# state, with limits only a hang reaches.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
engine="${BALANZO_ENGINE:-chromium}"
case "${1:-}" in
  --engine=*) engine="${1#--engine=}"; shift ;;
esac
if [ $# -lt 3 ]; then
  echo "usage: $0 [--engine=chromium|firefox|webkit] PAGE_DIR SINGLE_FILE NODE_MODULES [NATIVE_PROGRAM]" >&2
  exit 2
fi
export BALANZO_ENGINE="$engine"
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

command -v node >/dev/null || skip "no node"
# The engine's programs, as support/driver.mjs finds them.
minibrowser_places=(/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser /usr/lib/aarch64-linux-gnu/webkit2gtk-4.1/MiniBrowser
  /usr/lib/x86_64-linux-gnu/webkitgtk-6.0/MiniBrowser /usr/lib/aarch64-linux-gnu/webkitgtk-6.0/MiniBrowser)
case "$engine" in
  chromium)
    chromium="${BALANZO_CHROMIUM:-$(command -v chromium || command -v chromium-browser || true)}"
    [ -n "$chromium" ] && [ -x "$chromium" ] || skip "no chromium (install Debian's chromium or set BALANZO_CHROMIUM)"
    export BALANZO_CHROMIUM="$chromium"
    version="$("$chromium" --version 2>/dev/null | grep -v '^/' | head -1)"
    ;;
  firefox)
    firefox="${BALANZO_FIREFOX:-$(command -v firefox-esr || command -v firefox || true)}"
    [ -n "$firefox" ] && [ -x "$firefox" ] || skip "no firefox (install Debian's firefox-esr or set BALANZO_FIREFOX)"
    export BALANZO_FIREFOX="$firefox"
    version="$("$firefox" --version 2>/dev/null | head -1)"
    ;;
  webkit)
    driver="${BALANZO_WEBKIT_DRIVER:-$(command -v WebKitWebDriver || true)}"
    minibrowser="${BALANZO_MINIBROWSER:-}"
    if [ -z "$minibrowser" ]; then
      for place in "${minibrowser_places[@]}"; do [ -x "$place" ] && { minibrowser="$place"; break; }; done
    fi
    [ -n "$driver" ] && [ -x "$driver" ] && [ -n "$minibrowser" ] && [ -x "$minibrowser" ] \
      || skip "no WebKitWebDriver with its MiniBrowser (install Debian's webkit2gtk-driver, or set BALANZO_WEBKIT_DRIVER and BALANZO_MINIBROWSER)"
    command -v Xvfb >/dev/null && command -v xauth >/dev/null \
      || skip "no Xvfb with xauth for WebKit's MiniBrowser (install Debian's xvfb and xauth)"
    export BALANZO_WEBKIT_DRIVER="$driver" BALANZO_MINIBROWSER="$minibrowser"
    version="WebKitGTK $(dpkg-query -W -f='${Version}' webkit2gtk-driver 2>/dev/null || echo '(version unknown)')"
    ;;
  *)
    echo "no engine '$engine': chromium, firefox or webkit" >&2
    exit 2
    ;;
esac
[ -d "$BALANZO_NODE_MODULES/puppeteer-core" ] || { echo "no puppeteer-core in $BALANZO_NODE_MODULES" >&2; exit 1; }
[ -f "$BALANZO_PAGE_DIR/index.html" ] || { echo "no page in $BALANZO_PAGE_DIR" >&2; exit 1; }

# What runs without the terminal beside the page, and what needs it.
alone=() beside=()
for file in "$here"/*.test.mjs; do
  name="$(basename "$file")"
  case "$engine:$name" in
    *:engine_*) beside+=("$file") ;;
    chromium:session.test.mjs | chromium:tools_session.test.mjs) beside+=("$file") ;;
    chromium:*) alone+=("$file") ;;
  esac
done
tests=("${alone[@]}")
if [ -n "$native" ] && [ -x "$native" ] && command -v tmux >/dev/null; then
  export BALANZO_NATIVE_PROGRAM="$(cd "$(dirname "$native")" && pwd)/$(basename "$native")"
  tests=("${beside[@]}" "${tests[@]}")
elif [ "$strict" = 1 ]; then
  echo "web tests: no native program ('$native') or no tmux for the comparison (in CI: a failure)" >&2
  exit 1
else
  echo "web tests: the comparison with the terminal is skipped: no native program ('$native') or no tmux"
fi

[ ${#tests[@]} -gt 0 ] || skip "nothing to run in $engine without the comparison"

echo "web tests in $engine: $version"
# Half as many test files at a time as there are processors to run on (at
# least one), where node can say so.
processors="$(nproc 2>/dev/null || echo 1)"
side_by_side="${BALANZO_WEB_TEST_JOBS:-$(( processors / 2 > 0 ? processors / 2 : 1 ))}"
jobs=()
node --help | grep -q -- --test-concurrency && jobs=(--test-concurrency="$side_by_side")
# A test that takes ten minutes has hung.
exec node --test "${jobs[@]}" --test-timeout=600000 "${tests[@]}"
