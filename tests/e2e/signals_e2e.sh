#!/usr/bin/env bash
# Termination signals from outside while the program waits at a prompt:
# SIGTERM at a value prompt with text typed, SIGHUP at the units question.
# The program ends with status 128 + signal number, leaves the terminal
# settings as it found them, shows the cursor again, turns automatic wrapping
# back on, and saves nothing.
#
# Usage: signals_e2e.sh /abs/path/to/build/balanzo
source "$(dirname "$0")/program_harness.sh"

# ended_by SIGNAL STATUS: sends the signal to the program and checks its end.
ended_by() {
  h_expect_flag cursor_flag 1 "the cursor shown while a line is typed"
  h_expect_flag wrap_flag 0 "automatic wrapping off while it runs"
  h_pid
  kill -s "$1" "$H_PID" || h_die "could not send $1 to $H_PID"
  h_expect_exit "$2"
  h_expect_flag cursor_flag 1 "the cursor shown again after $1"
  h_expect_flag wrap_flag 1 "automatic wrapping on again after $1"
  h_expect_flag alternate_on 0 "the main screen, not the alternate one, after $1"
}

# --- SIGTERM at a value prompt --------------------------------------------------
dir="$(mktemp -d "$H_ROOT/dir.XXXXXX")"
printf -- "$H_POUNDS_FILE" >"$dir/balanzo.ini"
cp "$dir/balanzo.ini" "$H_ROOT/saved"
h_start term "$dir"
h_wait_row 22 "${H_MENU[9]}"
h_expect_flag cursor_flag 0 "the cursor hidden on the main screen"
h_keys 1
h_wait_row 11 "  RIGHT FRONT WEIGHT? "
h_type 55
h_wait_row 11 "  RIGHT FRONT WEIGHT? 55"
ended_by TERM 143
cmp -s "$dir/balanzo.ini" "$H_ROOT/saved" || h_fail "balanzo.ini changed"
h_expect_dir "$dir" balanzo.ini

# --- SIGHUP at the units question of a first start ------------------------------
h_start hup
h_wait_row 10 "$H_NOTICE"
h_type m
h_wait_row 10 "$H_QUESTION m"
ended_by HUP 129
h_expect_dir "$H_DIR" ""

# --- the other signals that end a program by default, at the first notice ------
signals="USR1 USR2 ALRM VTALRM PROF PWR STKFLT IO RTMIN RTMAX TRAP SYS XCPU"
for sig in $signals; do
  kill -l "$sig" >/dev/null 2>&1 || continue   # not on this system
  h_start "sig$sig"
  h_wait_row 10 "$H_NOTICE"
  h_pid
  kill -s "$sig" "$H_PID" || h_die "could not send $sig to $H_PID"
  h_expect_exit $((128 + $(kill -l "$sig")))
  h_expect_flag wrap_flag 1 "automatic wrapping on again after $sig"
  h_expect_dir "$H_DIR" ""
done

# --- SIGXFSZ is ignored: the program goes on --------------------------------------
h_start xfsz
h_wait_row 10 "$H_NOTICE"
h_pid
kill -s XFSZ "$H_PID" || h_die "could not send XFSZ to $H_PID"
h_wait_row 10 "$H_QUESTION "
h_type m
h_wait_row 10 "$H_QUESTION m"
h_keys Enter
h_wait_row 22 "${H_MENU[9]}"
h_keys Escape
h_expect_exit 0

# --- control: SIGKILL cannot be caught, so raw mode stays and the comparison
# of the settings must see it (else the checks above prove nothing) ------------
h_start kill
h_wait_row 10 "$H_NOTICE"
h_pid
kill -s KILL "$H_PID"
h_wait_exit
[ "$H_STATUS" = 137 ] || h_fail "exit status $H_STATUS after SIGKILL, expected 137"
stty -a <"$H_TTY" >"$H_RUN/stty.after" 2>&1
if cmp -s "$H_RUN/stty.before" "$H_RUN/stty.after"; then
  h_fail "the settings read the same after SIGKILL: the comparison cannot see raw mode"
else
  h_pass "the comparison of the settings sees raw mode left by SIGKILL"
fi

h_done
