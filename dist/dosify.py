#!/usr/bin/env python3
"""dosify.py SOURCE DEST: a text file kept in UTF-8 with LF line ends, as
DOS reads it: code page 437, CR LF after every line, nothing after the last
one. Stops with a message (exit code 1) when a character has no code in
code page 437, a line is wider than 79 columns or holds a tab."""
import sys

WIDEST = 79


def main():
    source, dest = sys.argv[1], sys.argv[2]
    with open(source, encoding="utf-8") as f:
        lines = f.read().split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    out = bytearray()
    for number, line in enumerate(lines, 1):
        where = f"{source}:{number}"
        if "\t" in line or "\r" in line:
            sys.exit(f"{where}: a tab or a carriage return")
        if len(line) > WIDEST:
            sys.exit(f"{where}: {len(line)} columns, at most {WIDEST}")
        try:
            out += line.encode("cp437") + b"\r\n"
        except UnicodeEncodeError as e:
            sys.exit(f"{where}: {line[e.start]!r} has no code in code page 437")
    with open(dest, "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()
