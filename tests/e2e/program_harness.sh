# Shared harness for the end-to-end tests of the real program: sourced by the
# tests/e2e/*_e2e.sh scripts (not by console_e2e.sh), which are run as
#   bash tests/e2e/<name>_e2e.sh /abs/path/to/build/balanzo
# (exit 0 pass, 77 skip, anything else fail).
#
# Each h_start runs the program in an 80x25 tmux pane of its own private
# server, in a directory of its own, through a small wrapper that records the
# program's pid and exit status (tmux 3.3a often leaves #{pane_dead_status}
# empty). The pane stays after the program ends, so the last screen can be
# read. The terminal settings (stty -a of the pane's tty) are taken before
# the program starts and after it ended, and compared by h_expect_exit.
#
# Waits poll the screen every 50 ms for the state they need, up to a limit
# only a hang reaches (H_TIMEOUT seconds, default 60, on a busy two-core
# machine too; scripts under valgrind raise it), and end the script with the
# screen dumped when it runs out. Where no screen shows a state (the
# closing prompt's pause over, a key taken behind the size notice),
# h_wait_key_wait watches the program itself: the bytes it has read and its
# wait for the next key. Checks that do not wait count a failure,
# dump the screen and go on; h_done reports and sets the exit status.

set -u

if ! command -v tmux >/dev/null 2>&1; then
  echo "tmux not installed: skipped"
  exit 77
fi
if [ $# -lt 1 ] || [ ! -x "$1" ]; then
  echo "usage: $0 /abs/path/to/build/balanzo (got '${1:-}')" >&2
  exit 2
fi

H_PROGRAM="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
H_ROOT="$(mktemp -d "${TMPDIR:-/tmp}/balanzo-e2e.XXXXXX")"
H_TIMEOUT="${H_TIMEOUT:-60}"
H_FAILURES=0
H_SERVERS=()
H_N=0
H_NAME=""   # the current run, for messages
H_SOCK=""   # its tmux socket name
H_DIR=""    # the directory the program runs in
H_RUN=""    # this run's bookkeeping files (pid, status, stty)
H_TTY=""    # the pane's tty
H_PID=""
H_STATUS=""
H_MARK=""   # the program's read count at h_mark

h_cleanup() {
  local s
  for s in "${H_SERVERS[@]}"; do
    tmux -L "$s" -f /dev/null kill-server >/dev/null 2>&1
    rm -f -- "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$s"   # kill-server leaves it
  done
  rm -rf "$H_ROOT"
}
trap h_cleanup EXIT

# The pane's process: waits for the harness to record the terminal settings,
# then runs the program in its directory (its pid in a file, for the signal
# tests) and records the exit status. Words given before the program (such
# as valgrind and its options) run it. The wrapper writes nothing.
cat >"$H_ROOT/wrapper.sh" <<'EOF'
#!/bin/sh
run="$1"; dir="$2"; shift 2
ulimit -c 0
# Wine's console leaves the pane's Ctrl-C a signal to the whole foreground
# group (wine hands it to the program as a control event): the wrapper lives
# on to record the status. (A handler, not SIG_IGN: it does not pass to the
# program.)
trap : INT
i=0
while [ ! -e "$run/go" ] && [ $i -lt 1200 ]; do sleep 0.05; i=$((i + 1)); done
cd "$dir" || { echo 126 >"$run/status"; exit 126; }
sh -c 'echo $$ >"$1/pid"; shift; exec "$@"' sh "$run" "$@"
echo $? >"$run/status.tmp"
mv "$run/status.tmp" "$run/status"
# Stay (silently) until the harness has read the tty's settings: the pane's
# tty goes away with its last process.
i=0
while [ ! -e "$run/done" ] && [ $i -lt 6000 ]; do sleep 0.05; i=$((i + 1)); done
EOF

# Texts of the program's screens used by several scripts.
H_BANNER=("                         Software by HALVERN" "                            BALANZO v1.0")
H_NOTICE="                   Initialization file does not exist"   # row 10, column 20
H_QUESTION="  ENTER 'm' FOR METRIC OR 'i' FOR ENGLISH??"          # row 10
H_CLOSING="Press any key to return to system"
H_MENU=(  # rows 13 to 22
  "  PRESS KEY TO SELECT"
  "  (1)  RIGHT FRONT WEIGHT                      (A)  ABOUT"
  "  (2)  RIGHT REAR WEIGHT                       (C)  CONTACTING THE AUTHOR"
  "  (3)  LEFT REAR WEIGHT                        (H)  HELP FILE"
  "  (4)  LEFT FRONT WEIGHT"
  "  (5)  TOTAL WEIGHT                            (S)  SAVE AS CONFIG"
  "  (6)                                          (U)  UNITS"
  "  (7)  FRONT WEIGHT PERCENTAGE                 (W)  CLEAR WEIGHTS"
  "  (8)  RIGHT SIDE WEIGHT PERCENTAGE            (P)  CLEAR PERCENTAGES"
  "  (9)  CROSSWEIGHT PERCENTAGE                 (ESC) QUIT")
# The saved sheet of the pounds example (corners 90, 95, 88, 82) and its table.
H_POUNDS_FILE='-1,90,95,88,82,355,48.5,51.5,52.1,47.9\r\n0,25.4,26.8,24.8,23.1,0,50.1\r\n'
H_POUNDS_TABLE=(  # rows 4 to 9
  "   LEFT FRONT                    FRONT END                     RIGHT FRONT"
  "  23.1% -  82 lbs              48.5% - 172 lbs                90 lbs - 25.4%"
  "   LEFT SIDE               TOTAL WEIGHT = 355 lbs              RIGHT SIDE"
  "  47.9% - 170 lbs      CROSS WEIGHT = 50.1% - 178 lbs        185 lbs - 52.1%"
  "   LEFT REAR                     REAR END                      RIGHT REAR"
  "  24.8% -  88 lbs              51.5% - 183 lbs                95 lbs - 26.8%")

h_now_ms() { local t="${EPOCHREALTIME/[.,]/}"; echo $((t / 1000)); }

tm() { tmux -L "$H_SOCK" -f /dev/null "$@"; }

# The program's cursor as the user sees it. tmux tells no cursor colour, so
# the program draws its cursor into the cell under it (as on any terminal
# that does not tell one) and keeps the terminal's own cursor hidden there:
# an underscore on a blank cell, in white that is not bright (the program's
# text is bright white on black), or the cell in black on light grey (a
# block, and the underline on a character). The reading functions below see
# the drawn cursor as the cursor: its underscore is no text, and it counts
# as the cursor shown.

# h_cell ROW COLUMN: sets H_CELL to "character|foreground|background|bold"
# of that cell (SGR numbers as tmux gives them; 39 and 49 the defaults),
# from the row captured with its attributes.
h_cell() {
  local LC_ALL=C.UTF-8 line i=0 column=0 ch params p fg=39 bg=49 bold=0
  local -a codes
  line="$(tm capture-pane -p -e -t main -S $(($1 - 1)) -E $(($1 - 1)) 2>/dev/null)"
  while [ $i -lt ${#line} ]; do
    ch="${line:i:1}"
    if [ "$ch" = $'\e' ] && [ "${line:i+1:1}" = "[" ]; then
      params="${line:i+2}"
      params="${params%%m*}"
      i=$((i + 3 + ${#params}))
      IFS=';' read -r -a codes <<<"${params:-0}"
      for p in "${codes[@]}"; do
        case "$p" in
          0) fg=39 bg=49 bold=0 ;;
          1) bold=1 ;;
          22) bold=0 ;;
          3[0-9] | 9[0-7]) fg="$p" ;;
          4[0-9] | 10[0-7]) bg="$p" ;;
        esac
      done
      continue
    fi
    column=$((column + 1))
    if [ $column -eq "$2" ]; then
      H_CELL="$ch|$fg|$bg|$bold"
      return 0
    fi
    i=$((i + 1))
  done
  H_CELL=" |$fg|$bg|$bold"   # past the row's last character: a blank
}

# h_drawn_cursor: whether the program's drawn cursor stands at the cursor's
# position with the terminal's own cursor hidden; sets H_CURSOR_ROW and
# H_CURSOR_COLUMN (1-based) and H_CURSOR_UNDERSCORE (1 for the underscore
# on a blank, 0 for the block).
h_drawn_cursor() {
  local place flag
  place="$(tm display-message -p -t main '#{cursor_flag},#{cursor_y},#{cursor_x}' 2>/dev/null)"
  IFS=, read -r flag H_CURSOR_ROW H_CURSOR_COLUMN <<<"$place"
  [ "${flag:-}" = 0 ] && [ -n "${H_CURSOR_ROW:-}" ] && [ -n "${H_CURSOR_COLUMN:-}" ] || return 1
  H_CURSOR_ROW=$((H_CURSOR_ROW + 1))
  H_CURSOR_COLUMN=$((H_CURSOR_COLUMN + 1))
  h_cell "$H_CURSOR_ROW" "$H_CURSOR_COLUMN"
  case "$H_CELL" in
    "_|37|40|0") H_CURSOR_UNDERSCORE=1 ;;
    *"|30|47|0") H_CURSOR_UNDERSCORE=0 ;;
    *) return 1 ;;
  esac
}

# h_raw_screen: the screen as tmux holds it, the drawn cursor and all.
h_raw_screen() { tm capture-pane -p -t main 2>/dev/null; }

# h_blank_at LINE COLUMN: LINE with the drawn cursor's underscore at COLUMN
# (1-based) read as the blank it is drawn on, trailing blanks dropped.
h_blank_at() {
  local LC_ALL=C.UTF-8 line="$1"
  if [ "${line:$2-1:1}" = _ ]; then
    line="${line:0:$2-1} ${line:$2}"
    line="${line%"${line##*[! ]}"}"
  fi
  printf '%s\n' "$line"
}

# h_screen: the 25 rows as the user reads them (the drawn cursor aside).
h_screen() {
  local drawn=0
  h_drawn_cursor && [ "$H_CURSOR_UNDERSCORE" = 1 ] && drawn=1
  h_raw_screen | {
    local r=0 line
    while IFS= read -r line; do
      r=$((r + 1))
      if [ $drawn = 1 ] && [ $r = "$H_CURSOR_ROW" ]; then h_blank_at "$line" "$H_CURSOR_COLUMN"; else printf '%s\n' "$line"; fi
    done
  }
}

h_dump() {
  echo "--- screen of run '$H_NAME' (rows 1-25, as tmux holds them):"
  h_raw_screen | awk '{ printf "%2d|%s\n", NR, $0 }'
  if h_drawn_cursor; then
    echo "--- the drawn cursor at row $H_CURSOR_ROW, column $H_CURSOR_COLUMN"
  else
    echo "--- cursor (x,y,shown): $(tm display-message -p -t main '#{cursor_x},#{cursor_y},#{cursor_flag}' 2>/dev/null)"
  fi
  echo "---"
}

h_fail() {
  echo "FAIL [$H_NAME]: $*"
  h_dump
  H_FAILURES=$((H_FAILURES + 1))
}

h_die() {
  echo "FAIL [$H_NAME]: $*"
  h_dump
  exit 1
}

h_pass() { echo "ok   [$H_NAME]: $*"; }

# h_start NAME [DIR [WORD...]]: a fresh server and pane running the program
# in DIR (default or "": a new empty directory), left in H_DIR; the WORDs
# (valgrind and its options) run the program. Ends the previous run's pane.
h_start() {
  h_release
  H_NAME="$1"
  H_PID=""
  H_STATUS=""
  H_MARK=""
  H_N=$((H_N + 1))
  H_SOCK="balanzo-e2e-$$-$H_N"
  H_SERVERS+=("$H_SOCK")
  H_RUN="$H_ROOT/run$H_N"
  mkdir -p "$H_RUN"
  if [ $# -ge 2 ] && [ -n "$2" ]; then
    H_DIR="$2"
  else
    H_DIR="$(mktemp -d "$H_ROOT/dir.XXXXXX")"
  fi
  shift $(( $# >= 2 ? 2 : 1 ))
  local cmd
  cmd="exec sh $(printf '%q' "$H_ROOT/wrapper.sh") $(printf '%q' "$H_RUN") $(printf '%q' "$H_DIR")"
  local word
  for word in "$@" "$H_PROGRAM"; do cmd="$cmd $(printf '%q' "$word")"; done
  tm new-session -d -s main -x 80 -y 25 "$cmd" \; set-option -g status off \; \
    set-option -g remain-on-exit on \; set-option -g remain-on-exit-format '' \
    || h_die "tmux could not start"
  local i=0
  while [ "$(tm display-message -p -t main '#{pane_width}x#{pane_height}')" != 80x25 ]; do
    [ $i -lt $((H_TIMEOUT * 20)) ] || h_die "the pane is not 80x25"
    sleep 0.05; i=$((i + 1))
  done
  H_TTY="$(tm display-message -p -t main '#{pane_tty}')"
  stty -a <"$H_TTY" >"$H_RUN/stty.before" 2>&1 || h_die "cannot read the settings of $H_TTY"
  touch "$H_RUN/go"
}

# h_keys KEY...: named tmux keys (Enter, Escape, C-c, Up, F1) or single keys.
h_keys() { tm send-keys -t main "$@"; }
# h_type TEXT: literal text.
h_type() { tm send-keys -t main -l -- "$1"; }

# h_row N: row N (1 to 25) of the screen as the user reads it (the drawn
# cursor's underscore a blank), trailing blanks dropped.
h_row() {
  local line
  line="$(tm capture-pane -p -t main -S $(($1 - 1)) -E $(($1 - 1)) 2>/dev/null)"
  if h_drawn_cursor && [ "$H_CURSOR_UNDERSCORE" = 1 ] && [ "$H_CURSOR_ROW" = "$1" ]; then
    h_blank_at "$line" "$H_CURSOR_COLUMN"
  else
    printf '%s\n' "$line"
  fi
}

# h_wait_text TEXT [SECONDS]: until TEXT stands anywhere on the screen.
h_wait_text() {
  local limit=$(( ${2:-$H_TIMEOUT} * 20 )) i=0
  while [ $i -lt $limit ]; do
    h_screen | grep -qF -- "$1" && return 0
    sleep 0.05; i=$((i + 1))
  done
  h_die "the screen never showed '$1' (${2:-$H_TIMEOUT} s)"
}

# h_wait_row N TEXT [SECONDS]: until row N reads exactly TEXT (trailing
# blanks aside: capture-pane drops them).
h_wait_row() {
  local limit=$(( ${3:-$H_TIMEOUT} * 20 )) i=0 want="${2%"${2##*[! ]}"}"
  while [ $i -lt $limit ]; do
    [ "$(h_row "$1")" = "$want" ] && return 0
    sleep 0.05; i=$((i + 1))
  done
  h_die "row $1 never read '$want' (${3:-$H_TIMEOUT} s); it reads '$(h_row "$1")'"
}

# h_expect_row N TEXT: row N reads exactly TEXT now.
h_expect_row() {
  local want="${2%"${2##*[! ]}"}" got
  got="$(h_row "$1")"
  [ "$got" = "$want" ] || h_fail "row $1 is '$got', expected '$want'"
}

# h_enter_value KEY PROMPT VALUE: the menu key, its prompt on row 11, the
# value typed and echoed, Enter, and row 11 blanked again.
h_enter_value() {
  h_keys "$1"
  h_wait_row 11 "$2? "
  h_type "$3"
  h_wait_row 11 "$2? $3"
  h_keys Enter
  h_wait_row 11 ""
}

# h_expect_main_screen [TABLE]: the banner, the whole menu and, when the name
# of an array of the six table rows is given, rows 4 to 9, all exactly.
h_expect_main_screen() {
  h_expect_row 1 "${H_BANNER[0]}"
  h_expect_row 2 "${H_BANNER[1]}"
  local r
  if [ $# -ge 1 ]; then
    local -n h_table_rows="$1"
    for r in 4 5 6 7 8 9; do h_expect_row $r "${h_table_rows[r - 4]}"; done
  fi
  for r in $(seq 13 22); do h_expect_row $r "${H_MENU[r - 13]}"; done
}

# h_pid: sets H_PID to the program's pid (waits for the wrapper to write it).
h_pid() {
  local limit=$(( H_TIMEOUT * 20 )) i=0
  while [ ! -s "$H_RUN/pid" ] && [ $i -lt $limit ]; do sleep 0.05; i=$((i + 1)); done
  [ -s "$H_RUN/pid" ] || h_die "the program never started"
  H_PID="$(cat "$H_RUN/pid")"
}

# h_read_count: how many bytes the program has read so far, from every
# source (its rchar); empty when the system does not tell.
h_read_count() { sed -n 's/^rchar: //p' "/proc/$H_PID/io" 2>/dev/null; }

# h_waits_for_key [any]: the program is blocked waiting for input with no
# time limit, so it has done all it can with what it has read: poll with a
# timeout of -1, or ppoll with none (its system call and arguments, from
# /proc/PID/syscall). Fails while it runs or waits with a limit (the pause
# of the closing prompt or the notice, a held Escape, the size notice's
# look at the window), unless "any" allows a limit.
h_waits_for_key() {
  local call poll ppoll
  read -r -a call <"/proc/$H_PID/syscall" 2>/dev/null || return 1
  case "$(uname -m)" in
    x86_64) poll=7 ppoll=271 ;;
    aarch64) poll=none ppoll=73 ;;
    *) return 1 ;;
  esac
  case "${call[0]:-}" in
    "$poll") [ "${1:-}" = any ] || [[ "${call[3]:-}" == 0xffffffff* ]] ;;
    "$ppoll") [ "${1:-}" = any ] || [ "${call[3]:-}" = 0x0 ] ;;
    *) return 1 ;;
  esac
}

# h_mark: the program's read count now, from which h_wait_key_wait counts.
h_mark() {
  [ -n "$H_PID" ] || h_pid
  H_MARK="$(h_read_count)"
}

# h_key_wait_reached BYTES [any]: the program has ended, or it has read at
# least BYTES bytes since h_mark and waits for its next key (h_waits_for_key).
h_key_wait_reached() {
  [ -e "$H_RUN/status" ] && return 0
  local count
  count="$(h_read_count)"
  [ -n "$count" ] && [ "$count" -ge $(( ${H_MARK:-0} + $1 )) ] && h_waits_for_key "${2:-}"
}

# h_key_waits_visible: whether this system shows the program's reads and
# waits (Linux /proc, readable by this user, on x86_64 or aarch64).
h_key_waits_visible() {
  [ -n "$H_PID" ] || h_pid
  [ -n "$(h_read_count)" ] && [ -r "/proc/$H_PID/syscall" ] && read -r _ <"/proc/$H_PID/syscall" 2>/dev/null &&
    case "$(uname -m)" in x86_64 | aarch64) true ;; *) false ;; esac
}

# h_wait_key_wait [BYTES [any]]: until the program has read BYTES bytes
# (default 0) since h_mark and waits for the next key with nothing left to
# do (or has ended): the keys sent have been taken, or a timed pause is
# over; with "any", a wait with a time limit counts too (behind the size
# notice the program looks at the window four times a second). Where the
# system does not show that, a second's sleep stands in for it.
h_wait_key_wait() {
  if ! h_key_waits_visible; then
    [ -e "$H_RUN/status" ] || sleep 1
    return 0
  fi
  local limit=$((H_TIMEOUT * 20)) i=0
  until h_key_wait_reached "${1:-0}" "${2:-}"; do
    [ $i -lt $limit ] || h_die "the program never waited for a key having read $((${H_MARK:-0} + ${1:-0})) bytes (it read $(h_read_count))"
    sleep 0.05; i=$((i + 1))
  done
}

# h_wait_exit [SECONDS]: until the program ended; sets H_STATUS to its exit
# status.
h_wait_exit() {
  local limit=$(( ${1:-$H_TIMEOUT} * 20 )) i=0
  while [ ! -e "$H_RUN/status" ] && [ $i -lt $limit ]; do sleep 0.05; i=$((i + 1)); done
  [ -e "$H_RUN/status" ] || h_die "the program did not end within ${1:-$H_TIMEOUT} s"
  H_STATUS="$(cat "$H_RUN/status")"
}

# h_stty_unchanged: the pane's terminal settings are those found before the
# program started.
h_stty_unchanged() {
  stty -a <"$H_TTY" >"$H_RUN/stty.after" 2>&1
  if diff -u "$H_RUN/stty.before" "$H_RUN/stty.after" >"$H_RUN/stty.diff"; then
    h_pass "terminal settings restored"
  else
    h_fail "terminal settings changed:"
    cat "$H_RUN/stty.diff"
  fi
}

# h_expect_exit STATUS [SECONDS]: the program ends with STATUS and leaves the
# terminal settings as it found them.
h_expect_exit() {
  h_wait_exit "${2:-}"
  if [ "$H_STATUS" = "$1" ]; then
    h_pass "exit status $H_STATUS"
  else
    h_fail "exit status $H_STATUS, expected $1"
  fi
  h_stty_unchanged
}

# h_flag NAME: a tmux format variable of the pane (cursor_flag, wrap_flag...);
# cursor_flag is 1 for the drawn cursor at the cursor's position too.
h_flag() {
  if [ "$1" = cursor_flag ] && h_drawn_cursor; then
    echo 1
  else
    tm display-message -p -t main "#{$1}"
  fi
}

# h_expect_flag NAME VALUE [WHAT]: the variable reaches VALUE soon (tmux reads
# the program's last output on its own time). Read it before the next
# h_start: the wrapper then ends and a dead pane no longer shows a cursor.
h_expect_flag() {
  local i=0
  while [ "$(h_flag "$1")" != "$2" ] && [ $i -lt $((H_TIMEOUT * 20)) ]; do sleep 0.05; i=$((i + 1)); done
  if [ "$(h_flag "$1")" = "$2" ]; then
    h_pass "${3:-$1 is $2}"
  else
    h_fail "${3:-$1 should be $2}: $1 is $(h_flag "$1"), expected $2"
  fi
}

# h_resize W H: the window becomes W x H, the pane's terminal too (tmux may
# set the terminal's size a moment after the pane's).
h_resize() {
  tm resize-window -t main -x "$1" -y "$2" || h_die "tmux could not resize to $1x$2"
  local i=0
  while [ "$(h_flag pane_width)x$(h_flag pane_height)" != "$1x$2" ] ||
    [ "$(stty size <"$H_TTY" 2>/dev/null)" != "$2 $1" ]; do
    [ $i -lt $((H_TIMEOUT * 20)) ] || h_die "the window did not become $1x$2"
    sleep 0.05; i=$((i + 1))
  done
}

# h_release: lets the current run's wrapper end (after its checks).
h_release() { [ -n "$H_RUN" ] && touch "$H_RUN/done"; return 0; }

# h_wait_file FILE: until FILE exists and is not empty, such as the settings
# after S (keys are handled in order anyway; this keeps a failure close to
# its cause). Does not fail: the checks of the content come after.
h_wait_file() {
  local i=0
  while [ ! -s "$1" ] && [ $i -lt $((H_TIMEOUT * 20)) ]; do sleep 0.05; i=$((i + 1)); done
}

# h_expect_dir DIR NAMES: DIR holds exactly the entries NAMES (blank
# separated, sorted; "" for none): no temporary or stray file is left.
h_expect_dir() {
  local got
  got="$(ls -A "$1" | tr '\n' ' ')"
  [ "${got% }" = "$2" ] || h_fail "$1 holds '${got% }', expected '$2'"
}

# h_file_is FILE PRINTF-FORMAT: FILE holds exactly the bytes printf makes.
h_file_is() {
  printf -- "$2" >"$H_ROOT/expected"
  if cmp -s "$1" "$H_ROOT/expected"; then
    h_pass "$(basename "$1") holds the expected $(wc -c <"$H_ROOT/expected") bytes"
  else
    h_fail "$1 differs from the expected bytes"
    echo "expected:"; od -c "$H_ROOT/expected"
    echo "found:"; od -c "$1" 2>&1
  fi
}

# h_done: the script's summary and exit status.
h_done() {
  h_release
  if [ "$H_FAILURES" -ne 0 ]; then
    echo "$(basename "$0"): $H_FAILURES failure(s)"
    exit 1
  fi
  echo "$(basename "$0"): all passed"
  exit 0
}
