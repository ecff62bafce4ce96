#!/usr/bin/env bash
# A window shrunk below 80x24 while the program runs shows only a centred
# notice of the size needed; the program goes on behind it (a prompt keeps
# its text and cursor, keys still act), and the exact screen comes back once
# the window is large enough again.
#
# Usage: shrunk_window_e2e.sh /abs/path/to/build/balanzo
source "$(dirname "$0")/program_harness.sh"

NOTICE="BALANZO needs a terminal of at least 80 columns and 24 rows"
PROMPT="  RIGHT FRONT WEIGHT? "
dir="$(mktemp -d "$H_ROOT/dir.XXXXXX")"
printf -- "$H_POUNDS_FILE" >"$dir/balanzo.ini"

# expect_notice W H: the notice alone, centred, and no cursor.
expect_notice() {
  local top=$(( ($2 - 1) / 2 + 1 )) r
  h_wait_row "$top" "$(printf '%*s%s' $(( ($1 - ${#NOTICE}) / 2 )) '' "$NOTICE")"
  for r in $(seq 1 "$2"); do
    [ "$r" = "$top" ] || [ -z "$(h_row "$r")" ] || h_fail "row $r of the $1x$2 window is not blank"
  done
  h_expect_flag cursor_flag 0 "no cursor beside the notice at $1x$2"
}

h_start shrunk "$dir"
h_wait_row 22 "${H_MENU[9]}"
h_keys 1
h_wait_row 11 "$PROMPT"
h_type 9
h_wait_row 11 "${PROMPT}9"

# Narrower than 80 columns, then fewer than 24 rows: the notice only.
h_resize 79 25
expect_notice 79 25
h_resize 64 20
expect_notice 64 20
# Typing goes on behind it.
h_mark
h_type 5
h_wait_key_wait 1 any
expect_notice 64 20

# Large again: the exact screen, with the prompt's text and cursor.
h_resize 80 25
h_wait_row 11 "${PROMPT}95"
h_expect_main_screen H_POUNDS_TABLE
h_expect_flag cursor_flag 1 "the cursor back at the prompt"
h_expect_flag cursor_x 24 "the cursor after the typed 95"
h_expect_flag cursor_y 10

# Enter while small: the value is taken and the table redrawn behind the
# notice; the regrown window shows the result.
h_resize 70 24
expect_notice 70 24
h_mark
h_keys BSpace BSpace
h_type 90
h_keys Enter
h_wait_key_wait 5 any
expect_notice 70 24
h_resize 80 25
h_wait_row 11 ""
h_expect_main_screen H_POUNDS_TABLE

# Ending while small: the status and the terminal settings as always (the
# size, which stty shows too, once the window has its own back).
h_resize 60 20
expect_notice 60 20
h_keys Escape
h_wait_exit
[ "$H_STATUS" = 0 ] && h_pass "exit status 0" || h_fail "exit status $H_STATUS, expected 0"
h_resize 80 25
h_stty_unchanged
h_done
