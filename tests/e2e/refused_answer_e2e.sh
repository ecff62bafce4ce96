#!/usr/bin/env bash
# Refused answers at a value prompt on the main screen: "12,5" is refused
# with "Redo from start" on row 13 and the prompt again on row 14; a number
# beyond the single-precision range adds "Overflow" above it. The answer then
# taken is stored, row 11 is blanked and the menu is complete again.
#
# Usage: refused_answer_e2e.sh /abs/path/to/build/balanzo
source "$(dirname "$0")/program_harness.sh"

PROMPT="  RIGHT FRONT WEIGHT? "
dir="$(mktemp -d "$H_ROOT/dir.XXXXXX")"
printf -- "$H_POUNDS_FILE" >"$dir/balanzo.ini"
cp "$dir/balanzo.ini" "$H_ROOT/saved"

h_start refused "$dir"
h_wait_row 22 "${H_MENU[9]}"
h_expect_main_screen H_POUNDS_TABLE

# --- a comma: refused with "Redo from start" alone ---------------------------
h_keys 1
h_wait_row 11 "$PROMPT"
h_type "12,5"
h_wait_row 11 "${PROMPT}12,5"
h_keys Enter
h_wait_text "Redo from start"
h_expect_row 11 "${PROMPT}12,5"
h_expect_row 12 ""
[[ "$(h_row 13)" == "Redo from start"* ]] || h_fail "row 13 does not begin with 'Redo from start'"
[[ "$(h_row 14)" == "$PROMPT"* ]] || h_fail "row 14 does not begin with the prompt again"
# Only their own characters are written: the menu shows through behind them.
h_expect_row 13 "Redo from startSELECT"
h_expect_row 14 "${PROMPT}GHT                      (A)  ABOUT"
h_expect_row 15 "${H_MENU[2]}"

# --- the next attempt: 7 is taken ---------------------------------------------
h_type 7
h_keys Enter
h_wait_row 11 ""
h_wait_row 13 "${H_MENU[0]}"
pounds7=(
  "${H_POUNDS_TABLE[0]}"
  "  30.1% -  82 lbs              32.7% -  89 lbs                 7 lbs -  2.6%"
  "   LEFT SIDE               TOTAL WEIGHT = 272 lbs              RIGHT SIDE"
  "  62.5% - 170 lbs      CROSS WEIGHT = 34.9% -  95 lbs        102 lbs - 37.5%"
  "${H_POUNDS_TABLE[4]}"
  "  32.4% -  88 lbs              67.3% - 183 lbs                95 lbs - 34.9%")
h_wait_row 5 "${pounds7[1]}"
h_expect_main_screen pounds7
h_expect_row 11 ""

# --- beyond the range: "Overflow", then "Redo from start", then the prompt ----
h_keys 1
h_wait_row 11 "$PROMPT"
h_type "1E39"
h_keys Enter
h_wait_text "Redo from start"
[[ "$(h_row 13)" == "Overflow"* ]] || h_fail "row 13 does not begin with 'Overflow'"
[[ "$(h_row 14)" == "Redo from start"* ]] || h_fail "row 14 does not begin with 'Redo from start'"
[[ "$(h_row 15)" == "$PROMPT"* ]] || h_fail "row 15 does not begin with the prompt again"
h_type 90
h_keys Enter
h_wait_row 11 ""
h_wait_row 5 "${H_POUNDS_TABLE[1]}"
h_expect_main_screen H_POUNDS_TABLE

h_keys Escape
h_expect_exit 0
cmp -s "$dir/balanzo.ini" "$H_ROOT/saved" || h_fail "balanzo.ini changed without a save"
h_done
