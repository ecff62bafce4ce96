#!/usr/bin/env bash
# Keys as typed, whatever else the terminal sends. At a value prompt:
# - 7000, Escape, 700 in one write (as tmux and GNU screen hand over an
#   Escape and the key typed right after it) is 700: Escape clears the line;
# - a cursor-style answer arriving late, and mouse reports left on by another
#   program (X10, SGR, urxvt), type nothing.
#
# Usage: merged_keys_e2e.sh /abs/path/to/build/balanzo
source "$(dirname "$0")/program_harness.sh"

PROMPT="  RIGHT FRONT WEIGHT? "
dir="$(mktemp -d "$H_ROOT/dir.XXXXXX")"
printf -- "$H_POUNDS_FILE" >"$dir/balanzo.ini"

h_start merged "$dir"
h_wait_row 22 "${H_MENU[9]}"
h_expect_main_screen H_POUNDS_TABLE

h_keys 1
h_wait_row 11 "$PROMPT"
h_type $'7000\e700'
h_wait_row 11 "${PROMPT}700"
h_keys Enter
h_wait_row 11 ""
h_wait_text " 700 lbs"

h_keys 1
h_wait_row 11 "$PROMPT"
h_type 8
# The answer to the start-up question, long after it was asked, then the
# mouse wheel turned once each way in the three report forms.
h_type $'\eP1$r2 q\e\\'
h_type $'\e[M`!!\e[Ma!!'
h_type $'\e[<64;10;5M\e[<65;10;5M'
h_type $'\e[96;10;5M\e[97;10;5M'
h_type 5
h_wait_row 11 "${PROMPT}85"
h_keys Enter
h_wait_row 11 ""
h_wait_text " 85 lbs"

h_keys Escape
h_expect_exit 0
h_done
