#!/usr/bin/env python3
"""screen-png.py SCREEN.BIN OUT.PNG [FONT.psf.gz]: a PNG of a text screen as
a VGA shows it, from a dump of its 80x25 cells (4000 bytes of character and
attribute, then the cursor's column and row, from 0 each).

Each cell is 9x16 pixels (720x400): the 8x16 glyph of the character's
code page 437 code, looked up through the font's Unicode table, and a ninth
column that is blank, or repeats the eighth for the line-drawing codes C0h
to DFh. The foreground is the attribute's low nibble, the background its
bits 4 to 6, in the 16 colours of the VGA text palette; an underline
cursor (scan lines 14 and 15) marks the cursor cell. The PNG has no
timestamp: the same dump gives the same bytes."""
import gzip
import struct
import sys
import zlib

COLUMNS, ROWS, CELL_W, CELL_H = 80, 25, 9, 16
PALETTE = [
    (0x00, 0x00, 0x00), (0x00, 0x00, 0xAA), (0x00, 0xAA, 0x00), (0x00, 0xAA, 0xAA),
    (0xAA, 0x00, 0x00), (0xAA, 0x00, 0xAA), (0xAA, 0x55, 0x00), (0xAA, 0xAA, 0xAA),
    (0x55, 0x55, 0x55), (0x55, 0x55, 0xFF), (0x55, 0xFF, 0x55), (0x55, 0xFF, 0xFF),
    (0xFF, 0x55, 0x55), (0xFF, 0x55, 0xFF), (0xFF, 0xFF, 0x55), (0xFF, 0xFF, 0xFF),
]
# The glyphs of codes 01h to 1Fh and 7Fh, which Python's cp437 reads as
# control characters.
LOW = "\u263a\u263b\u2665\u2666\u2663\u2660\u2022\u25d8\u25cb\u25d9\u2642\u2640\u266a\u266b\u263c" \
      "\u25ba\u25c4\u2195\u203c\u00b6\u00a7\u25ac\u21a8\u2191\u2193\u2192\u2190\u221f\u2194\u25b2\u25bc"
DEFAULT_FONT = "/usr/share/consolefonts/Uni2-VGA16.psf.gz"


def code_point(code):
    if code == 0:
        return " "
    if code < 0x20:
        return LOW[code - 1]
    if code == 0x7F:
        return "\u2302"
    return bytes([code]).decode("cp437")


def load_font(path):
    """The 8x16 glyphs of a PSF 1 or 2 font and its Unicode table as a map
    from a character to a glyph number."""
    data = gzip.open(path).read() if path.endswith(".gz") else open(path, "rb").read()
    unicode_map = {}
    if data[:2] == b"\x36\x04":
        mode, height = data[2], data[3]
        count = 512 if mode & 1 else 256
        glyphs = [data[4 + i * height:4 + (i + 1) * height] for i in range(count)]
        table, at, glyph = data[4 + count * height:], 0, 0
        while mode & 2 and at + 1 < len(table) and glyph < count:
            (u,) = struct.unpack_from("<H", table, at)
            at += 2
            if u == 0xFFFF:
                glyph += 1
            elif u != 0xFFFE:
                unicode_map.setdefault(chr(u), glyph)
        width = 8
    elif data[:4] == b"\x72\xb5\x4a\x86":
        _, header, flags, count, size, height, width = struct.unpack_from("<7I", data, 4)
        glyphs = [data[header + i * size:header + (i + 1) * size] for i in range(count)]
        table = data[header + count * size:].decode("utf-8", "replace") if flags & 1 else ""
        for glyph, entry in enumerate(table.split("\xff")[:count]):
            for c in entry.split("\xfe")[0]:
                unicode_map.setdefault(c, glyph)
    else:
        sys.exit(f"{path}: not a PSF font")
    if width != 8 or height != 16:
        sys.exit(f"{path}: {width}x{height} glyphs, not 8x16")
    return glyphs, unicode_map


def png(width, height, rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    raw = b"".join(b"\x00" + bytes(r) for r in rows)
    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 3, 0, 0, 0))
            + chunk(b"PLTE", bytes(c for rgb in PALETTE for c in rgb))
            + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def main():
    dump, out = sys.argv[1], sys.argv[2]
    glyphs, unicode_map = load_font(sys.argv[3] if len(sys.argv) > 3 else DEFAULT_FONT)
    screen = open(dump, "rb").read()
    if len(screen) < 4002:
        sys.exit(f"{dump}: {len(screen)} bytes, not a screen dump")
    cursor_column, cursor_row = screen[4000], screen[4001]
    pixels = [[0] * (COLUMNS * CELL_W) for _ in range(ROWS * CELL_H)]
    for row in range(ROWS):
        for column in range(COLUMNS):
            code, attribute = screen[2 * (row * COLUMNS + column)], screen[2 * (row * COLUMNS + column) + 1]
            c = code_point(code)
            if c not in unicode_map:
                sys.exit(f"the font has no glyph for {code:02X}h ({c!r})")
            glyph = glyphs[unicode_map[c]]
            fg, bg = attribute & 0x0F, attribute >> 4 & 0x07
            for y in range(CELL_H):
                bits = glyph[y]
                if (row, column) == (cursor_row, cursor_column) and y >= 14:
                    bits = 0xFF
                line = pixels[row * CELL_H + y]
                x0 = column * CELL_W
                for x in range(8):
                    line[x0 + x] = fg if bits & (0x80 >> x) else bg
                line[x0 + 8] = fg if 0xC0 <= code <= 0xDF and bits & 1 else bg
    with open(out, "wb") as f:
        f.write(png(COLUMNS * CELL_W, ROWS * CELL_H, pixels))


if __name__ == "__main__":
    main()
