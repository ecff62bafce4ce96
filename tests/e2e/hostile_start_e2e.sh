#!/usr/bin/env bash
# Started in a hostile setting, the program ends cleanly and says why:
#   - keyboard input closed (<&-): an input that has ended, status 0 at once;
#   - a screen that takes nothing (/dev/full, stdout closed): status 1 and one
#     line on stderr;
#   - no descriptor left for its own use (ulimit -n): "Too many files", 255;
#   - a settings file with a 200 MiB field, under a 100 MB memory limit: the
#     field is read in bounded memory and the program runs as usual;
#   - a file-size limit of 0 (ulimit -f 0) at S, in a terminal: "Disk full",
#     status 255, the old file as it was, no stray file, terminal settings
#     restored.
# Each run outside tmux is bounded by `timeout`, so a hang fails.
#
# Usage: hostile_start_e2e.sh /abs/path/to/build/balanzo
source "$(dirname "$0")/program_harness.sh"

POUNDS='-1,0,0,0,0,0,0,0,0,0\r\n0,0,0,0,0,0,0\r\n'

# bounded NAME EXPECTED-STATUS EXPECTED-STDERR COMMAND...: runs COMMAND in a
# new directory (left in dir) and checks its status and stderr.
bounded() {
  local name="$1" expected="$2" message="$3" status
  shift 3
  H_NAME="$name"
  dir="$(mktemp -d "$H_ROOT/dir.XXXXXX")"
  [ -n "${SETTINGS:-}" ] && printf -- "$SETTINGS" >"$dir/balanzo.ini"
  (cd "$dir" && timeout -k 2 120 bash -c "$1" sh "$H_PROGRAM") >"$H_ROOT/$name.out" 2>"$H_ROOT/$name.err"
  status=$?
  if [ "$status" = "$expected" ]; then h_pass "exit status $status"; else
    h_fail "exit status $status, expected $expected; stderr: $(head -c 300 "$H_ROOT/$name.err")"
  fi
  if [ "$(cat "$H_ROOT/$name.err")" = "$message" ]; then h_pass "stderr '$message'"; else
    h_fail "stderr '$(head -c 300 "$H_ROOT/$name.err")', expected '$message'"
  fi
}

# Descriptors that the test runner left open would count against a limit.
ONLY_STANDARD='for fd in $(ls /proc/$$/fd); do [ "$fd" -gt 2 ] && eval "exec $fd>&-" 2>/dev/null; done;'

bounded closed-input 0 "" '"$1" <&- >/dev/null'
SETTINGS=$POUNDS bounded closed-input-with-file 0 "" '"$1" <&- >/dev/null'
bounded full-screen 1 "balanzo: cannot write to the screen: No space left on device" \
  '"$1" </dev/null >/dev/full'
bounded closed-screen 1 "balanzo: cannot write to the screen: Bad file descriptor" \
  '"$1" </dev/null >&-'
# The sanitizers' own checks need descriptors (a pipe to probe memory) and
# more address space than the limits below leave.
sanitized=false
grep -q __asan_init "$H_PROGRAM" && sanitized=true

if $sanitized; then
  echo "skip [no-descriptor]: the sanitizers need descriptors of their own"
else
  bounded no-descriptor-for-setup 255 "balanzo: Too many files" \
    "$ONLY_STANDARD"' exec </dev/null >/dev/null && ulimit -n 4 && exec "$1"'
  SETTINGS=$POUNDS bounded no-descriptor-for-loading 255 "" \
    "$ONLY_STANDARD"' exec </dev/null && ulimit -n 5 && exec "$1"'
  grep -q "Too many files in loadSettings" "$H_ROOT/no-descriptor-for-loading.out" ||
    h_fail "the screen does not show 'Too many files'"
fi

# --- a 200 MiB field under a memory limit ------------------------------------------
if $sanitized; then
  echo "skip [huge-field]: the address sanitizer needs more address space than the limit"
else
  big="$H_ROOT/big.ini"
  { printf '1'; head -c $((200 * 1024 * 1024)) /dev/zero | tr '\0' 'x'; printf ',7,0,0,0,0,0,0,0,0\r\n0,0,0,0,0,0,0\r\n'; } >"$big"
  H_NAME=huge-field
  dir="$(mktemp -d "$H_ROOT/dir.XXXXXX")"
  ln -s "$big" "$dir/balanzo.ini"
  (cd "$dir" && printf '\033' | timeout -k 2 240 bash -c 'ulimit -v 100000 && exec "$1"' sh "$H_PROGRAM") \
    >"$H_ROOT/huge.out" 2>"$H_ROOT/huge.err"
  status=$?
  if [ "$status" = 0 ] && [ ! -s "$H_ROOT/huge.err" ]; then h_pass "loaded and ended with status 0"; else
    h_fail "exit status $status, stderr '$(head -c 300 "$H_ROOT/huge.err")'"
  fi
  # The first field is 1 (metric, "1" then letters), the right front 7.
  grep -q " 7 kg" "$H_ROOT/huge.out" || h_fail "the table does not show the right front of 7 kg"
  rm -f "$big"
fi

# --- a file-size limit of 0 at S ------------------------------------------------------
dir="$(mktemp -d "$H_ROOT/dir.XXXXXX")"
printf -- "$POUNDS" >"$dir/balanzo.ini"
cp "$dir/balanzo.ini" "$H_ROOT/saved"
h_start file-size-limit "$dir" sh -c 'ulimit -f 0 && exec "$@"' limited
h_wait_row 22 "${H_MENU[9]}"
h_keys s
h_wait_text "Disk full"
h_wait_text "$H_CLOSING"
h_wait_key_wait   # the closing prompt waits a moment before it takes its key
h_keys x
h_expect_exit 255
cmp -s "$dir/balanzo.ini" "$H_ROOT/saved" || h_fail "balanzo.ini changed"
h_expect_dir "$dir" balanzo.ini

h_done
