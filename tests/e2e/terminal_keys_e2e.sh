#!/usr/bin/env bash
# Keys as terminals other than tmux send them, typed through the pane:
# - st outside keypad mode: Insert is ESC [ 4 h and Delete ESC [ P; the
#   edit 12345, Home, 9, End, Backspace, Left, Left, Insert, 7, Right,
#   Delete, Ctrl-Left, 1 gives 1273, and S saves it;
# - a mouse click in mode 1005 (UTF-8 positions, here column 115) left on by
#   another program types nothing;
# - a bracketed paste (its markers left on by another program) with a Ctrl-C
#   inside types what it holds and no Break: 1 ^C 2 gives 12; a paste of 260
#   characters keeps the first 255 (254 zeros and a 7 give 7);
# - xterm's modifyOtherKeys Ctrl-C (ESC [ 27 ; 5 ; 99 ~) breaks a prompt, and
#   the kitty keyboard protocol's Escape (ESC [ 27 u) ends the program.
#
# Usage: terminal_keys_e2e.sh /abs/path/to/build/balanzo
source "$(dirname "$0")/program_harness.sh"

RIGHT_FRONT="  RIGHT FRONT WEIGHT"
RIGHT_REAR="  RIGHT REAR WEIGHT"
dir="$(mktemp -d "$H_ROOT/dir.XXXXXX")"
printf -- "$H_POUNDS_FILE" >"$dir/balanzo.ini"

h_start keys "$dir"
h_wait_row 22 "${H_MENU[9]}"

h_keys 1
h_wait_row 11 "$RIGHT_FRONT? "
h_type 12345
h_wait_row 11 "$RIGHT_FRONT? 12345"
# Home and End as st sends them, Backspace as DEL, the arrows, Insert, 7,
# Right, Delete, Ctrl-Left, 1.
h_type $'\e[H9\e[4~\x7f\e[D\e[D\e[4h7\e[C\e[P\e[1;5D1'
h_wait_row 11 "$RIGHT_FRONT? 1273"
h_keys Enter
h_wait_row 11 ""
h_wait_text "1273 lbs"

h_keys 2
h_wait_row 11 "$RIGHT_REAR? "
h_type 6
h_type $'\e[M \xc2\x93&\e[M#\xc2\x93&'
h_type 1
h_wait_row 11 "$RIGHT_REAR? 61"
h_keys Enter
h_wait_row 11 ""
h_wait_text " 61 lbs"

h_keys S
h_wait_text "1273 lbs"
i=0
until head -c 12 "$dir/balanzo.ini" 2>/dev/null | grep -q '^-1,1273,61,'; do
  [ $i -lt $((H_TIMEOUT * 20)) ] || { h_fail "balanzo.ini does not begin -1,1273,61,"; head -c 60 "$dir/balanzo.ini"; break; }
  sleep 0.05; i=$((i + 1))
done
[ $i -lt $((H_TIMEOUT * 20)) ] && h_pass "S saved 1273 and 61"

h_type $'\e[27u'
h_expect_exit 0

dir="$(mktemp -d "$H_ROOT/dir.XXXXXX")"
printf -- "$H_POUNDS_FILE" >"$dir/balanzo.ini"
h_start paste "$dir"
h_wait_row 22 "${H_MENU[9]}"
h_keys 1
h_wait_row 11 "$RIGHT_FRONT? "
h_type $'\e[200~1\x032\e[201~'
h_wait_row 11 "$RIGHT_FRONT? 12"
h_keys Enter
h_wait_row 11 ""
h_keys 2
h_wait_row 11 "$RIGHT_REAR? "
tm set-buffer -b long -- "$(printf '0%.0s' $(seq 254))799999"
tm paste-buffer -b long -t main
h_wait_text "$(printf "0%.0s" $(seq 35))7 "
h_keys Enter
h_wait_text " 7 lbs -"
h_keys S
i=0
until head -c 12 "$dir/balanzo.ini" 2>/dev/null | grep -q '^-1,12,7,'; do
  [ $i -lt $((H_TIMEOUT * 20)) ] || { h_fail "balanzo.ini does not begin -1,12,7,"; head -c 60 "$dir/balanzo.ini"; break; }
  sleep 0.05; i=$((i + 1))
done
[ $i -lt $((H_TIMEOUT * 20)) ] && h_pass "the pastes saved 12 and 7"
h_keys Escape
h_expect_exit 0

h_start break
h_wait_row 10 "$H_QUESTION"
h_type $'i\r'
h_wait_row 22 "${H_MENU[9]}"
h_keys 1
h_wait_row 11 "$RIGHT_FRONT? "
h_type 55
h_wait_row 11 "$RIGHT_FRONT? 55"
h_type $'\e[27;5;99~'
h_wait_text "$H_CLOSING"
h_expect_row 11 "$RIGHT_FRONT? 55*Break*"
# The closing prompt waits a moment before it takes its key.
h_wait_key_wait
h_type $'\e[120u'
h_expect_exit 0
h_done
