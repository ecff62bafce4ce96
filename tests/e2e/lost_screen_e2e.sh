#!/usr/bin/env bash
# The keyboard is a terminal but the screen is a pipe whose reader goes away:
# the program must end (status 0, nothing saved) with the terminal's settings
# as they were, not die of SIGPIPE in raw mode.
set -euo pipefail
binary=$1
command -v python3 >/dev/null 2>&1 || exit 77
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
printf -- '-1,0,0,0,0,0,0,0,0,0\r\n0,0,0,0,0,0,0\r\n' > "$dir/balanzo.ini"
cp "$dir/balanzo.ini" "$dir/before.ini"

python3 - "$binary" "$dir" <<'PY'
import os, pty, subprocess, sys, termios, time
binary, directory = sys.argv[1], sys.argv[2]
master, slave = pty.openpty()
before = termios.tcgetattr(slave)
reader, writer = os.pipe()
program = subprocess.Popen([binary], stdin=slave, stdout=writer, stderr=subprocess.DEVNULL, cwd=directory)
os.close(writer)
# Wait for the first screen, then let the screen's reader go away.
deadline = time.time() + 60
shown = b""
while b"QUIT" not in shown and time.time() < deadline:
    shown += os.read(reader, 65536)
os.close(reader)
for key in (b"h", b"x", b"x"):
    os.write(master, key)
    time.sleep(0.2)
try:
    status = program.wait(timeout=60)
except subprocess.TimeoutExpired:
    program.kill()
    sys.exit("the program did not end after its screen went away")
if status != 0:
    sys.exit(f"exit status {status}, expected 0")
if termios.tcgetattr(slave) != before:
    sys.exit("terminal settings not restored")
PY
cmp "$dir/balanzo.ini" "$dir/before.ini"
