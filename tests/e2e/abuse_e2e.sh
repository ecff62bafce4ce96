#!/usr/bin/env bash
# The terminal under abuse: seeded random key storms (printable and control
# characters, whole, unknown and half-sent escape sequences, terminal
# replies and mouse reports, broken UTF-8, Escapes alone or merged with the
# next key where they are harmless) written as raw bytes into
# the pane, at the main loop, at a value prompt and at the units question;
# resizes while a prompt is open; SIGTERM and SIGHUP while a storm is in
# flight; and one storm with Ctrl-C and Escape in it, which must end the
# program with status 0.
#
# After every storm the program either still answers (it gets back to the
# main loop, repaints a complete screen and stores and shows typed values),
# or it has ended with the terminal as it found it: settings unchanged,
# cursor shown, automatic wrapping on.
#
# The storms are made from a fixed seed (ABUSE_SEED overrides it); on a
# failure the log shows the seed and the bytes of the last storm.
#
# Usage: abuse_e2e.sh /abs/path/to/build/balanzo
source "$(dirname "$0")/program_harness.sh"

SEED="${ABUSE_SEED:-4711}"
echo "storm seed $SEED"
RANDOM=$SEED

PROMPT="  RIGHT FRONT WEIGHT? "
ZERO_FILE='-1,0,0,0,0,0,0,0,0,0\r\n0,0,0,0,0,0,0\r\n'

ZERO_TABLE=(
  "   LEFT FRONT                    FRONT END                     RIGHT FRONT"
  "   0.0% -   0 lbs               0.0% -   0 lbs                 0 lbs -  0.0%"
  "   LEFT SIDE               TOTAL WEIGHT =   0 lbs              RIGHT SIDE"
  "   0.0% -   0 lbs      CROSS WEIGHT =  0.0% -   0 lbs          0 lbs -  0.0%"
  "   LEFT REAR                     REAR END                      RIGHT REAR"
  "   0.0% -   0 lbs               0.0% -   0 lbs                 0 lbs -  0.0%")
# Right front 42 alone: it carries the whole weight.
RF42_TABLE=(
  "   LEFT FRONT                    FRONT END                     RIGHT FRONT"
  "   0.0% -   0 lbs             100.0% -  42 lbs                42 lbs -100.0%"
  "   LEFT SIDE               TOTAL WEIGHT =  42 lbs              RIGHT SIDE"
  "   0.0% -   0 lbs      CROSS WEIGHT =100.0% -  42 lbs         42 lbs -100.0%"
  "   LEFT REAR                     REAR END                      RIGHT REAR"
  "   0.0% -   0 lbs               0.0% -   0 lbs                 0 lbs -  0.0%")
# Total 200 with front 48, right 52 and cross 51 solved: right front 51,
# left rear 51, right rear 53, left front 45.
SOLVED_TABLE=(
  "   LEFT FRONT                    FRONT END                     RIGHT FRONT"
  "  22.5% -  45 lbs              48.0% -  96 lbs                51 lbs - 25.5%"
  "   LEFT SIDE               TOTAL WEIGHT = 200 lbs              RIGHT SIDE"
  "  48.0% -  96 lbs      CROSS WEIGHT = 51.0% - 102 lbs        104 lbs - 52.0%"
  "   LEFT REAR                     REAR END                      RIGHT REAR"
  "  25.5% -  51 lbs              52.0% - 104 lbs                53 lbs - 26.5%")

# --- storm making --------------------------------------------------------------
# A storm is a list of chunks of hex bytes (STORM_HEX) for tmux send-keys -H,
# each with what follows it (STORM_AFTER): 0 the next chunk at once, 1 a
# pause until the program has read the chunk and waits with no time limit,
# its Escape timeout over (so that a held Escape or a half sequence is
# resolved alone), 2 a look whether the program has ended (after a Ctrl-C or
# a lone Escape of the ending storm).
#
# Kinds of storm: main (no Ctrl-C, no lone Escape: the main loop must not
# end), prompt (as main, and no Enter, nor the keypad's: the prompt stays
# open; lone Escapes there only clear the line), signal (as prompt, and none
# of the bytes that the terminal's own line discipline turns into signals or
# flow control, since the storm goes on after the program has ended), ending
# (everything).

# AFTER_ESCAPE: the printable keys without '[', 'O', 'P' and ']', which
# after an Escape would begin a sequence or string instead of being Escape
# and that key.
PRINTABLE=()
AFTER_ESCAPE=()
for ((c = 32; c < 127; c++)); do
  printf -v h '%02x' $c
  PRINTABLE+=("$h")
  case "$h" in 5b | 4f | 50 | 5d) ;; *) AFTER_ESCAPE+=("$h") ;; esac
done
MENU_KEYS=(31 32 33 34 35 37 38 39 30 36 75 55 61 41 68 48 63 43 73 53 77 57 70 50)
KNOWN_SEQUENCES=(
  "1b 5b 41" "1b 5b 42" "1b 5b 43" "1b 5b 44" "1b 4f 41" "1b 4f 42" "1b 4f 43" "1b 4f 44"
  "1b 5b 48" "1b 5b 46" "1b 4f 48" "1b 4f 46" "1b 5b 31 7e" "1b 5b 34 7e"
  "1b 5b 31 3b 35 44" "1b 5b 31 3b 35 43" "1b 5b 31 3b 35 46" "1b 5b 31 3b 35 48"
  "1b 5b 32 7e" "1b 5b 33 7e" "1b 5b 35 7e" "1b 5b 36 7e" "1b 5b 36 3b 35 7e"
  "1b 4f 50" "1b 4f 51" "1b 4f 52" "1b 4f 53" "1b 5b 31 35 7e" "1b 5b 32 34 7e"
  "1b 5b 5b 41" "1b 5b 5b 45" "1b 5b 31 3b 32 41" "1b 5b 33 3b 33 7e")
# What a terminal sends that is no key, whole: answers (DECRQSS, OSC 12,
# device attributes, a cursor position), mouse reports (X10, SGR, urxvt) and
# focus reports.
REPLIES=(
  "1b 50 31 24 72 32 20 71 1b 5c" "1b 50 30 24 72 1b 5c" "1b 5d 31 32 3b 72 67 62 3a 30 2f 30 2f 30 07"
  "1b 5d 31 31 3b 3f 1b 5c" "1b 5b 3f 36 32 3b 32 32 63" "1b 5b 3e 34 31 3b 33 35 34 3b 30 63"
  "1b 5b 31 32 3b 34 30 52" "1b 5b 4d 60 21 21" "1b 5b 4d 20 ff 1b" "1b 5b 3c 36 34 3b 31 30 3b 35 4d"
  "1b 5b 3c 30 3b 31 30 3b 35 6d" "1b 5b 39 36 3b 31 30 3b 35 4d" "1b 5b 49" "1b 5b 4f")
BROKEN_UTF8=(
  "c3" "df" "e2 82" "e0" "f0 9f 98" "f4 8f" "c0 80" "c1 bf" "f5" "f8" "fe" "ff"
  "e0 80 80" "ed a0 80" "f4 90 80 80" "c3 a9" "c3 bc" "e2 82 ac" "e2 94 80"
  "f0 9f 98 80" "c2 a0")

# storm_controls KIND: sets CONTROLS to the control bytes of that kind.
storm_controls() {
  local c h skip
  CONTROLS=()
  case "$1" in
    main) skip=" 03 1b " ;;
    prompt) skip=" 03 0d 1b " ;;
    signal) skip=" 03 0d 11 13 1a 1b 1c " ;;
    ending) skip=" 03 1b " ;;
  esac
  for ((c = 0; c < 32; c++)); do
    printf -v h '%02x' $c
    [[ "$skip" == *" $h "* ]] || CONTROLS+=("$h")
  done
  CONTROLS+=(7f)
}

# storm_token KIND: one key's bytes in T_HEX; T_REST holds the second half
# of a sequence cut in two, T_AFTER what follows the chunk it ends (see
# above; -1: the chunk goes on).
storm_token() {
  local r=$((RANDOM % 1000)) i n seq
  T_REST=""
  T_AFTER=-1
  if [ $r -lt 350 ]; then
    T_HEX=${PRINTABLE[RANDOM % ${#PRINTABLE[@]}]}
  elif [ $r -lt 380 ]; then
    # A run of typing, long enough to fill a line up to its limit.
    T_HEX=${PRINTABLE[RANDOM % ${#PRINTABLE[@]}]}
    n=$((20 + RANDOM % 100))
    for ((i = 0; i < n; i++)); do T_HEX+=" ${PRINTABLE[RANDOM % ${#PRINTABLE[@]}]}"; done
  elif [ $r -lt 460 ]; then
    T_HEX=${MENU_KEYS[RANDOM % ${#MENU_KEYS[@]}]}
  elif [ $r -lt 620 ]; then
    T_HEX=${CONTROLS[RANDOM % ${#CONTROLS[@]}]}
  elif [ $r -lt 690 ]; then
    T_HEX=${KNOWN_SEQUENCES[RANDOM % ${#KNOWN_SEQUENCES[@]}]}
  elif [ $r -lt 710 ]; then
    T_HEX=${REPLIES[RANDOM % ${#REPLIES[@]}]}
  elif [ $r -lt 780 ]; then
    # Unknown or malformed control sequences: CSI or SS3, parameters,
    # intermediates, a final byte; sometimes far too long, sometimes broken
    # off by a control byte.
    if [ $((RANDOM % 2)) -eq 0 ]; then T_HEX="1b 5b"; else T_HEX="1b 4f"; fi
    n=$((RANDOM % 7))
    [ $((RANDOM % 10)) -eq 0 ] && n=$((30 + RANDOM % 40))
    for ((i = 0; i < n; i++)); do printf -v seq '%02x' $((0x30 + RANDOM % 16)); T_HEX+=" $seq"; done
    [ $((RANDOM % 4)) -eq 0 ] && { printf -v seq '%02x' $((0x20 + RANDOM % 16)); T_HEX+=" $seq"; }
    if [ $((RANDOM % 6)) -eq 0 ]; then
      T_HEX+=" ${CONTROLS[RANDOM % ${#CONTROLS[@]}]}"
    else
      printf -v seq '%02x' $((0x40 + RANDOM % 63))
      T_HEX+=" $seq"
    fi
    # ESC O M is the keypad's Enter, which would close the prompt.
    [ "$T_HEX" = "1b 4f 4d" ] && [ "$STORM_KIND" != main ] && [ "$STORM_KIND" != ending ] && T_HEX="1b 4f 4e"
  elif [ $r -lt 810 ]; then
    # A sequence cut in two after its introducer or later: never after the
    # Escape alone, which would be a lone Escape.
    read -r -a seq <<<"${KNOWN_SEQUENCES[RANDOM % ${#KNOWN_SEQUENCES[@]}]}"
    n=$((2 + RANDOM % (${#seq[@]} - 2)))
    T_HEX="${seq[*]:0:n}"
    T_REST="${seq[*]:n}"
    if [ $((RANDOM % 4)) -eq 0 ]; then T_AFTER=1; else T_AFTER=0; fi
  elif [ $r -lt 930 ]; then
    if [ $((RANDOM % 3)) -eq 0 ]; then
      printf -v T_HEX '%02x' $((0x80 + RANDOM % 64))  # a lone continuation byte
    else
      T_HEX=${BROKEN_UTF8[RANDOM % ${#BROKEN_UTF8[@]}]}
    fi
  elif [ $r -lt 975 ]; then
    # Escape and the key typed right after it, in one read: where an Escape
    # is harmless (it clears a prompt's line).
    case "$STORM_KIND" in
      prompt | signal) T_HEX="1b ${AFTER_ESCAPE[RANDOM % ${#AFTER_ESCAPE[@]}]}" ;;
      ending)
        if [ "$STORM_INDEX" -lt "$STORM_CALM" ]; then
          T_HEX=${PRINTABLE[RANDOM % ${#PRINTABLE[@]}]}
        else
          T_HEX="1b ${AFTER_ESCAPE[RANDOM % ${#AFTER_ESCAPE[@]}]}"
          T_AFTER=2
        fi ;;
      *) T_HEX=${PRINTABLE[RANDOM % ${#PRINTABLE[@]}]} ;;
    esac
  else
    case "$STORM_KIND" in
      prompt | signal)
        if [ $((RANDOM % 4)) -eq 0 ]; then T_HEX=1b; T_AFTER=1; else T_HEX=15; fi ;;
      ending)
        if [ "$STORM_INDEX" -lt "$STORM_CALM" ]; then
          T_HEX=${PRINTABLE[RANDOM % ${#PRINTABLE[@]}]}
        else
          if [ $((RANDOM % 2)) -eq 0 ]; then T_HEX=03; else T_HEX=1b; fi
          T_AFTER=2
        fi ;;
      *) T_HEX=${PRINTABLE[RANDOM % ${#PRINTABLE[@]}]} ;;
    esac
  fi
}

# storm_make KIND KEYS [CALM]: a storm of that many keys in STORM_HEX /
# STORM_AFTER; the ending storm has its Ctrl-C and lone Escapes only after
# the first CALM keys.
storm_make() {
  STORM_KIND="$1"
  STORM_CALM="${3:-0}"
  storm_controls "$1"
  STORM_HEX=()
  STORM_AFTER=()
  local i chunk="" count=0 pending="" after
  for ((i = 0; i < $2; i++)); do
    STORM_INDEX=$i
    if [ -n "$pending" ]; then
      T_HEX=$pending
      T_AFTER=-1
      pending=""
    else
      storm_token
      pending=$T_REST
    fi
    chunk+=" $T_HEX"
    count=$((count + 1))
    after=$T_AFTER
    [ "$after" -lt 0 ] && [ $count -ge 40 ] && after=0
    if [ "$after" -ge 0 ]; then
      STORM_HEX+=("${chunk# }")
      STORM_AFTER+=("$after")
      chunk=""
      count=0
    fi
  done
  [ -n "$pending" ] && chunk+=" $pending"
  if [ -n "$chunk" ]; then
    STORM_HEX+=("${chunk# }")
    STORM_AFTER+=(0)
  fi
  STORM_BYTES=0
  for chunk in "${STORM_HEX[@]}"; do
    read -r -a seq <<<"$chunk"
    STORM_BYTES=$((STORM_BYTES + ${#seq[@]}))
  done
}

# --- helpers -------------------------------------------------------------------
h_ended() { [ -e "$H_RUN/status" ]; }

# screen_state: the screen and the cursor, to see when the program is idle.
screen_state() { h_screen; tm display-message -p -t main '#{cursor_x},#{cursor_y},#{cursor_flag}'; }

# READ_DUE: the bytes sent to the program since the last h_mark.
READ_DUE=0
# wait_idle: until the program has read every byte sent (READ_DUE) and waits
# for the next key with no time limit (it has worked off the keys sent), or
# it ended; fails when that takes longer than H_TIMEOUT. Where the system
# does not show the program's reads and waits: until the screen and cursor
# stay the same for 0.3 s.
wait_idle() {
  local limit=$((H_TIMEOUT * 20)) i=0 same=0 last="" now
  if h_key_waits_visible; then
    while [ $i -lt "$limit" ]; do
      h_key_wait_reached "$READ_DUE" && return 0
      sleep 0.05
      i=$((i + 1))
    done
    return 1
  fi
  while [ $i -lt "$limit" ]; do
    h_ended && return 0
    now="$(screen_state)"
    if [ "$now" = "$last" ]; then
      same=$((same + 1))
      [ $same -ge 6 ] && return 0
    else
      same=0
      last="$now"
    fi
    sleep 0.05
    i=$((i + 1))
  done
  return 1
}

# send_hex HEX...: bytes to the program, counted in READ_DUE.
send_hex() {
  tm send-keys -t main -H "$@" || return 1
  READ_DUE=$((READ_DUE + $#))
}

# send_storm: sends STORM_HEX chunk by chunk; for the ending storm it stops
# as soon as the program has ended or shows its closing prompt (the bytes
# after it would reach the restored terminal, whose line discipline turns
# Ctrl-C into a signal for the pane's shell).
send_storm() {
  local k
  SENT=0
  h_mark
  READ_DUE=0
  for k in "${!STORM_HEX[@]}"; do
    # shellcheck disable=SC2086
    send_hex ${STORM_HEX[k]} || h_die "tmux refused chunk $k: ${STORM_HEX[k]}"
    SENT=$((SENT + 1))
    case "${STORM_AFTER[k]}" in
      1) wait_idle || h_die "the program never worked off chunk $k" ;;
      2)
        wait_idle || h_die "the program never worked off chunk $k"
        h_ended && return 0
        h_screen | grep -qF -- "$H_CLOSING" && return 0
        ;;
    esac
  done
}

# expect_screen ROW-TEXT...: all 25 rows read exactly these texts (missing
# ones blank).
expect_screen() {
  local r want
  for r in $(seq 1 25); do
    want="${*:r:1}"
    [ $r -le $# ] || want=""
    h_expect_row "$r" "$want"
  done
}

# main_screen_rows TABLE: the 25 rows of the main screen with that table.
main_screen_rows() {
  local -n rows_of="$1"
  MAIN_ROWS=("${H_BANNER[0]}" "${H_BANNER[1]}" "" "${rows_of[@]}" "" "" "" "${H_MENU[@]}" "" "" "")
}

# expect_open_prompt ROW PROMPT: the line editor waits (cursor shown) on a
# line that begins with the prompt.
expect_open_prompt() {
  [ "$(h_flag cursor_flag)" = 1 ] || h_fail "no line is being typed (cursor hidden)"
  [[ "$(h_row "$1")" == "$2"* ]] || h_fail "row $1 does not begin with '$2'"
}

# key_labels_off: at a prompt, turns the key-label line of row 25 off if a
# storm left it on (Ctrl-T toggles it).
key_labels_off() {
  [ -z "$(h_row 25)" ] && return 0
  h_keys C-t
  h_wait_row 25 ""
}

# ended_cleanly STATUS WHAT: the program has ended with STATUS and left the
# terminal as it found it.
ended_cleanly() {
  h_expect_exit "$1"
  h_expect_flag cursor_flag 1 "the cursor shown again after $2"
  h_expect_flag wrap_flag 1 "automatic wrapping on again after $2"
}

# back_to_main_loop: after a storm that may have left any screen open, gets
# back to a fresh units question from the main loop (Ctrl-U empties a line,
# Enter takes it or leaves a page, U asks the units), answers pounds, and
# checks the complete main screen. Then shows that values are still taken:
# a solve, a clear and a corner weight.
back_to_main_loop() {
  local attempt i found=0
  for attempt in 1 2 3 4 5 6 7 8; do
    h_mark
    READ_DUE=0
    send_hex 15 0d || h_die "tmux refused Ctrl-U and Enter"
    wait_idle || h_die "the program never took Ctrl-U and Enter"
    h_ended && return 1
    send_hex 75 || h_die "tmux refused u"
    wait_idle || h_die "the program never took u"
    h_ended && return 1
    for ((i = 0; i < 20; i++)); do
      # tmux shows what the program wrote a moment after it was written.
      if [ "$(h_row 10)" = "$H_QUESTION" ] && [ "$(h_row 1)" = "${H_BANNER[0]}" ] &&
        [ "$(h_flag cursor_flag)" = 1 ]; then
        found=1
        break 2
      fi
      sleep 0.05
    done
  done
  [ $found = 1 ] || h_die "never got back to the units question from the main loop"
  h_pass "back at the main loop after $attempt attempt(s)"
  key_labels_off
  h_type i
  h_keys Enter
  h_wait_row 22 "${H_MENU[9]}"
  h_keys w p
  h_wait_row 5 "${ZERO_TABLE[1]}"
  h_wait_row 7 "${ZERO_TABLE[3]}"
  main_screen_rows ZERO_TABLE
  expect_screen "${MAIN_ROWS[@]}"
  still_solves
  return 0
}

# still_solves: from a main screen whose table is all zero, a solve and then
# a single corner weight give their exact tables.
still_solves() {
  h_enter_value 5 "  TOTAL WEIGHT" 200
  h_enter_value 7 "       FRONT WEIGHT PERCENTAGE" 48
  h_enter_value 8 "       RIGHT WEIGHT PERCENTAGE" 52
  h_enter_value 9 "       CROSS WEIGHT PERCENTAGE" 51
  h_wait_row 9 "${SOLVED_TABLE[5]}"
  main_screen_rows SOLVED_TABLE
  expect_screen "${MAIN_ROWS[@]}"
  h_keys w
  h_wait_row 5 "   0.0% -   0 lbs              48.0% -   0 lbs                 0 lbs -  0.0%"
  h_enter_value 1 "  RIGHT FRONT WEIGHT" 42
  h_wait_row 5 "${RF42_TABLE[1]}"
  main_screen_rows RF42_TABLE
  expect_screen "${MAIN_ROWS[@]}"
  h_pass "still answers: solve, clear and 42 at the right front shown"
}

start_zero() {
  local dir
  dir="$(mktemp -d "$H_ROOT/dir.XXXXXX")"
  printf -- "$ZERO_FILE" >"$dir/balanzo.ini"
  h_start "$1" "$dir"
  h_wait_row 22 "${H_MENU[9]}"
}

# On a failing end, the bytes of the storm last made, for the record (the
# seed makes them again).
abuse_exit() {
  local status=$?
  if { [ $status -ne 0 ] || [ "$H_FAILURES" -ne 0 ]; } && [ ${#STORM_HEX[@]} -gt 0 ]; then
    echo "--- the last storm ($STORM_KIND, seed $SEED), one chunk per line, hex:"
    printf '%s\n' "${STORM_HEX[@]}"
    echo "---"
  fi
  h_cleanup
}
trap abuse_exit EXIT
STORM_HEX=()

report_storm() { echo "     [$H_NAME]: $STORM_BYTES bytes in ${#STORM_HEX[@]} chunks (${SENT:-0} sent)"; }

# --- 1. storm at the main loop ---------------------------------------------------
start_zero main-loop-storm
main_screen_rows ZERO_TABLE
expect_screen "${MAIN_ROWS[@]}"
storm_make main 3000
send_storm
report_storm
wait_idle || h_fail "the program was still at work on the storm $H_TIMEOUT s after it"
if h_ended; then
  # Nothing in this storm should end the program; an end is acceptable
  # only when clean.
  echo "     [$H_NAME]: the program ended during the storm"
  ended_cleanly 0 "the storm"
elif ! back_to_main_loop; then
  # Ended while being brought back: only a clean end would be acceptable.
  echo "     [$H_NAME]: the program ended after the storm"
  ended_cleanly 0 "the storm"
fi

# --- 2. storm at a value prompt --------------------------------------------------
start_zero value-prompt-storm
h_keys 1
h_wait_row 11 "$PROMPT"
storm_make prompt 2500
send_storm
report_storm
wait_idle || h_fail "the program was still at work on the storm $H_TIMEOUT s after it"
h_ended && h_die "the program ended during a storm without Enter, Ctrl-C or a way out (status $(cat "$H_RUN/status"))"
expect_open_prompt 11 "$PROMPT"
key_labels_off
h_keys C-u
h_wait_row 11 "$PROMPT"
h_expect_row 12 ""
h_expect_flag cursor_x ${#PROMPT} "the cursor right after the prompt on the emptied line"
h_type 42
h_wait_row 11 "${PROMPT}42"
h_keys Enter
h_wait_row 5 "${RF42_TABLE[1]}"
main_screen_rows RF42_TABLE
expect_screen "${MAIN_ROWS[@]}"
h_pass "the prompt took 42 after the storm"

# --- 3. storm at the units question ---------------------------------------------
start_zero units-storm
h_keys u
h_wait_row 10 "$H_QUESTION"
storm_make prompt 2500
send_storm
report_storm
wait_idle || h_fail "the program was still at work on the storm $H_TIMEOUT s after it"
h_ended && h_die "the program ended during a storm without Enter, Ctrl-C or a way out (status $(cat "$H_RUN/status"))"
expect_open_prompt 10 "$H_QUESTION"
key_labels_off
h_keys C-u
h_wait_row 10 "$H_QUESTION"
h_type i
h_keys Enter
h_wait_row 22 "${H_MENU[9]}"
main_screen_rows ZERO_TABLE
expect_screen "${MAIN_ROWS[@]}"
still_solves

# --- 4. resizes while a prompt is open -----------------------------------------
start_zero resize
h_keys 1
h_wait_row 11 "$PROMPT"
h_type 4
h_wait_row 11 "${PROMPT}4"
main_screen_rows ZERO_TABLE
MAIN_ROWS[10]="${PROMPT}4"
# resize_to W H: the pane becomes W x H and the program repaints the rows
# that fit (expect_repainted).
resize_to() {
  h_resize "$1" "$2"
  expect_repainted "$1" "$2"
}
# expect_repainted W H: soon the W x H pane shows the first rows of
# MAIN_ROWS, as many as fit, and nothing below them.
expect_repainted() {
  local i
  # In a pane narrower than 80 columns, the last column shows whatever
  # was written last on its row: only the columns before it are compared.
  local width=$(($1 < 80 ? $1 - 1 : 80)) rows=$(($2 < 25 ? $2 : 25)) r want got got_row
  for ((i = 0; i < H_TIMEOUT * 20; i++)); do
    got=0
    for ((r = 1; r <= rows; r++)); do
      want="${MAIN_ROWS[r - 1]:0:width}"
      want="${want%"${want##*[! ]}"}"
      got_row="$(h_row $r)"
      got_row="${got_row:0:width}"
      got_row="${got_row%"${got_row##*[! ]}"}"
      [ "$got_row" = "$want" ] || { got=$r; break; }
    done
    [ $got = 0 ] && break
    sleep 0.05
  done
  if [ $got = 0 ]; then
    h_pass "rows 1 to $rows repainted at $1x$2"
  else
    h_fail "at $1x$2 row $got reads '$(h_row $got)', expected '${MAIN_ROWS[got - 1]:0:width}'"
  fi
  for ((r = rows + 1; r <= $2; r++)); do
    [ -z "$(h_row $r)" ] || { h_fail "row $r of the $1x$2 pane is not blank"; break; }
  done
}
resize_to 120 40
resize_to 80 24
# Smaller than 80x24: only the notice of the size needed, and a key typed
# meanwhile still goes into the answer.
h_resize 60 20
h_wait_text "BALANZO needs a terminal of at least"
h_type 2
MAIN_ROWS[10]="${PROMPT}42"
resize_to 120 40
h_wait_row 11 "${MAIN_ROWS[10]}"
resize_to 80 25
expect_screen "${MAIN_ROWS[@]}"
# Control: while the program is stopped, a shrink and a regrowth leave the
# pane showing something else than the screen (tmux cuts and shifts rows and
# columns), so the checks above would see a missing repaint; once the
# program goes on, it repaints.
h_pid
kill -s STOP "$H_PID"
h_resize 60 20
h_resize 80 25
differs=0
for r in $(seq 1 25); do
  want="${MAIN_ROWS[r - 1]}"
  [ "$(h_row "$r")" = "${want%"${want##*[! ]}"}" ] || differs=1
done
if [ $differs = 1 ]; then
  h_pass "a pane regrown behind a stopped program does not show the screen"
else
  h_fail "the regrown pane shows the cut rows and columns without a repaint: the checks cannot see one missing"
fi
kill -s CONT "$H_PID"
expect_repainted 80 25
expect_screen "${MAIN_ROWS[@]}"
h_expect_flag cursor_x 24 "the cursor after the typed 42"
h_expect_flag cursor_flag 1 "the cursor shown at the prompt after the resizes"
h_keys Enter
h_wait_row 5 "${RF42_TABLE[1]}"
main_screen_rows RF42_TABLE
expect_screen "${MAIN_ROWS[@]}"
h_pass "the prompt took 42 across the resizes"

# --- 5. SIGTERM and SIGHUP at a prompt with a storm in flight -------------------
# storm_in_background: sends the signal storm over and over until the stop
# file appears; STORM_PID is the sender.
storm_in_background() {
  rm -f "$H_RUN/stop"
  (
    while [ ! -e "$H_RUN/stop" ]; do
      for chunk in "${STORM_HEX[@]}"; do
        [ -e "$H_RUN/stop" ] && exit 0
        # shellcheck disable=SC2086
        tm send-keys -t main -H $chunk 2>/dev/null || exit 0
      done
    done
  ) &
  STORM_PID=$!
}

# killed_in_storm SIGNAL STATUS KEY PROMPT-ROW PROMPT
killed_in_storm() {
  start_zero "$1-in-storm"
  h_keys "$3"
  h_wait_row "$4" "$5"
  storm_make signal 1500
  storm_in_background
  local i=0 reached=0
  while [ $i -lt $((H_TIMEOUT * 20)) ]; do
    [ "$(h_row "$4")" != "$5" ] && { reached=1; break; }
    sleep 0.05; i=$((i + 1))
  done
  [ $reached = 1 ] || h_fail "the storm never reached the prompt"
  h_pid
  kill -s "$1" "$H_PID" || h_die "could not send $1 to $H_PID"
  h_wait_exit
  touch "$H_RUN/stop"
  wait "$STORM_PID"
  ended_cleanly "$2" "$1"
}
killed_in_storm TERM 143 1 11 "$PROMPT"
killed_in_storm HUP 129 u 10 "$H_QUESTION"

# --- 6. a storm with Ctrl-C and lone Escapes: it ends the program ---------------
start_zero ending-storm
storm_make ending 4000 2500
send_storm
report_storm
if h_ended; then
  echo "     [$H_NAME]: ended by a lone Escape at the main loop"
else
  if h_screen | grep -qF -- "$H_CLOSING"; then
    h_pass "Ctrl-C at a prompt: the closing prompt"
    h_screen | grep -qF -- "*Break*" || h_fail "no '*Break*' before the closing prompt"
    # The closing prompt takes its key after a short pause.
    wait_idle || h_fail "the closing prompt never waited for its key"
    h_keys x
  else
    # No Ctrl-C met a prompt and no Escape the main loop: end it by hand.
    echo "     [$H_NAME]: still running after the whole storm; ending it with Escape"
    send_hex 15 0d 15 0d
    wait_idle
    h_keys Escape
  fi
fi
ended_cleanly 0 "the ending storm"

h_done
