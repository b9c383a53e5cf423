#!/usr/bin/env python3
"""Bytes that a line editor writes to the terminal for each key.

Runs a command in an 80 x 25 pseudo-terminal (TERM=xterm), answers the
cursor query (CSI 6n) with the top left corner, waits until the question has
been drawn, types a 20-character line and then does the same edits for every
command: Backspace at the end, Left, Right, Home, End, a character inserted
in the middle (position 10, insert mode) and Backspace in the middle. After
each key it waits until the terminal has been quiet for a while and counts
what came. Prints one JSON object: key -> [bytes, the bytes as text].

usage: keys.py [--insert-key ESC_SEQUENCE] -- COMMAND...
  --insert-key: the key that switches insert mode on first (a DOS line
                editor starts in overwrite mode; readline needs none)
"""
import fcntl
import json
import os
import pty
import re
import select
import struct
import sys
import termios
import time

QUIET_S = 0.15
LEFT, RIGHT, HOME, END, BACKSPACE = b"\x1b[D", b"\x1b[C", b"\x1b[H", b"\x1b[F", b"\x7f"


def main():
    args = sys.argv[1:]
    insert_key = b""
    if args and args[0] == "--insert-key":
        insert_key = args[1].encode().decode("unicode_escape").encode("latin-1")
        args = args[2:]
    if args and args[0] == "--":
        args = args[1:]
    env = dict(os.environ, TERM="xterm")
    pid, fd = pty.fork()
    if pid == 0:
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        os.execvpe(args[0], args, env)

    def collect():
        got = b""
        while True:
            r, _, _ = select.select([fd], [], [], QUIET_S)
            if not r:
                return got
            try:
                chunk = os.read(fd, 65536)
            except OSError:
                return got
            if not chunk:
                return got
            for _ in range(chunk.count(b"\x1b[6n")):
                os.write(fd, b"\x1b[1;1R")
            got += chunk.replace(b"\x1b[6n", b"")

    def key(k):
        os.write(fd, k)
        return collect()

    result = {}

    def keep(name, got):
        result[name] = [len(got), got.decode("latin-1")]

    time.sleep(0.05)
    # the cursor's shape for the key wait (DECSCUSR) and the request for
    # bracketed paste are not drawing: they are counted apart from the
    # question
    question = collect()
    shape = re.findall(rb"\x1b\[\d q", question)
    paste = re.findall(rb"\x1b\[\?2004h", question)
    keep("question", re.sub(rb"\x1b\[\d q|\x1b\[\?2004h", b"", question))
    keep("cursor shape", b"".join(shape))
    keep("paste mode", b"".join(paste))
    line = b"abcdefghijklmnopqrs"
    for ch in line:
        key(bytes([ch]))
    keep("typed at the end", key(b"t"))   # the 20th character
    keep("Backspace at the end", key(BACKSPACE))
    key(b"t")
    keep("Left", key(LEFT))
    keep("Right", key(RIGHT))
    keep("Home", key(HOME))
    keep("End", key(END))
    key(HOME)
    for _ in range(10):
        key(RIGHT)
    if insert_key:
        key(insert_key)
    keep("inserted in the middle", key(b"X"))
    keep("Backspace in the middle", key(BACKSPACE))
    os.kill(pid, 9)
    os.waitpid(pid, 0)
    print(json.dumps(result))


if __name__ == "__main__":
    main()
