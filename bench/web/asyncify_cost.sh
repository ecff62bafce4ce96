#!/usr/bin/env bash
# The cost of ASYNCIFY (the waits that give the page its thread back), from
# a built web preset: the program's balanzo.wasm linked again without it
# and with narrowed forms of it (size, raw, gzip and Brotli), and the number conversions in a loop under node,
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

br() { node -e "const z=require('zlib');const b=require('fs').readFileSync(process.argv[1]);
  console.log(z.brotliCompressSync(b,{params:{[z.constants.BROTLI_PARAM_QUALITY]:11}}).length)" "$1"; }
report() { printf '%-58s %7s bytes, %6s gzip, %6s Brotli\n' "$1" "$(size "$2")" "$(gz "$2")" "$(br "$2")"; }

# The program, linked by its own link line with and without -sASYNCIFY,
# and with the narrowings emscripten's binaryen offers (lists of names,
# with * as a wildcard, in the names of the functions as C++ spells them):
#   ignore-indirect  indirect calls taken as never waiting, the functions
#                    named in the add-list waiting all the same. Calls
#                    through emscripten's invoke_* (every call that an
#                    exception may cross) are then not seen as waits even
#                    inside those functions: the page's tests fail (keys
#                    after the notice are never read). For the size only.
#   invoke-waits     the same with invoke_* taken as waits: all the
#                    callers of invoke_* instrumented again.
#   only-balanzo     only the program's own functions (and templates of
#                    its types) instrumented, every call in them handled.
#                    The page's tests pass on it, but a wait reached
#                    through a library function not named for the program
#                    (a std::function<void()>) would break unseen.
link_line="$(sed 's/^.*em++ /em++ /' "$build/CMakeFiles/balanzo.dir/link.txt")"
printf '%s\n' '*balanzo*' main > "$work/names.txt"
link() {  # NAME EXTRA-OPTIONS...
  local name="$1"
  shift
  (cd "$build" && eval "$(echo "${link_line//-sASYNCIFY/}" | sed "s|-o balanzo.js|$* -o $work/$name.js|")") 2>&1 \
    | grep -v 'non-existing function name' || true
}
link with -sASYNCIFY
link without
link ignore-indirect -sASYNCIFY -sASYNCIFY_IGNORE_INDIRECT "-sASYNCIFY_ADD=@$work/names.txt"
link invoke-waits -sASYNCIFY -sASYNCIFY_IGNORE_INDIRECT "'-sASYNCIFY_IMPORTS=[\"invoke_*\"]'" "-sASYNCIFY_ADD=@$work/names.txt"
link only-balanzo -sASYNCIFY "-sASYNCIFY_ONLY=@$work/names.txt"
report "balanzo.wasm with ASYNCIFY (as built)" "$work/with.wasm"
report "balanzo.wasm without ASYNCIFY" "$work/without.wasm"
report "balanzo.wasm ignore-indirect, add-list *balanzo* (broken)" "$work/ignore-indirect.wasm"
report "balanzo.wasm ignore-indirect, invoke_* waits, add-list" "$work/invoke-waits.wasm"
report "balanzo.wasm only-list *balanzo*" "$work/only-balanzo.wasm"
report "balanzo.js with ASYNCIFY" "$work/with.js"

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
