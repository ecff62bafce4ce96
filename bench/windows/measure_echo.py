#!/usr/bin/env python3
"""balanzo.exe under wine on a pseudo-terminal of 80x25, beside two floor
programs (echo_floor.cpp): the plain floor only reads a key with
ReadConsoleInputW and writes it with WriteConsoleOutputW; the waiting floor
waits on the input handle before each read, as balanzo.exe (which waits on
its wake event too) must. The start-up time to the complete main screen
(the floors: to their first cell), medians; and the time from a key written
to the terminal to its echo arriving (balanzo.exe at a value prompt).

The three run at once and the keys go to them in turn, so that whatever the
machine does meanwhile falls on all three alike; before each measured key a
warm-up key (not counted) wakes the program and wine's console up. The echo
is given as the mean of each, and balanzo.exe's mean against each floor's.

Usage: python3 bench/windows/measure_echo.py build-windows/balanzo.exe [ROUNDS]
Needs wine64 and the mingw-w64 cross compiler (x86_64-w64-mingw32-g++-posix),
which builds the floor program; WINEPREFIX (or BALANZO_WINEPREFIX) names the
wine prefix, a new one in a temporary folder otherwise.
"""

import fcntl
import os
import re
import select
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import time

ROWS, COLUMNS = 25, 80
WINE = "/usr/lib/wine/wine64"
COMPILER = "x86_64-w64-mingw32-g++-posix"
POUNDS_FILE = b"-1,90,95,88,82,355,48.5,51.5,52.1,47.9\r\n0,25.4,26.8,24.8,23.1,0,50.1\r\n"
MAIN_SCREEN_DONE = "(ESC) QUIT"
PROMPT = "RIGHT FRONT WEIGHT?"
KEYS_PER_ROUND = 40
LINE = 20  # keys typed before the line is emptied again (Escape)
TIMEOUT = 20.0
# What wine's console writes besides text: control sequences and strings.
SEQUENCE = re.compile(r"\x1b\[[0-?]*[ -/]*[@-~]|\x1b\][^\x07\x1b]*(?:\x07|\x1b\\)|\x1b[@-_]|[\x00-\x1f]")


class Failure(Exception):
    pass


class Child:
    """A Windows program under wine on the slave side of a new pty."""

    def __init__(self, argv, cwd, env):
        self.master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLUMNS, 0, 0))
        self.started = time.perf_counter()
        self.process = subprocess.Popen(argv, stdin=slave, stdout=slave, stderr=slave, cwd=cwd, env=env,
                                        start_new_session=True)
        os.close(slave)
        self.raw = ""

    def text(self):
        return SEQUENCE.sub("", self.raw)

    def read_until(self, done):
        """Reads until done(text) holds; the time it did."""
        deadline = time.perf_counter() + TIMEOUT
        while not done(self.text()):
            left = deadline - time.perf_counter()
            if left <= 0:
                raise Failure("never came; the output ends %r" % self.raw[-200:])
            ready, _, _ = select.select([self.master], [], [], left)
            if ready:
                try:
                    self.raw += os.read(self.master, 65536).decode("utf-8", "replace")
                except OSError as error:
                    raise Failure("the program's terminal went away: %s" % error)
        return time.perf_counter()

    def echo_ms(self, key):
        """Writes one key; the milliseconds until its echo has arrived."""
        before = self.text().count(key)
        sent = time.perf_counter()
        os.write(self.master, key.encode())
        return (self.read_until(lambda text: text.count(key) > before) - sent) * 1000

    def quiet(self, seconds=0.3):
        """Reads what comes until nothing has for a while."""
        deadline = time.perf_counter() + TIMEOUT
        while time.perf_counter() < deadline:
            ready, _, _ = select.select([self.master], [], [], seconds)
            if not ready:
                return
            self.raw += os.read(self.master, 65536).decode("utf-8", "replace")
        raise Failure("the output never stopped")

    def end(self, at_prompt):
        """Ends the program by its keys: at the prompt Escape empties the
        line and Enter takes it (0); Escape then ends either program."""
        try:
            if at_prompt:
                for key in (b"\x1b", b"\r"):
                    os.write(self.master, key)
                    self.quiet()
            os.write(self.master, b"\x1b")
            # Wine's console may hold a lone Escape for the bytes of a
            # sequence that never come: the program is ended then.
            self.process.wait(timeout=2)
        except (OSError, subprocess.TimeoutExpired):
            self.process.kill()
            self.process.wait()
        os.close(self.master)


def keys():
    # Letters no control sequence wine writes could be mistaken for: each
    # key's echo is the count of its letter going up in the text.
    return "wxyz"


WARM_UP = "v"


class Run:
    """One program, started and brought to where it echoes keys."""

    def __init__(self, name, argv, cwd, env, ready, at_prompt):
        self.name, self.at_prompt = name, at_prompt
        self.child = Child(argv, cwd, env)
        self.typed = 0
        try:
            self.startup = (self.child.read_until(lambda text: ready in text) - self.child.started) * 1000
            self.child.quiet()
            if at_prompt:
                os.write(self.child.master, b"1")
                self.child.read_until(lambda text: PROMPT in text)
                self.child.quiet()
        except Failure:
            self.child.end(False)
            raise

    def echo(self, key):
        """A warm-up key, then `key`: the milliseconds of the second."""
        self.child.echo_ms(WARM_UP)
        echo = self.child.echo_ms(key)
        self.typed += 2
        if self.at_prompt and self.typed >= LINE:
            os.write(self.child.master, b"\x1b")  # empties the line
            self.child.quiet()
            self.typed = 0
        return echo

    def end(self):
        self.child.end(self.at_prompt)


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    program = os.path.abspath(sys.argv[1])
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    with tempfile.TemporaryDirectory() as work:
        floor = os.path.join(work, "echo_floor.exe")
        source = os.path.join(os.path.dirname(os.path.abspath(__file__)), "echo_floor.cpp")
        subprocess.run([COMPILER, "-O2", "-static", "-o", floor, source], check=True)
        prefix = os.environ.get("WINEPREFIX") or os.environ.get("BALANZO_WINEPREFIX") or os.path.join(work, "prefix")
        env = dict(os.environ, WINEPREFIX=prefix, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=",
                   TERM="xterm", LC_ALL="C.UTF-8")
        subprocess.run([WINE, "wineboot", "-i"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        folder = os.path.join(work, "run")
        os.mkdir(folder)
        with open(os.path.join(folder, "balanzo.ini"), "wb") as settings:
            settings.write(POUNDS_FILE)
        programs = (("balanzo.exe", [WINE, program], MAIN_SCREEN_DONE, True),
                    ("plain floor", [WINE, floor], "ready", False),
                    ("waiting floor", [WINE, floor, "--wait"], "ready", False))
        startups = {name: [] for name, *_ in programs}
        echoes = {name: [] for name, *_ in programs}
        # A run of the floor to warm wine up is not counted.
        Run("warm-up", [WINE, floor], folder, env, "ready", False).end()
        letters = keys()
        for round_number in range(rounds):
            runs = []
            try:
                for name, argv, ready, at_prompt in programs:
                    runs.append(Run(name, argv, folder, env, ready, at_prompt))
                    startups[name].append(runs[-1].startup)
                for i in range(KEYS_PER_ROUND):
                    # Each round and key in another order of the three.
                    shift = (i + round_number) % len(runs)
                    for run in runs[shift:] + runs[:shift]:
                        echoes[run.name].append(run.echo(letters[i % len(letters)]))
            finally:
                for run in runs:
                    run.end()
    for name, *_ in programs:
        print("%-13s start-up median %7.1f ms (%d runs), echo mean %.3f ms, median %.3f ms (%d keys)"
              % (name, statistics.median(startups[name]), len(startups[name]), statistics.mean(echoes[name]),
                 statistics.median(echoes[name]), len(echoes[name])))
    mean = {name: statistics.mean(values) for name, values in echoes.items()}
    print("balanzo.exe echo, ratio of means: %.2fx the plain floor, %.2fx the waiting floor"
          % (mean["balanzo.exe"] / mean["plain floor"], mean["balanzo.exe"] / mean["waiting floor"]))
    print("balanzo.exe start-up against the plain floor: %.2fx"
          % (statistics.median(startups["balanzo.exe"]) / statistics.median(startups["plain floor"])))
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except Failure as failure:
        print("measure_echo: %s" % failure, file=sys.stderr)
        sys.exit(1)
