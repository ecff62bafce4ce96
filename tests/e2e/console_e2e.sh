#!/usr/bin/env bash
# The real terminal backend end to end: console_demo runs in tmux panes of
# 80x25, 80x24 and 60x20 and with piped input. Checks that input is raw (keys
# arrive decoded, Ctrl keys as their codes), that the screen shows what was
# drawn without the alternate screen, that wrapping is off and the cursor
# hidden while it runs, and that the terminal settings (stty -a) are the same
# after it ends by Escape, by a fatal error and by SIGTERM.
#
# Usage: console_e2e.sh path/to/build/balanzo   (exit 77: tmux or demo missing)
set -u

demo="$(dirname "$1")/tests/console_demo"
command -v tmux >/dev/null 2>&1 || { echo "tmux not installed: skipped"; exit 77; }
command -v timeout >/dev/null 2>&1 || { echo "timeout (GNU coreutils) not installed: skipped"; exit 77; }
[ -x "$demo" ] || { echo "$demo not built: skipped"; exit 77; }

work="$(mktemp -d)"
socket="balanzo-e2e-$$"
failures=0

tm() { tmux -L "$socket" -f /dev/null "$@"; }
cleanup() {
  tm kill-server >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL [$run]: $*"
  echo "--- pane:"
  tm capture-pane -p -t "$run" 2>/dev/null | sed 's/^/| /'
  failures=$((failures + 1))
}

# The pane's program: records the tty settings, runs the demo (its pid in a
# file, for the signal test), records the exit status and the settings again,
# and stays (writing nothing) until the test has looked at the pane.
cat >"$work/run.sh" <<'EOF'
#!/bin/sh
dir="$1"; name="$2"; demo="$3"
ulimit -c 0
stty -a >"$dir/$name.before"
sh -c 'echo $$ >"$1"; exec "$2" 2>&1' sh "$dir/$name.pid" "$demo"
echo $? >"$dir/$name.status"
stty -a >"$dir/$name.after"
i=0
while [ ! -e "$dir/$name.done" ] && [ $i -lt 2400 ]; do sleep 0.05; i=$((i + 1)); done
EOF

# A session that keeps the server up, and panes that stay after their
# program ends (tmux 3.3a leaves #{pane_dead_status} empty: the wrapper
# writes the status instead).
tm new-session -d -s keep -x 80 -y 25 "sleep 600"
tm set-option -g remain-on-exit on
tm set-option -g remain-on-exit-format "" >/dev/null 2>&1

start() {  # name columns rows
  run="$1"
  tm new-session -d -s "$1" -x "$2" -y "$3" "sh '$work/run.sh' '$work' '$1' '$demo'"
}

screen() { tm capture-pane -p -J -t "$run" | sed 's/ *$//'; }
row() { screen | sed -n "${1}p"; }
flag() { tm display-message -p -t "$run" "#{$1}"; }

# Waits are for a state, up to a limit only a hang reaches (on a busy
# two-core machine too).
limit=60
ticks_limit=$((limit * 20))

# Waits for a pattern on the screen.
wait_screen() {
  for _ in $(seq $ticks_limit); do
    screen | grep -qF -- "$1" && return 0
    sleep 0.05
  done
  fail "never showed: $1"
  return 1
}

wait_status() {  # expected
  for _ in $(seq $ticks_limit); do
    [ -s "$work/$run.after" ] && break
    sleep 0.05
  done
  local status
  status="$(cat "$work/$run.status" 2>/dev/null)"
  [ "$status" = "$1" ] || fail "exit status '$status', expected $1"
  if ! diff -u "$work/$run.before" "$work/$run.after" >"$work/$run.diff"; then
    fail "terminal settings changed:"
    cat "$work/$run.diff"
  fi
}

finish() { touch "$work/$run.done"; }

# closing_wait PID: until the process waits for input with no time limit
# (poll with -1, ppoll with none, from /proc/PID/syscall); a second's sleep
# where that cannot be seen.
closing_wait() {
  local call poll=none ppoll=none
  case "$(uname -m)" in x86_64) poll=7 ppoll=271 ;; aarch64) ppoll=73 ;; esac
  if [ "$poll$ppoll" = nonenone ] || ! read -r _ <"/proc/$1/syscall" 2>/dev/null; then
    sleep 1
    return
  fi
  for _ in $(seq $ticks_limit); do
    read -r -a call <"/proc/$1/syscall" 2>/dev/null || return
    case "${call[0]:-}" in
      "$poll") [[ "${call[3]:-}" == 0xffffffff* ]] && return ;;
      "$ppoll") [ "${call[3]:-}" = 0x0 ] && return ;;
    esac
    sleep 0.05
  done
  fail "the closing prompt never waited for its key"
}

expect_key() {  # tmux key, echoed text
  tm send-keys -t "$run" "$1"
  wait_screen "$2"
}

# --- 1: raw keys, screen, modes, ended by Escape -------------------------------
start escape 80 25
if wait_screen "BALANZO console demo"; then
  [ "$(row 1)" = "BALANZO console demo" ] || fail "row 1 is '$(row 1)'"
  [ "$(flag alternate_on)" = 0 ] || fail "alternate screen in use"
  [ "$(flag wrap_flag)" = 0 ] || fail "automatic wrapping still on"
  [ "$(flag cursor_flag)" = 0 ] || fail "cursor not hidden"
  expect_key Up "key 0 72"
  expect_key F1 "key 0 59"
  expect_key a "key 97"
  expect_key C-Left "key 0 115"
  expect_key End "key 0 79"
  expect_key Enter "key 13"
  expect_key C-c "key 3"
  expect_key C-s "key 19"
  expect_key C-q "key 17"
  expect_key C-v "key 22"
  expect_key C-z "key 26"
  expect_key BSpace "key 8"
  tm send-keys -t "$run" Escape
  wait_status 0
  [ "$(row 1)" = "BALANZO console demo" ] || fail "screen not left as drawn: row 1 '$(row 1)'"
  screen | grep -qx "key 26" || fail "screen not left as drawn"
  [ "$(flag wrap_flag)" = 1 ] || fail "automatic wrapping not back on"
  [ "$(flag cursor_flag)" = 1 ] || fail "cursor not shown at the end"
  # Left where the program's cursor stood: below the last line, column 1.
  [ "$(flag cursor_y),$(flag cursor_x)" = "15,0" ] || fail "cursor left at $(flag cursor_y),$(flag cursor_x)"
fi
finish

# --- 2: a fatal error: message, closing prompt, status 255 --------------------
start error 80 25
if wait_screen "BALANZO console demo"; then
  tm send-keys -t "$run" E
  if wait_screen "Press any key to return to system"; then
    screen | grep -qx "Overflow" || fail "message not shown"
    # The closing prompt takes its key once its pause is over: the demo
    # then waits in poll with no time limit (where /proc shows it).
    closing_wait "$(cat "$work/error.pid")"
    tm send-keys -t "$run" x
    wait_status 255
    screen | grep -qx "Overflow" || fail "message gone at the end"
  fi
fi
finish

# --- 3: SIGWINCH repaints; SIGTERM from outside restores all, status 143 ------
start term 80 25
if wait_screen "BALANZO console demo"; then
  expect_key b "key 98"
  # Waiting for a key takes no processor time.
  pid="$(cat "$work/term.pid")"
  ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
  if [ -r "/proc/$pid/stat" ]; then
    t0="$(ticks)"; sleep 1; t1="$(ticks)"
    [ $((t1 - t0)) -le 1 ] || fail "busy while waiting: $((t1 - t0)) ticks in 1 s"
  fi
  # Scribble over the screen behind the program's back; SIGWINCH repaints.
  printf '\033[1;1Hscribbled' >"$(flag pane_tty)"
  wait_screen "scribbledonsole demo"
  kill -WINCH "$(cat "$work/term.pid")"
  for _ in $(seq $ticks_limit); do [ "$(row 1)" = "BALANZO console demo" ] && break; sleep 0.05; done
  [ "$(row 1)" = "BALANZO console demo" ] || fail "no repaint after SIGWINCH: row 1 '$(row 1)'"
  tm resize-window -t "$run" -x 100 -y 30
  expect_key c "key 99"
  tm resize-window -t "$run" -x 80 -y 25
  for _ in $(seq $ticks_limit); do [ "$(stty -F "$(flag pane_tty)" size)" = "25 80" ] && break; sleep 0.05; done
  expect_key d "key 100"
  kill -TERM "$(cat "$work/term.pid")"
  wait_status 143
  screen | grep -qx "key 98" || fail "screen not left as drawn"
  [ "$(flag cursor_flag)" = 1 ] || fail "cursor not shown at the end"
fi
finish

# --- 4: a crash signal: the terminal is put back before the default action --
start crash 80 25
if wait_screen "BALANZO console demo"; then
  kill -SEGV "$(cat "$work/crash.pid")"
  wait_status 139
  screen | grep -qx "BALANZO console demo" || fail "screen not left as drawn"
  [ "$(flag wrap_flag)" = 1 ] || fail "automatic wrapping not back on"
  [ "$(flag cursor_flag)" = 1 ] || fail "cursor not shown at the end"
fi
finish

# --- 5: 24 rows: works, nothing scrolls ---------------------------------------
start short 80 24
if wait_screen "BALANZO console demo"; then
  expect_key a "key 97"
  [ "$(row 1)" = "BALANZO console demo" ] || fail "row 1 is '$(row 1)'"
  tm send-keys -t "$run" Escape
  wait_status 0
fi
finish

# --- 6: too small: a message, status 1, nothing changed -----------------------
start small 60 20
if wait_screen "BALANZO needs a terminal of at least 80 columns and 24 rows; this one has 60 columns and 20 rows"; then
  wait_status 1
fi
finish

# --- 7: keys from a pipe, ended by its end --------------------------------------
run=pipe
printf 'a\033[A\033OP' | timeout 120 "$demo" >"$work/pipe.out" 2>&1
status=$?
[ "$status" = 0 ] || { echo "FAIL [pipe]: status $status"; failures=$((failures + 1)); }
for text in "key 97" "key 0 72" "key 0 59"; do
  grep -qaF "$text" "$work/pipe.out" || { echo "FAIL [pipe]: no '$text'"; failures=$((failures + 1)); }
done
timeout 120 "$demo" </dev/null >/dev/null 2>&1
status=$?
[ "$status" = 0 ] || { echo "FAIL [pipe]: empty input gave status $status"; failures=$((failures + 1)); }

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "console e2e: all passed"
