#!/usr/bin/env python3
"""The whole program on a real pseudo-terminal of 80x25: start-up time against
a program that only switches raw mode on and off, CPU used while idle on the
main screen and at a value prompt, peak resident memory, the bytes a
scripted session writes to the terminal, and how soon SIGTERM and SIGHUP end
the program while its screen takes no bytes (a stalled link).

Usage: python3 bench/measure_program.py BUILD_DIR
(BUILD_DIR holds balanzo and bench/raw_mode_baseline.)
"""

import fcntl
import os
import subprocess
import select
import signal
import statistics
import struct
import sys
import tempfile
import termios
import time

ROWS, COLUMNS = 25, 80
POUNDS_FILE = b"-1,0,0,0,0,0,0,0,0,0\r\n0,0,0,0,0,0,0\r\n"
MAIN_SCREEN_DONE = b"(ESC) QUIT"  # the last row of the menu
STARTUP_RUNS = 20
IDLE_SECONDS = 10
BLOCKED_RUNS = 5
F_SETPIPE_SZ, F_GETPIPE_SZ = 1031, 1032
QUIET_MS = 100
TIMEOUT = 10.0


def cup_length(row, column):
    """Length of the shortest "ESC[r;cH" that reaches row, column."""
    if column == 1:
        return 3 if row == 1 else 3 + len(str(row))
    return 4 + len(str(row)) + len(str(column))


FULL_REPAINT = ROWS * COLUMNS + sum(cup_length(row, 1) for row in range(1, ROWS + 1))


class Failure(Exception):
    pass


class Child:
    """A program on the slave side of a new pty, in its own session."""

    def __init__(self, argv, cwd):
        master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLUMNS, 0, 0))
        env = dict(os.environ, TERM="xterm", LC_ALL="C.UTF-8")
        self.started = time.perf_counter()
        pid = os.fork()
        if pid == 0:
            try:
                os.close(master)
                os.setsid()
                fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
                for fd in (0, 1, 2):
                    os.dup2(slave, fd)
                if slave > 2:
                    os.close(slave)
                os.chdir(cwd)
                os.execve(argv[0], argv, env)
            finally:
                os._exit(127)
        os.close(slave)
        self.pid = pid
        self.master = master
        self.output = bytearray()
        self.closed = False
        self.status = None

    def _read(self, timeout):
        """Reads what arrives within timeout; False when nothing came."""
        if self.closed:
            return False
        ready, _, _ = select.select([self.master], [], [], max(0.0, timeout))
        if not ready:
            return False
        try:
            data = os.read(self.master, 65536)
        except OSError:  # EIO: the slave side is closed
            data = b""
        if not data:
            self.closed = True
            return False
        self.output += data
        return True

    def read_until(self, marker, timeout=TIMEOUT):
        """Reads until marker appears in the output after its current end."""
        start = len(self.output)
        deadline = time.perf_counter() + timeout
        while self.output.find(marker, max(0, start - len(marker))) < 0:
            if self.closed or time.perf_counter() > deadline:
                raise Failure(f"no {marker!r} within {timeout} s")
            self._read(deadline - time.perf_counter())
        return time.perf_counter()

    def settle(self, quiet_ms=QUIET_MS, timeout=TIMEOUT):
        """Reads until nothing has come for quiet_ms."""
        deadline = time.perf_counter() + timeout
        while self._read(quiet_ms / 1000.0):
            if time.perf_counter() > deadline:
                raise Failure("the output never settled")

    def send(self, data):
        os.write(self.master, data)

    def wait_exit(self, timeout=TIMEOUT):
        deadline = time.perf_counter() + timeout
        while time.perf_counter() < deadline:
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid == self.pid:
                self.status = os.waitstatus_to_exitcode(status)
                while self._read(0.05):  # what was still on its way
                    pass
                return self.status
            self._read(0.02)  # keep the pty drained so the program never blocks
        raise Failure("the program did not exit")

    def cpu_ticks(self):
        with open(f"/proc/{self.pid}/stat") as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
        return int(fields[11]) + int(fields[12])  # utime, stime

    def status_field(self, name):
        with open(f"/proc/{self.pid}/status") as status:
            for line in status:
                if line.startswith(name + ":"):
                    return int(line.split()[1])  # kB
        raise Failure(f"no {name} in /proc/{self.pid}/status")

    def largest_mappings(self, count=5):
        """The mappings holding the most resident memory, in kB."""
        sizes = {}
        name = None
        with open(f"/proc/{self.pid}/smaps") as smaps:
            for line in smaps:
                parts = line.split()
                if not parts[0].endswith(":"):  # a mapping's own line
                    name = parts[5] if len(parts) > 5 else "[anonymous]"
                elif parts[0] == "Rss:":
                    sizes[name] = sizes.get(name, 0) + int(parts[1])
        return sorted(sizes.items(), key=lambda item: -item[1])[:count]

    def close(self):
        """Kills the program if it still runs and reaps it; closes the pty."""
        if self.status is None:
            try:
                os.kill(self.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            try:
                os.waitpid(self.pid, 0)
            except ChildProcessError:
                pass
            self.status = -signal.SIGKILL
        if self.master >= 0:
            os.close(self.master)
            self.master = -1


def end_with_escape(child):
    child.send(b"\x1b")
    status = child.wait_exit()
    if status != 0:
        raise Failure(f"exit status {status} after Escape")


def pounds_directory():
    directory = tempfile.TemporaryDirectory(prefix="balanzo-measure-")
    with open(os.path.join(directory.name, "balanzo.ini"), "wb") as settings:
        settings.write(POUNDS_FILE)
    return directory


def startup_times(program, baseline):
    ours, theirs = [], []
    with pounds_directory() as directory:
        for _ in range(STARTUP_RUNS):
            child = Child([program], directory)
            try:
                ours.append(child.read_until(MAIN_SCREEN_DONE) - child.started)
                end_with_escape(child)
            finally:
                child.close()
            child = Child([baseline], directory)
            try:
                theirs.append(child.read_until(b".") - child.started)
                if child.wait_exit() != 0:
                    raise Failure("raw_mode_baseline failed")
            finally:
                child.close()
    return statistics.median(ours), statistics.median(theirs)


def idle_figures(program):
    """CPU ticks over IDLE_SECONDS on the main screen and at a prompt, and the
    peak resident memory before Escape."""
    with pounds_directory() as directory:
        child = Child([program], directory)
        try:
            child.read_until(MAIN_SCREEN_DONE)
            child.settle()
            before = child.cpu_ticks()
            time.sleep(IDLE_SECONDS)
            main_ticks = child.cpu_ticks() - before
            child.send(b"1")
            child.read_until(b"RIGHT FRONT WEIGHT?")
            child.settle()
            before = child.cpu_ticks()
            time.sleep(IDLE_SECONDS)
            prompt_ticks = child.cpu_ticks() - before
            child.send(b"\r")
            child.settle()
            peak = child.status_field("VmHWM")
            mappings = child.largest_mappings()
            end_with_escape(child)
        finally:
            child.close()
    return main_ticks, prompt_ticks, peak, mappings


def session_keys():
    keys = [b"i", b"\r"]
    for menu_key, value in (("1", "90"), ("2", "95"), ("3", "88"), ("4", "82"),
                            ("5", "1200"), ("7", "48"), ("8", "52"), ("9", "51")):
        keys += [menu_key.encode()] + [c.encode() for c in value] + [b"\r"]
    keys += [b"H", b"x", b"S"]
    return keys  # Escape follows


def session_bytes(program):
    """The scripted session from a first start without a settings file."""
    with tempfile.TemporaryDirectory(prefix="balanzo-measure-") as directory:
        child = Child([program], directory)
        try:
            child.read_until(b"FOR ENGLISH??")  # after the notice's pause
            child.settle()
            startup = len(child.output)
            keys = session_keys()
            for key in keys:
                child.send(key)
                child.settle()
            peak = child.status_field("VmHWM")
            before_escape = len(child.output)
            end_with_escape(child)
            escape = len(child.output) - before_escape
            with open(os.path.join(directory, "balanzo.ini"), "rb") as settings:
                saved = settings.read()
            if not saved.startswith(b"-1,"):
                raise Failure(f"unexpected settings file {saved!r}")
        finally:
            child.close()
    return len(child.output), startup, escape, len(keys) + 1, peak


def blocked_screen_end(program, signo):
    """Seconds from the signal to the end, the median of BLOCKED_RUNS, with the
    screen a pipe of one page that nobody reads and the keyboard a pty."""
    times = []
    with pounds_directory() as directory:
        for _ in range(BLOCKED_RUNS):
            master, slave = os.openpty()
            reader, writer = os.pipe()
            try:
                fcntl.fcntl(writer, F_SETPIPE_SZ, 4096)
            except OSError:
                pass
            child = subprocess.Popen([program], stdin=slave, stdout=writer,
                                     stderr=subprocess.DEVNULL, cwd=directory)
            os.close(writer)
            try:
                capacity = fcntl.fcntl(reader, F_GETPIPE_SZ)
                deadline = time.monotonic() + 60
                # Help pages and back until the pipe is more than half full
                # and the program asleep, waiting for room in it.
                for key in b"hx" * 50:
                    os.write(master, bytes([key]))
                    time.sleep(0.02)
                    queued = int.from_bytes(fcntl.ioctl(reader, termios.FIONREAD, bytes(4)), sys.byteorder)
                    if queued > capacity // 2:
                        break
                else:
                    raise Failure("fifty help pages did not fill the screen's pipe")
                while True:
                    with open(f"/proc/{child.pid}/stat") as stat:
                        state = stat.read().rsplit(")", 1)[1].split()[0]
                    if state == "S":
                        break
                    if child.poll() is not None or time.monotonic() > deadline:
                        raise Failure("the program never waited for room on its screen")
                    time.sleep(0.01)
                start = time.perf_counter()
                child.send_signal(signo)
                status = child.wait(timeout=60)
                times.append(time.perf_counter() - start)
                if status != 128 + signo:
                    raise Failure(f"exit status {status} after signal {signo}")
            finally:
                if child.poll() is None:
                    child.kill()
                    child.wait()
                for fd in (reader, master, slave):
                    os.close(fd)
    return statistics.median(times)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    build = sys.argv[1]
    program = os.path.abspath(os.path.join(build, "balanzo"))
    baseline = os.path.abspath(os.path.join(build, "bench", "raw_mode_baseline"))
    for path in (program, baseline):
        if not os.access(path, os.X_OK):
            sys.exit(f"{path} is not built")

    ours, theirs = startup_times(program, baseline)
    main_ticks, prompt_ticks, idle_peak, mappings = idle_figures(program)
    total, startup, escape, keys, session_peak = session_bytes(program)
    peak = max(idle_peak, session_peak)
    ends = {name: blocked_screen_end(program, getattr(signal, name)) for name in ("SIGTERM", "SIGHUP")}
    full = FULL_REPAINT * (keys + 1)

    def row(name, value, target=""):
        print(f"  {name:<44} {value:>16}  {target}")

    print()
    print(f"BALANZO on an {COLUMNS}x{ROWS} pty ({program})")
    row("figure", "measured", "target")
    row(f"start-up to main screen, median of {STARTUP_RUNS}", f"{ours * 1000:.2f} ms")
    row("raw_mode_baseline, median", f"{theirs * 1000:.2f} ms")
    row("start-up ratio", f"{ours / theirs:.2f}x", "<= 1.5x")
    row(f"CPU idle on main screen, {IDLE_SECONDS} s", f"{main_ticks} ticks", "0")
    row(f"CPU idle at value prompt, {IDLE_SECONDS} s", f"{prompt_ticks} ticks", "0")
    row("peak resident memory (VmHWM)", f"{peak} kB", "< 4096 kB")
    row("session bytes written", f"{total} B")
    row("  of which start-up to units question", f"{startup} B")
    row("  of which Escape and the end", f"{escape} B")
    row(f"full repaint per key ({keys} keys + start-up)", f"{full} B")
    row("session / full repaint", f"{total / full:.3f}")
    for name, took in ends.items():
        row(f"{name} to the end, screen blocked, median of {BLOCKED_RUNS}", f"{took * 1000:.1f} ms", "< 1000 ms")
    print("  largest resident mappings before Escape:")
    for name, size in mappings:
        print(f"    {size:>6} kB  {name}")


if __name__ == "__main__":
    try:
        main()
    except Failure as failure:
        sys.exit(f"measure_program: {failure}")
