#!/usr/bin/env python3
"""A pad on a pseudo-terminal for the live end-to-end tests.

    live_pad_pty.py DIR

Opens a pty, writes its device's path to DIR/pad.path, and then, at 20
lines a second (a pad's own pace), sends the line held in DIR/pad.line
(the test replaces that file to turn the bolt) until DIR/pad.stop exists.
Each line sent is counted in DIR/pad.count, so that a test can wait until
a new line has gone out.
"""
import os
import sys
import time
import tty


def main():
    directory = sys.argv[1]
    master, slave = os.openpty()
    tty.setraw(slave)
    os.set_blocking(master, False)
    with open(os.path.join(directory, "pad.path.new"), "w") as out:
        out.write(os.ttyname(slave))
    os.rename(os.path.join(directory, "pad.path.new"), os.path.join(directory, "pad.path"))
    count = 0
    while not os.path.exists(os.path.join(directory, "pad.stop")):
        try:
            with open(os.path.join(directory, "pad.line"), "rb") as line:
                text = line.read().strip()
        except FileNotFoundError:
            text = b""
        if text:
            try:
                os.write(master, text + b"\r\n")
                count += 1
            except BlockingIOError:
                pass  # nobody reads the pad yet: its line is dropped, as a pad's would be
        # Bytes the program may send the pad are read and dropped.
        try:
            os.read(master, 4096)
        except (BlockingIOError, OSError):
            pass
        with open(os.path.join(directory, "pad.count.new"), "w") as out:
            out.write(str(count))
        os.rename(os.path.join(directory, "pad.count.new"), os.path.join(directory, "pad.count"))
        time.sleep(0.05)
    os.close(master)
    os.close(slave)


if __name__ == "__main__":
    main()
