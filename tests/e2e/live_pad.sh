# The pad of the live end-to-end tests, sourced after program_harness.sh:
# live_pad_pty.py on a pty of its own, sending the line the test last gave
# at a pad's pace (skipped without python3).
#   pad_start LINE   starts the pad, sending LINE
#   pad_line LINE    the line it sends from now on (a turn of the bolt)
#   pad_count        how many lines it has sent
#   pad_wait         waits (up to H_TIMEOUT) until its pty is open, and
#                    sets PAD_PATH to the device's path
#   pad_stop         stops it and waits for it to end (for the test's trap)
command -v python3 >/dev/null 2>&1 || { echo "python3 not installed: skipped"; exit 77; }

PAD_DIR="$(mktemp -d "$H_ROOT/pad.XXXXXX")"
PAD_PID=""
PAD_PATH=""

pad_line() { printf '%s\n' "$1" >"$PAD_DIR/pad.line.new" && mv "$PAD_DIR/pad.line.new" "$PAD_DIR/pad.line"; }
pad_count() { cat "$PAD_DIR/pad.count" 2>/dev/null || echo 0; }

pad_start() {
  pad_line "$1"
  python3 "$(dirname "${BASH_SOURCE[0]}")/live_pad_pty.py" "$PAD_DIR" &
  PAD_PID=$!
}

pad_wait() {
  local i=0
  while [ ! -s "$PAD_DIR/pad.path" ]; do
    [ $i -lt $((H_TIMEOUT * 20)) ] || h_die "the pad's pty never opened"
    sleep 0.05; i=$((i + 1))
  done
  PAD_PATH="$(cat "$PAD_DIR/pad.path")"
}

pad_stop() {
  touch "$PAD_DIR/pad.stop"
  [ -z "$PAD_PID" ] || wait "$PAD_PID" 2>/dev/null
}
