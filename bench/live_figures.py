#!/usr/bin/env python3
"""Live readings on real pseudo-terminals: four pads, each a pty of its own
(balanzo --live LF=... RF=... LR=... RR=..., an indicator's line per
reading), sending 80 readings a second each, and the program's screen a pty
of 80x25 read as a terminal would.

Each pad in turn (one every 0.75 s) steps by 20 lb and back every 3 s, the
others steady, so that every step is a change the screen shows at once
(the pad's cell turns MOVING), then a settled change (STABLE again, the
table's cells of that corner and of the shares it moves).

Figures:
  latency   from the write of the reading that made a pad MOVING (the last
            reading of that pad before the screen changed) to the screen's
            bytes read on the terminal's side: median and 99th percentile;
  cpu       the program's user and system time over the busy phase, as a
            share of one core;
  rest      context switches of the program over 10 s once the pads have
            stopped and the feed's own times (stale, the quiet message) have
            passed: each one a wake-up;
  bytes     the bytes the program wrote for each settled change, against
            those of its first whole screen.

Usage: python3 bench/live_figures.py BUILD_DIR [SECONDS]
"""

import fcntl
import os
import select
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import threading
import time
import tty

RATE_HZ = 80
STEP_LB = 20
BASE = {"LF": 300.0, "RF": 280.0, "LR": 310.0, "RR": 270.0}
CORNERS = ["LF", "RF", "LR", "RR"]
STAGGER_S = 0.75
PERIOD_S = 3.0
POUNDS_FILE = b"-1,0,0,0,0,0,0,0,0,0\r\n0,0,0,0,0,0,0\r\n"


def open_pad():
    master, slave = os.openpty()
    tty.setraw(slave)
    os.set_blocking(master, False)
    return master, slave, os.ttyname(slave)


def cpu_seconds(pid):
    """The time the program has run on a CPU, in nanoseconds' precision."""
    with open(f"/proc/{pid}/schedstat") as stat:
        return int(stat.read().split()[0]) / 1e9


def context_switches(pid):
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        with open(f"/proc/{pid}/task/{task}/status") as status:
            for line in status:
                if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                    total += int(line.split()[1])
    return total


def main():
    build = sys.argv[1]
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 60.0
    program = os.path.abspath(os.path.join(build, "balanzo"))
    workdir = tempfile.mkdtemp(prefix="balanzo-live-bench-")
    with open(os.path.join(workdir, "balanzo.ini"), "wb") as ini:
        ini.write(POUNDS_FILE)

    pads = {corner: open_pad() for corner in CORNERS}
    term_master, term_slave = os.openpty()
    fcntl.ioctl(term_slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    arguments = [program]
    for corner in CORNERS:
        arguments += ["--live", f"{corner}={pads[corner][2]}"]
    env = dict(os.environ, TERM="xterm", LANG="C.UTF-8")
    child = subprocess.Popen(arguments, cwd=workdir, stdin=term_slave, stdout=term_slave, stderr=term_slave,
                             env=env, start_new_session=True)
    os.close(term_slave)

    chunks = []  # (time, bytes) read from the screen
    reading = threading.Event()
    reading.set()

    def read_screen():
        while reading.is_set():
            ready, _, _ = select.select([term_master], [], [], 0.2)
            if ready:
                try:
                    data = os.read(term_master, 65536)
                except OSError:
                    return
                if not data:
                    return
                chunks.append((time.monotonic(), data))

    reader = threading.Thread(target=read_screen, daemon=True)
    reader.start()

    writes = {corner: [] for corner in CORNERS}  # (time, stepped)
    steps = []  # (corner, time of the first stepped reading)

    def send_all(until, stepping):
        period = 1.0 / RATE_HZ
        start = time.monotonic()
        n = 0
        stepped = {corner: False for corner in CORNERS}
        while True:
            now = time.monotonic()
            if now >= until:
                return
            for i, corner in enumerate(CORNERS):
                up = False
                if stepping:
                    phase = (now - start - i * STAGGER_S) % (2 * PERIOD_S)
                    up = now - start >= i * STAGGER_S and phase < PERIOD_S
                if up != stepped[corner]:
                    steps.append((corner, now))
                    stepped[corner] = up
                weight = BASE[corner] + (STEP_LB if up else 0)
                line = f"ST,GS,+{weight:06.1f} lb\r\n".encode()
                try:
                    os.write(pads[corner][0], line)
                    writes[corner].append((time.monotonic(), up))
                except BlockingIOError:
                    pass
            n += 1
            delay = start + n * period - time.monotonic()
            if delay > 0:
                time.sleep(delay)

    # The first screen, then every pad settled before the measured phase.
    send_all(time.monotonic() + 4.0, False)
    first_screen = sum(len(data) for _, data in chunks)
    steps.clear()
    chunk_start = len(chunks)
    cpu_before = cpu_seconds(child.pid)
    busy_start = time.monotonic()
    send_all(busy_start + seconds, True)
    busy_end = time.monotonic()
    cpu_after = cpu_seconds(child.pid)

    # At rest: nothing comes; the feed's own times pass, then the count.
    time.sleep(8.0)
    switches_before = context_switches(child.pid)
    time.sleep(10.0)
    switches_after = context_switches(child.pid)

    reading.clear()
    child.terminate()
    child.wait(timeout=10)
    reader.join(timeout=2)

    busy_chunks = chunks[chunk_start:]
    if os.environ.get("LIVE_BENCH_DEBUG"):
        sys.stderr.write(repr(b"".join(d for _, d in chunks)[-3000:]) + "\n")
    latencies = []
    settled_bytes = []
    for corner, step_time in steps:
        # The first screen change after the step that shows a pad moving.
        for when, data in busy_chunks:
            if when <= step_time:
                continue
            if b"MOVING" in data:
                last_write = max(t for t, _ in writes[corner] if t <= when)
                latencies.append((when - last_write) * 1000)
                break
        # The settled change after it: the chunk that brings STABLE back.
        for when, data in busy_chunks:
            if when > step_time + 1.0 and b"TABLE" in data:
                settled_bytes.append(len(data))
                break

    latencies.sort()
    p99 = latencies[min(len(latencies) - 1, int(len(latencies) * 0.99))] if latencies else float("nan")
    print(f"pads: 4 at {RATE_HZ} Hz for {seconds:.0f} s, {len(steps)} steps")
    print(f"latency, reading to screen bytes: median {statistics.median(latencies):.2f} ms, "
          f"p99 {p99:.2f} ms, max {max(latencies):.2f} ms over {len(latencies)} changes")
    cpu = (cpu_after - cpu_before) / (busy_end - busy_start) * 100
    print(f"cpu while busy: {cpu:.2f} % of one core")
    print(f"wake-ups at rest over 10 s: {switches_after - switches_before}")
    print(f"bytes per settled change: median {statistics.median(settled_bytes):.0f}, "
          f"max {max(settled_bytes)} (first whole screen: {first_screen})")


if __name__ == "__main__":
    main()
