#!/usr/bin/env bash
# A screen that stops taking bytes (a stalled link; here a pipe of one page
# that nobody reads, the keyboard a terminal): SIGTERM and SIGHUP still end
# the program, with status 128 + signal, the keyboard's terminal settings as
# they were, and the settings file untouched. (How soon is a figure for
# bench/; here a minute is a hang.)
#
# Usage: blocked_screen_e2e.sh /abs/path/to/build/balanzo
set -euo pipefail
binary=$1
command -v python3 >/dev/null 2>&1 || exit 77
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
printf -- '-1,0,0,0,0,0,0,0,0,0\r\n0,0,0,0,0,0,0\r\n' > "$dir/balanzo.ini"
cp "$dir/balanzo.ini" "$dir/before.ini"

python3 - "$binary" "$dir" <<'PY'
import fcntl, os, pty, signal, subprocess, sys, termios, time
binary, directory = sys.argv[1], sys.argv[2]
F_SETPIPE_SZ = 1031
F_GETPIPE_SZ = 1032
failures = 0
for name in ("TERM", "HUP"):
    number = getattr(signal, "SIG" + name)
    master, slave = pty.openpty()
    before = termios.tcgetattr(slave)
    reader, writer = os.pipe()
    try:
        fcntl.fcntl(writer, F_SETPIPE_SZ, 4096)
    except OSError:
        pass
    program = subprocess.Popen([binary], stdin=slave, stdout=writer, stderr=subprocess.DEVNULL,
                               cwd=directory)
    os.close(writer)
    # Pages of help and back, more than the pipe holds: the program ends up
    # waiting for room on its screen.
    for key in b"hxhxhxhxhxhxhxhxhxhx":
        os.write(master, bytes([key]))
        time.sleep(0.05)
    # Until the pipe is more than half full and the program asleep, waiting
    # for room in it.
    capacity = fcntl.fcntl(reader, F_GETPIPE_SZ)
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline and program.poll() is None:
        queued = int.from_bytes(fcntl.ioctl(reader, termios.FIONREAD, bytes(4)), sys.byteorder)
        with open(f"/proc/{program.pid}/stat") as stat:
            state = stat.read().rsplit(")", 1)[1].split()[0]
        if queued > capacity // 2 and state == "S":
            break
        time.sleep(0.05)
    else:
        if program.poll() is None:
            sys.exit(f"SIG{name}: the program never filled its screen's pipe")
    if program.poll() is not None:
        sys.exit(f"SIG{name}: the program ended before the signal, status {program.returncode}")
    program.send_signal(number)
    try:
        status = program.wait(timeout=60)
    except subprocess.TimeoutExpired:
        program.kill()
        program.wait()
        print(f"FAIL [SIG{name}]: still running 60 s after the signal")
        failures += 1
        continue
    if status != 128 + number:
        print(f"FAIL [SIG{name}]: exit status {status}, expected {128 + number}")
        failures += 1
    else:
        print(f"ok   [SIG{name}]: status {status}")
    if termios.tcgetattr(slave) != before:
        print(f"FAIL [SIG{name}]: terminal settings not restored")
        failures += 1
    os.close(reader)
    os.close(master)
    os.close(slave)
sys.exit(1 if failures else 0)
PY
cmp "$dir/balanzo.ini" "$dir/before.ini"
