#!/usr/bin/env bash
# First start in an empty directory: the missing-file notice, the units
# question, four corner weights giving the table of the pounds example to the
# character, a save of exactly the expected bytes, Escape leaving the screen
# as drawn and the terminal as found; then a restart in the same directory
# showing the saved values at once, without the notice. A second first start
# answers the units during the notice (the key ends it and is the first key of
# the answer) and saves the metric file of a blank sheet.
#
# Usage: first_start_e2e.sh /abs/path/to/build/balanzo
source "$(dirname "$0")/program_harness.sh"

# --- first start, full notice, pounds -----------------------------------------
h_start first
h_wait_row 10 "$H_NOTICE"
seen="$(h_now_ms)"
h_expect_row 1 "${H_BANNER[0]}"
h_expect_row 2 "${H_BANNER[1]}"
h_wait_row 10 "$H_QUESTION "
# The notice stands about 3 s; only a lower bound is safe on a slow machine.
shown=$(( $(h_now_ms) - seen ))
[ "$shown" -ge 1500 ] || h_fail "the notice stood only $shown ms"
h_screen | grep -qF "Initialization file" && h_fail "the notice is still on screen"
h_type i
h_wait_row 10 "$H_QUESTION i"
h_keys Enter
h_wait_row 22 "${H_MENU[9]}"
blank_pounds=(
  "${H_POUNDS_TABLE[0]}"
  "   0.0% -   0 lbs               0.0% -   0 lbs                 0 lbs -  0.0%"
  "   LEFT SIDE               TOTAL WEIGHT =   0 lbs              RIGHT SIDE"
  "   0.0% -   0 lbs      CROSS WEIGHT =  0.0% -   0 lbs          0 lbs -  0.0%"
  "${H_POUNDS_TABLE[4]}"
  "   0.0% -   0 lbs               0.0% -   0 lbs                 0 lbs -  0.0%")
h_expect_main_screen blank_pounds
h_expect_row 10 ""
h_expect_row 11 ""

h_enter_value 1 "  RIGHT FRONT WEIGHT" 90
h_enter_value 2 "  RIGHT REAR WEIGHT" 95
h_enter_value 3 "  LEFT REAR WEIGHT" 88
h_enter_value 4 "  LEFT FRONT WEIGHT" 82
h_wait_row 9 "${H_POUNDS_TABLE[5]}"
h_expect_main_screen H_POUNDS_TABLE

h_keys s
h_wait_file "$H_DIR/balanzo.ini"
h_keys Escape
h_expect_exit 0
h_file_is "$H_DIR/balanzo.ini" "$H_POUNDS_FILE"
h_expect_dir "$H_DIR" balanzo.ini
# The screen is left as drawn: the main screen stays after the end.
h_expect_main_screen H_POUNDS_TABLE
h_expect_flag alternate_on 0 "the main screen, not the alternate one"
h_expect_flag cursor_flag 1 "the cursor shown again at the end"
h_expect_flag wrap_flag 1 "automatic wrapping on again at the end"

# --- restart in the same directory: the saved values at once ----------------
dir="$H_DIR"
h_start restart "$dir"
for _ in $(seq $((H_TIMEOUT * 20))); do
  screen="$(h_screen)"
  grep -qF "Initialization file" <<<"$screen" && h_die "the notice was shown although the file exists"
  grep -qF "${H_POUNDS_TABLE[5]}" <<<"$screen" && break
  sleep 0.05
done
h_wait_row 22 "${H_MENU[9]}"
h_expect_main_screen H_POUNDS_TABLE
h_expect_row 10 ""
h_expect_row 11 ""
h_keys Escape
h_expect_exit 0
h_file_is "$dir/balanzo.ini" "$H_POUNDS_FILE"

# --- a key during the notice ends it and begins the answer; metric save -----
h_start early
h_wait_row 10 "$H_NOTICE"
h_type m
h_wait_row 10 "$H_QUESTION m"
h_keys Enter
h_wait_row 6 "   LEFT SIDE               TOTAL WEIGHT =   0 kg               RIGHT SIDE"
h_wait_row 22 "${H_MENU[9]}"
h_keys S
h_wait_file "$H_DIR/balanzo.ini"
h_keys Escape
h_expect_exit 0
h_file_is "$H_DIR/balanzo.ini" '1,0,0,0,0,0,0,0,0,0\r\n0,0,0,0,0,0,0\r\n'

h_done
