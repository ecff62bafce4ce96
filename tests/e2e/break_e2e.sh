#!/usr/bin/env bash
# Ctrl-C at a value prompt ends the program: "*Break*" right after the typed
# text (also when the cursor stood inside it), then the closing prompt; a key
# ends the program with status 0, nothing saved, the terminal as found.
#
# Usage: break_e2e.sh /abs/path/to/build/balanzo
source "$(dirname "$0")/program_harness.sh"

# break_at_prompt KEY PROMPT [EDIT-KEY...]: types 123 at the prompt, the edit
# keys, then Ctrl-C; checks the break and its closing prompt and ends it.
break_at_prompt() {
  local key="$1" prompt="$2"
  shift 2
  h_keys "$key"
  h_wait_row 11 "$prompt? "
  h_type 123
  h_wait_row 11 "$prompt? 123"
  if [ $# -gt 0 ]; then
    h_keys "$@"
    # Each Left moves the cursor one place back into the text.
    h_expect_flag cursor_x $(( ${#prompt} + 2 + 3 - $# )) "the cursor inside the typed text"
  fi
  h_keys C-c
  h_wait_text "$H_CLOSING"
  h_expect_row 11 "$prompt? 123*Break*"
  h_expect_row 12 "$H_CLOSING"
  # The closing prompt waits a moment before it takes its key.
  h_wait_key_wait
  h_keys x
  h_expect_exit 0
  h_expect_row 11 "$prompt? 123*Break*"
  h_expect_flag cursor_flag 1 "the cursor shown again at the end"
  h_expect_flag wrap_flag 1 "automatic wrapping on again at the end"
}

# --- first start without a file: the file is still absent after the break ---
h_start no-file
h_wait_row 10 "$H_NOTICE"
h_type i
h_keys Enter
h_wait_row 22 "${H_MENU[9]}"
break_at_prompt 1 "  RIGHT FRONT WEIGHT"
h_expect_dir "$H_DIR" ""

# --- with a saved file, the cursor moved into the text: the file unchanged ----
dir="$(mktemp -d "$H_ROOT/dir.XXXXXX")"
printf -- "$H_POUNDS_FILE" >"$dir/balanzo.ini"
cp "$dir/balanzo.ini" "$H_ROOT/saved"
h_start saved "$dir"
h_wait_row 22 "${H_MENU[9]}"
h_expect_main_screen H_POUNDS_TABLE
break_at_prompt 2 "  RIGHT REAR WEIGHT" Left Left
cmp -s "$dir/balanzo.ini" "$H_ROOT/saved" || h_fail "balanzo.ini changed"
h_expect_dir "$dir" balanzo.ini

h_done
