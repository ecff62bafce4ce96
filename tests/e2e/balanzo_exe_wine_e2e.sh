#!/usr/bin/env bash
# balanzo.exe under wine, in the same 80x25 tmux panes as the POSIX program:
# wine's console draws the cell records and turns the pane's keys into key
# records, so this goes through the Windows console backend and the Windows
# file operations end to end.
#
# First start (the notice, the units question, four corners, a save of the
# same bytes as on POSIX, Escape), a restart showing the saved table, a
# refused answer asked again, line editing with Home, End, Escape and
# Backspace, Ctrl-C at a prompt, a broken settings file (its message, the
# closing prompt, status 255), and a window too narrow (status 1).
#
# Wine's console reads the pane's bytes itself: after Escape it waits a
# moment for more, so a key sent at once after Escape would join it (each
# Escape here is followed by a wait for what it did, which comes after that
# moment); Home and End are sent as ESC [ H and ESC [ F, the forms it knows.
#
# Usage: balanzo_exe_wine_e2e.sh /abs/path/to/build-windows/balanzo.exe
# BALANZO_WINE64 names wine64 (default /usr/lib/wine/wine64);
# BALANZO_WINEPREFIX a prefix to use (default: a fresh one for this run).
source "$(dirname "$0")/program_harness.sh"

WINE64="${BALANZO_WINE64:-/usr/lib/wine/wine64}"
if [ ! -x "$WINE64" ]; then
  echo "wine64 not found at $WINE64: skipped"
  exit 77
fi
WINE_PREFIX="${BALANZO_WINEPREFIX:-$H_ROOT/wine-prefix}"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine_cleanup() {
  if [ -z "${BALANZO_WINEPREFIX:-}" ]; then
    WINEPREFIX="$WINE_PREFIX" "$(dirname "$WINE64")/wineserver" -k >/dev/null 2>&1
  fi
  h_cleanup
}
trap wine_cleanup EXIT
if [ ! -e "$WINE_PREFIX/system.reg" ]; then
  WINEPREFIX="$WINE_PREFIX" "$WINE64" wineboot -i >/dev/null 2>&1 || h_die "wine could not make its prefix"
fi
WINE_RUN=(env "WINEPREFIX=$WINE_PREFIX" "$WINE64")

# wine_start NAME [DIR]: the program under wine in a fresh pane.
wine_start() { h_start "$1" "${2:-}" "${WINE_RUN[@]}"; }

# escape: the Escape key.
escape() { h_keys Escape; }

# closing_key STATUS: a key at the closing prompt ends the program with
# STATUS. The prompt takes its key only after its pause, which nothing on
# the screen shows under wine: the key is sent again each second until the
# program has ended (one that took it the first time ends at once).
closing_key() {
  local i
  for ((i = 0; i < H_TIMEOUT; i++)); do
    h_type x
    for _ in $(seq 20); do [ -e "$H_RUN/status" ] && break 2; sleep 0.05; done
  done
  h_expect_exit "$1"
}

# --- first start: notice, units question, corners, save, Escape ------------
wine_start first
h_wait_row 10 "$H_NOTICE"
h_expect_row 1 "${H_BANNER[0]}"
h_expect_row 2 "${H_BANNER[1]}"
h_wait_row 10 "$H_QUESTION "
h_type i
h_wait_row 10 "$H_QUESTION i"
h_keys Enter
h_wait_row 22 "${H_MENU[9]}"
h_enter_value 1 "  RIGHT FRONT WEIGHT" 90
h_enter_value 2 "  RIGHT REAR WEIGHT" 95
h_enter_value 3 "  LEFT REAR WEIGHT" 88
h_enter_value 4 "  LEFT FRONT WEIGHT" 82
h_wait_row 9 "${H_POUNDS_TABLE[5]}"
h_expect_main_screen H_POUNDS_TABLE
h_keys s
h_wait_file "$H_DIR/balanzo.ini"
escape
h_expect_exit 0
h_file_is "$H_DIR/balanzo.ini" "$H_POUNDS_FILE"
h_expect_dir "$H_DIR" balanzo.ini
h_expect_main_screen H_POUNDS_TABLE

# --- restart: the saved table at once, no notice; a refused answer; editing
dir="$H_DIR"
wine_start restart "$dir"
h_wait_row 9 "${H_POUNDS_TABLE[5]}"
h_wait_row 22 "${H_MENU[9]}"
h_screen | grep -qF "Initialization file" && h_fail "the notice was shown although the file exists"
h_expect_main_screen H_POUNDS_TABLE
# A refused answer: the prompt and the answer stay on row 11, "Redo from
# start" on row 13 and the prompt again on row 14, each over only its own
# characters of the menu.
prompt="  RIGHT REAR WEIGHT? "
h_keys 2
h_wait_row 11 "$prompt"
h_type "12,3"
h_wait_row 11 "${prompt}12,3"
h_keys Enter
h_wait_row 13 "Redo from start${H_MENU[0]:15}"
# again TEXT [BLANKS]: row 14 with TEXT typed after the prompt (and BLANKS
# cells blanked after it), the rest of the menu's row beyond.
again() {
  local shown="$1${2:-}"
  h_wait_row 14 "${prompt}${shown}${H_MENU[1]:${#prompt}+${#shown}}"
}
again ""
# Editing: Home then overwrite, End then more, Escape clears the line,
# Backspace.
h_type "85"
h_type $'\e[H'
h_type 9
h_type $'\e[F'
h_type 0
again 950
escape
again "" "   "
h_type "960"
h_keys BSpace
again 96 " "
h_keys BSpace
h_type 5
again 95 " "
h_keys Enter
h_wait_row 11 ""
h_wait_row 22 "${H_MENU[9]}"
h_expect_main_screen H_POUNDS_TABLE
escape
h_expect_exit 0
h_file_is "$dir/balanzo.ini" "$H_POUNDS_FILE"

# --- Ctrl-C at a prompt: *Break*, the closing prompt, status 0, no save ----
wine_start break "$dir"
h_wait_row 22 "${H_MENU[9]}"
h_keys 1
h_wait_row 11 "  RIGHT FRONT WEIGHT? "
h_type 12
h_wait_row 11 "  RIGHT FRONT WEIGHT? 12"
h_keys C-c
h_wait_row 11 "  RIGHT FRONT WEIGHT? 12*Break*"
h_wait_text "$H_CLOSING"
closing_key 0
h_file_is "$dir/balanzo.ini" "$H_POUNDS_FILE"

# --- a broken settings file: its message, the closing prompt, status 255 ---
dir="$(mktemp -d "$H_ROOT/dir.XXXXXX")"
printf '1,2,3' >"$dir/balanzo.ini"
wine_start broken "$dir"
h_wait_text "$H_CLOSING"
h_screen | grep -q "^Input past end of file" || h_fail "no line begins with 'Input past end of file'"
h_screen | grep -qF "Initialization file" && h_fail "the missing-file notice was shown"
closing_key 255
h_screen | grep -q "^Input past end of file" || h_fail "the message is gone at the end"
[ "$(cat "$dir/balanzo.ini")" = "1,2,3" ] || h_fail "balanzo.ini changed"

# --- a console window narrower than 80 columns: refused before anything ---
# is drawn, with the message on stderr and status 1.
sock="balanzo-e2e-$$-narrow"
H_SERVERS+=("$sock")
narrow="$H_ROOT/narrow"
mkdir -p "$narrow"
tmux -L "$sock" -f /dev/null new-session -d -s main -x 79 -y 25 \
  "cd $(printf '%q' "$narrow") && env WINEPREFIX=$(printf '%q' "$WINE_PREFIX") $(printf '%q' "$WINE64") \
   $(printf '%q' "$H_PROGRAM") 2>stderr; echo \$? >status; sleep 30"
for _ in $(seq $((H_TIMEOUT * 20))); do [ -s "$narrow/status" ] && break; sleep 0.05; done
H_NAME=narrow
[ "$(cat "$narrow/status" 2>/dev/null)" = 1 ] || h_fail "status '$(cat "$narrow/status" 2>/dev/null)', expected 1"
grep -qF "BALANZO needs a terminal of at least 80 columns and 24 rows; this one has 79 columns and 25 rows" \
  "$narrow/stderr" || h_fail "stderr: '$(cat "$narrow/stderr" 2>/dev/null)'"
[ -e "$narrow/balanzo.ini" ] && h_fail "a settings file was written"
tmux -L "$sock" -f /dev/null kill-server >/dev/null 2>&1

h_done
