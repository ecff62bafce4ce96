#!/usr/bin/env bash
# Stopped from outside and continued (SIGTSTP, then SIGCONT; Ctrl-Z itself is
# a key): while stopped, the terminal is as the program found it; after
# SIGCONT raw mode is back, the screen is drawn again and the program answers.
#
# Usage: suspend_e2e.sh /abs/path/to/build/balanzo
source "$(dirname "$0")/program_harness.sh"

dir="$(mktemp -d "$H_ROOT/dir.XXXXXX")"
printf -- "$H_POUNDS_FILE" >"$dir/balanzo.ini"
h_start suspend "$dir"
h_wait_row 22 "${H_MENU[9]}"
h_pid

# wait_state LETTER: until the program's process state is LETTER (T: stopped).
wait_state() {
  local i=0
  while [ "$(ps -o state= -p "$H_PID" 2>/dev/null | tr -d ' ')" != "$1" ]; do
    [ $i -lt 200 ] || h_die "the program never reached state $1"
    sleep 0.05; i=$((i + 1))
  done
}

kill -s TSTP "$H_PID"
wait_state T
h_stty_unchanged
h_expect_flag cursor_flag 1 "the cursor shown while stopped"
h_expect_flag wrap_flag 1 "automatic wrapping on while stopped"

# Something else draws on the terminal meanwhile, as a shell would.
printf '\r\nwritten over the screen\r\n' >"$H_TTY"

kill -s CONT "$H_PID"
h_wait_row 1 "                         Software by HALVERN"
h_expect_flag wrap_flag 0 "automatic wrapping off again"
stty -a <"$H_TTY" >"$H_RUN/stty.resumed" 2>&1
if diff -q "$H_RUN/stty.before" "$H_RUN/stty.resumed" >/dev/null; then
  h_fail "raw mode not taken again after SIGCONT"
else
  h_pass "raw mode taken again after SIGCONT"
fi
h_wait_row 22 "${H_MENU[9]}"
h_expect_main_screen H_POUNDS_TABLE
h_enter_value 1 "  RIGHT FRONT WEIGHT" 100
h_wait_text "100 lbs - 27.4%"

h_keys Escape
h_expect_exit 0
h_done
