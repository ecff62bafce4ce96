#!/usr/bin/env bash
# Settings that cannot be used stop the program through its fatal error path:
# a file of too few values ("Input past end of file" at start-up, the file
# left as it was) and a directory named balanzo.ini (counts as no file: the
# notice and the units question; the save then stops with "Path/File access
# error"). Both show the closing prompt, end with status 255 after a key and
# leave the terminal as found.
#
# Usage: broken_settings_e2e.sh /abs/path/to/build/balanzo
source "$(dirname "$0")/program_harness.sh"

# closing_prompt MESSAGE: the message and the closing prompt below it; a key
# ends the program with status 255.
closing_prompt() {
  h_wait_text "$H_CLOSING"
  h_screen | grep -q "^$1" || h_fail "no line begins with '$1'"
  # The closing prompt comes after the message.
  local message prompt
  message="$(h_screen | grep -n "^$1" | head -1 | cut -d: -f1)"
  prompt="$(h_screen | grep -nx "$H_CLOSING" | head -1 | cut -d: -f1)"
  if [ -z "$message" ] || [ -z "$prompt" ] || [ "$prompt" -le "$message" ]; then
    h_fail "'$H_CLOSING' is not a row of its own below the message"
  fi
  h_wait_key_wait   # the closing prompt waits a moment before it takes its key
  h_keys x
  h_expect_exit 255
  h_screen | grep -q "^$1" || h_fail "the message is gone at the end"
  h_expect_flag cursor_flag 1 "the cursor shown again at the end"
  h_expect_flag wrap_flag 1 "automatic wrapping on again at the end"
}

# --- too few values -------------------------------------------------------------
dir="$(mktemp -d "$H_ROOT/dir.XXXXXX")"
printf '1,2,3' >"$dir/balanzo.ini"
cp "$dir/balanzo.ini" "$H_ROOT/short"
h_start too-few "$dir"
closing_prompt "Input past end of file"
h_screen | grep -qF "Initialization file" && h_fail "the missing-file notice was shown"
cmp -s "$dir/balanzo.ini" "$H_ROOT/short" || h_fail "balanzo.ini changed: $(od -c "$dir/balanzo.ini")"
h_expect_dir "$dir" balanzo.ini

# --- a directory named balanzo.ini --------------------------------------------
dir="$(mktemp -d "$H_ROOT/dir.XXXXXX")"
mkdir "$dir/balanzo.ini"
h_start directory "$dir"
h_wait_row 10 "$H_NOTICE"
h_type i   # ends the notice at once
h_wait_row 10 "$H_QUESTION i"
h_keys Enter
h_wait_row 22 "${H_MENU[9]}"
h_keys S
closing_prompt "Path/File access error"
[ -d "$dir/balanzo.ini" ] || h_fail "balanzo.ini is no longer a directory"
h_expect_dir "$dir/balanzo.ini" ""
h_expect_dir "$dir" balanzo.ini

h_done
