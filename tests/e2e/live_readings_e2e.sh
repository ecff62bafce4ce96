#!/usr/bin/env bash
# Live readings on the real terminal: balanzo --live on a pad's pty (a pad
# played by live_pad_pty.py at its own pace: tests/e2e/live_pad.sh). The
# table shows the settled corners, a turn of the bolt moves the cross, L
# holds the set while the pads go on, S saves exactly the held table, Escape
# ends; with --tools too.
# A source that cannot be opened is told on stderr with status 255 before
# the terminal is touched.
#
# Usage: live_readings_e2e.sh /abs/path/to/build/balanzo
source "$(dirname "$0")/program_harness.sh"
source "$(dirname "$0")/live_pad.sh"

pad_start "LF=300 RF=280 LR=310 RR=270 U=lb"
trap 'pad_stop; h_cleanup' EXIT
pad_wait
pad="$PAD_PATH"

# h_wait_row_through ROW FIRST THEN: until ROW has read FIRST and, after
# that, THEN (a state passed through on the way to another).
h_wait_row_through() {
  h_wait_text "$2"
  h_wait_row "$1" "$3"
}

stable_row="=LF STABLE          =RF STABLE          =LR STABLE          =RR STABLE"
dir="$(mktemp -d "$H_ROOT/dir.XXXXXX")"
printf -- '-1,0,0,0,0,0,0,0,0,0\r\n0,0,0,0,0,0,0\r\n' >"$dir/balanzo.ini"
h_start live "$dir" sh -c 'exec "$1" --live "$0" --tools' "$pad"
h_wait_row 24 "$stable_row"
h_expect_row 5 "  25.9% - 300 lbs              50.0% - 580 lbs               280 lbs - 24.1%"
h_expect_row 9 "  26.7% - 310 lbs              50.0% - 580 lbs               270 lbs - 23.3%"
h_expect_row 10 "  LIVE  FOLLOWING  $pad"
h_expect_row 19 "  (6)  SETUP TOOLS                             (U)  UNITS"
h_expect_row 23 "  (L)  HOLD LIVE READINGS                      (Z)  ZERO STABLE PADS"
h_expect_row 7 "  52.6% - 610 lbs      CROSS WEIGHT = 50.9% - 590 lbs        550 lbs - 47.4%"

# A turn of the bolt: the pads move, settle again, and the cross follows.
pad_line "LF=295 RF=285 LR=315 RR=265 U=lb"
h_wait_row 7 "  52.6% - 610 lbs      CROSS WEIGHT = 51.7% - 600 lbs        550 lbs - 47.4%"
h_wait_row 24 "$stable_row"

# L holds: the pads change and settle, the table stays as it was.
held_table=("$(h_row 5)" "$(h_row 7)" "$(h_row 9)")
h_keys l
h_wait_row 10 "  LIVE  HELD       $pad"
h_wait_row 23 "  (L)  FOLLOW LIVE READINGS                    (Z)  ZERO STABLE PADS"
pad_line "LF=330 RF=250 LR=300 RR=280 U=lb"
h_wait_text "~LF MOVING"
h_wait_row 24 "$stable_row"
h_expect_row 5 "${held_table[0]}"
h_expect_row 7 "${held_table[1]}"
h_expect_row 9 "${held_table[2]}"
# S saves exactly the table shown.
h_keys s
h_keys Escape
h_expect_exit 0
h_file_is "$dir/balanzo.ini" '-1,285,265,315,295,1160,50,50,47.4,52.6\r\n0,24.6,22.8,27.2,25.4,0,51.7\r\n'

# A source that cannot be opened: told before the terminal is taken.
"$H_PROGRAM" --live "$H_ROOT/no-such-pad" </dev/null >"$H_ROOT/out" 2>"$H_ROOT/err"
status=$?
if [ "$status" = 255 ] && grep -qF "$H_ROOT/no-such-pad" "$H_ROOT/err" && [ ! -s "$H_ROOT/out" ]; then
  h_pass "a source that cannot be opened: $(head -1 "$H_ROOT/err")"
else
  h_fail "a source that cannot be opened gave status $status, stderr '$(cat "$H_ROOT/err")'"
fi
h_done
