#!/usr/bin/env bash
# One whole session under valgrind's memcheck: first start (notice, units),
# a corner weight, a solve from a total and three shares, the help page ended
# by a function key, a save, Escape. Passes when valgrind reports no error
# (leaks included) and the program ends with status 0 having drawn and saved
# what it should.
#
# Usage: valgrind_e2e.sh /abs/path/to/build/balanzo   (exit 77: no valgrind)
source "$(dirname "$0")/program_harness.sh"
command -v valgrind >/dev/null 2>&1 || { echo "valgrind not installed: skipped"; exit 77; }
H_TIMEOUT=240   # valgrind is slow, more so on a busy machine

LOG="$H_ROOT/valgrind.log"
h_start valgrind "" valgrind --error-exitcode=1 --leak-check=full \
  --errors-for-leak-kinds=definite,indirect,possible --log-file="$LOG"

h_wait_row 10 "$H_NOTICE"
h_wait_row 10 "$H_QUESTION "
h_type i
h_keys Enter
h_wait_row 22 "${H_MENU[9]}"
h_enter_value 1 "  RIGHT FRONT WEIGHT" 90
h_wait_row 6 "   LEFT SIDE               TOTAL WEIGHT =  90 lbs              RIGHT SIDE"
h_enter_value 5 "  TOTAL WEIGHT" 1200
h_enter_value 7 "       FRONT WEIGHT PERCENTAGE" 48
h_enter_value 8 "       RIGHT WEIGHT PERCENTAGE" 52
h_enter_value 9 "       CROSS WEIGHT PERCENTAGE" 51
solved=(
  "${H_POUNDS_TABLE[0]}"
  "  22.5% - 270 lbs              48.0% - 576 lbs               306 lbs - 25.5%"
  "   LEFT SIDE               TOTAL WEIGHT = %1200 lbs              RIGHT SIDE"
  "  48.0% - 576 lbs      CROSS WEIGHT = 51.0% - 612 lbs        624 lbs - 52.0%"
  "${H_POUNDS_TABLE[4]}"
  "  25.5% - 306 lbs              52.0% - 624 lbs               318 lbs - 26.5%")
h_wait_row 9 "${solved[5]}"
h_wait_row 22 "${H_MENU[9]}"
h_expect_main_screen solved

h_keys H
h_wait_row 23 "                      Press any key to continue"
h_expect_row 4 "Items are selected by depressing the indicated key once.  The <return>"
h_expect_row 16 "Good luck."
h_keys F1   # a function key ends a page too, and does nothing else
h_wait_row 22 "${H_MENU[9]}"
h_wait_row 9 "${solved[5]}"
h_expect_main_screen solved
h_expect_row 23 ""

h_keys S
h_wait_file "$H_DIR/balanzo.ini"
h_keys Escape
h_expect_exit 0
grep -q "ERROR SUMMARY: 0 errors" "$LOG" || { h_fail "valgrind reported errors:"; cat "$LOG"; }
grep -q "All heap blocks were freed\|definitely lost: 0 bytes" "$LOG" || h_fail "no leak summary in the log"
h_file_is "$H_DIR/balanzo.ini" '-1,306,318,306,270,1200,48,52,52,48\r\n0,25.5,26.5,25.5,22.5,0,51\r\n'

tail -n 12 "$LOG" | sed "s/^/valgrind: /"
h_done
