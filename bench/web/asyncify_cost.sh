#!/usr/bin/env bash
# The cost of ASYNCIFY (the waits that give the page its thread back), from
# a built web preset: the program's balanzo.wasm linked again without it
# (size, raw and gzip), and the number conversions in a loop under node,
# built with and without it (speed). Reported, not asserted.
#
# Usage: bench/web/asyncify_cost.sh [BUILD-DIR]   (default build-web)
set -euo pipefail
cd "$(dirname "$0")/../.."
build="$(realpath "${1:-build-web}")"
work="$(mktemp -d "${TMPDIR:-/tmp}/balanzo-asyncify.XXXXXX")"
trap 'rm -rf "$work"' EXIT
export NODE_PATH=/usr/share/nodejs
node_run() { node --no-experimental-fetch "$@"; }
size() { stat -c %s "$1"; }
gz() { gzip -9 -c "$1" | wc -c; }

# The program, linked by its own link line with and without -sASYNCIFY.
link_line="$(sed 's/^.*em++ /em++ /' "$build/CMakeFiles/balanzo.dir/link.txt")"
(cd "$build" && eval "${link_line//-o balanzo.js/-o $work/with.js}")
(cd "$build" && eval "$(echo "${link_line//-sASYNCIFY/}" | sed "s|-o balanzo.js|-o $work/without.js|")")
echo "balanzo.wasm with ASYNCIFY:    $(size "$work/with.wasm") bytes, $(gz "$work/with.wasm") gzip"
echo "balanzo.wasm without ASYNCIFY: $(size "$work/without.wasm") bytes, $(gz "$work/without.wasm") gzip"
echo "balanzo.js with ASYNCIFY:      $(size "$work/with.js") bytes, $(gz "$work/with.js") gzip"

# The conversions loop.
flags=(-std=c++20 -O3 -fexceptions -ffp-contract=off -I"$build/include_roots/numbers" -I"$build/include_roots/core"
       "$build/numbers/libbalanzo_numbers.a")
em++ bench/web/asyncify_loop.cpp "${flags[@]}" -sASYNCIFY -o "$work/loop_with.js"
em++ bench/web/asyncify_loop.cpp "${flags[@]}" -o "$work/loop_without.js"
for variant in with without; do
  best=""
  for _ in 1 2 3; do
    line="$(node_run "$work/loop_$variant.js" 8)"
    ns="${line%% ns*}"
    if [ -z "$best" ] || awk "BEGIN { exit !($ns < $best) }"; then best="$ns"; fi
  done
  echo "conversions $variant ASYNCIFY: $best ns per value (best of 3)"
done
