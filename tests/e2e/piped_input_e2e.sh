#!/usr/bin/env bash
# The whole program with its keys from a pipe and its output not a terminal:
# a session typed ahead (units, four corners, save, Escape) ends with status 0
# and saves the expected file; input that ends in the middle of a prompt, a
# Ctrl-C at a prompt and a broken settings file also end at once (no closing
# prompt waits for a key when the input is not the terminal). Each run is
# bounded by `timeout`, so a hang fails instead of blocking.
#
# Usage: piped_input_e2e.sh /abs/path/to/build/balanzo
set -u
program="$1"
[ -x "$program" ] || { echo "usage: $0 /abs/path/to/build/balanzo" >&2; exit 2; }
command -v timeout >/dev/null 2>&1 || { echo "timeout (GNU coreutils) not installed: skipped"; exit 77; }
root="$(mktemp -d "${TMPDIR:-/tmp}/balanzo-pipe.XXXXXX")"
trap 'rm -rf "$root"' EXIT
failures=0
fail() { echo "FAIL [$name]: $*"; failures=$((failures + 1)); }

# run NAME EXPECTED-STATUS KEYS [SETTINGS]: the program in a new directory
# with KEYS (printf format) on its input; sets dir.
run() {
  name="$1"
  dir="$root/$name"
  mkdir "$dir"
  [ $# -ge 4 ] && printf -- "$4" >"$dir/balanzo.ini"
  local status
  (cd "$dir" && printf -- "$3" | timeout -k 2 120 "$program" >"$root/$name.out" 2>"$root/$name.err")
  status=$?
  case "$status" in
    124|137) fail "hung (killed by timeout)" ;;
    "$2") echo "ok   [$name]: exit status $status" ;;
    *) fail "exit status $status, expected $2; stderr: $(head -c 300 "$root/$name.err")" ;;
  esac
}

expect_file() {  # printf format of the expected bytes
  printf -- "$1" >"$root/expected"
  cmp -s "$dir/balanzo.ini" "$root/expected" \
    || fail "balanzo.ini is not as expected: $(od -c "$dir/balanzo.ini" 2>&1 | head -5)"
}

pounds='-1,90,95,88,82,355,48.5,51.5,52.1,47.9\r\n0,25.4,26.8,24.8,23.1,0,50.1\r\n'

run session 0 'i\r190\r295\r388\r482\rs\033'
expect_file "$pounds"

run ends-at-prompt 0 'i\r19'
[ -z "$(ls -A "$dir")" ] || fail "the directory holds: $(ls -A "$dir" | tr '\n' ' ')"

run break 0 'i\r112\003'
grep -qaF "*Break*" "$root/break.out" || fail "no *Break* written"
grep -qaF "Press any key" "$root/break.out" && fail "the closing prompt was shown"
[ -z "$(ls -A "$dir")" ] || fail "the directory holds: $(ls -A "$dir" | tr '\n' ' ')"

run too-few 255 'x' '1,2,3'
grep -qaF "Input past end of file" "$root/too-few.out" || fail "no message written"
expect_file '1,2,3'

run empty-input 0 ''

if [ "$failures" -ne 0 ]; then
  echo "piped_input_e2e.sh: $failures failure(s)"
  exit 1
fi
echo "piped_input_e2e.sh: all passed"
