#!/usr/bin/env python3
"""screen-diff.py NAME FRESH.BIN PICTURE.BIN: whether a screen saved now is
the screen of a picture (dumps as scrdump.cpp writes them: 80x25 pairs of
character and attribute, then the cursor's column and row).

Every cell, character and attribute, and the cursor must be the same, but
for the eight hex digits of a run-time error report's address ("at address
XXXX:XXXX", at the same place on both screens): the address is where the
failing call lies in the code, which moves with the compiler. A different
address is told on a line and passes. Exit code 0 when the screens are the
same, 1 (and what differs first) when not."""
import re
import sys

COLUMNS, ROWS, SIZE = 80, 25, 4002
ADDRESS = re.compile(rb"at address ([0-9A-F]{4}):([0-9A-F]{4})")


def load(path):
    data = open(path, "rb").read()
    if len(data) != SIZE:
        sys.exit(f"{path}: {len(data)} bytes, not a screen dump of {SIZE}")
    return data


def characters(screen, row):
    return bytes(screen[2 * (row * COLUMNS + c)] for c in range(COLUMNS))


def attributes(screen, row):
    return bytes(screen[2 * (row * COLUMNS + c) + 1] for c in range(COLUMNS))


def text(chars):
    """The row as it reads, trailing blanks dropped (codes below 20h as dots)."""
    return "".join("." if b < 0x20 else bytes([b]).decode("cp437") for b in chars).rstrip()


def masked(chars):
    """The row with the digits of each report's address as '?', and the
    addresses found ("XXXX:XXXX" by their column)."""
    found = {}
    row = bytearray(chars)
    for m in ADDRESS.finditer(chars):
        found[m.start(1)] = chars[m.start(1):m.end(2)].decode()
        for group in (1, 2):
            row[m.start(group):m.end(group)] = b"?" * 4
    return bytes(row), found


def main():
    name, fresh_path, picture_path = sys.argv[1:4]
    fresh, picture = load(fresh_path), load(picture_path)
    moved = []
    for row in range(ROWS):
        here, there = characters(fresh, row), characters(picture, row)
        (here_masked, here_found), (there_masked, there_found) = masked(here), masked(there)
        if here_masked != there_masked or here_found.keys() != there_found.keys():
            print(f"{name}: row {row + 1} differs:\n"
                  f"  here:        |{text(here)}|\n"
                  f"  the picture: |{text(there)}|")
            return 1
        here_colours, there_colours = attributes(fresh, row), attributes(picture, row)
        if here_colours != there_colours:
            column = next(c for c in range(COLUMNS) if here_colours[c] != there_colours[c])
            print(f"{name}: row {row + 1} differs in colour from column {column + 1} "
                  f"(attribute {here_colours[column]:02X}h here, {there_colours[column]:02X}h "
                  f"in the picture):\n  |{text(here)}|")
            return 1
        moved += [(here_found[c], there_found[c]) for c in here_found if here_found[c] != there_found[c]]
    if fresh[4000:] != picture[4000:]:
        print(f"{name}: the cursor is at column {fresh[4000] + 1}, row {fresh[4001] + 1} here, "
              f"column {picture[4000] + 1}, row {picture[4001] + 1} in the picture")
        return 1
    for here, there in moved:
        print(f"{name}: the report's address is {here} here, {there} in the picture (another compiler)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
