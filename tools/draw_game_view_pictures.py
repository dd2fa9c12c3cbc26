#!/usr/bin/env python3
"""Draws the pictures of the captures view and the variation tree into resources/data:
bitmaps/294.png, the captured-piece cells (34 x 34, Black's row at y 0, White's at y 34; queen,
bishop, rook, knight, pawn from x 0), and icons/<id>.png, the tree's 16 x 16 icons (153 the
game, 177-188 one per piece kind and colour, 360/361 Black/White moves off the current line,
365/364 Black/White moves on it)."""
import os
import struct
import sys
import zlib

PAPER = (255, 255, 255)
DARK = (32, 32, 32)
LIGHT = (240, 240, 232)
EDGE = (96, 96, 96)


def canvas(w, h, col):
    return [[col for _ in range(w)] for _ in range(h)]


def fill_rect(c, x0, y0, x1, y1, col):
    for y in range(max(0, y0), min(len(c), y1 + 1)):
        for x in range(max(0, x0), min(len(c[0]), x1 + 1)):
            c[y][x] = col


def fill_disc(c, cx, cy, r, col):
    for y in range(cy - r, cy + r + 1):
        for x in range(cx - r, cx + r + 1):
            if (x - cx) ** 2 + (y - cy) ** 2 <= r * r and 0 <= y < len(c) and 0 <= x < len(c[0]):
                c[y][x] = col


def fill_trapezoid(c, y0, y1, top_half, bottom_half, cx, col):
    for y in range(y0, y1 + 1):
        t = (y - y0) / max(1, y1 - y0)
        half = round(top_half + (bottom_half - top_half) * t)
        fill_rect(c, cx - half, y, cx + half, y, col)


# Each shape is drawn on a 34 x 34 grid with one colour; the outline is the same shape drawn
# one pixel larger in the edge colour first.
def queen(c, col, g):
    fill_trapezoid(c, 12 - g, 27 + g, 4 + g, 10 + g, 17, col)
    for x in (7, 12, 17, 22, 27):
        fill_disc(c, x, 9, 2 + g, col)


def bishop(c, col, g):
    fill_trapezoid(c, 20 - g, 27 + g, 5 + g, 10 + g, 17, col)
    fill_disc(c, 17, 14, 6 + g, col)
    fill_disc(c, 17, 6, 2 + g, col)


def rook(c, col, g):
    fill_rect(c, 10 - g, 12 - g, 24 + g, 27 + g, col)
    for x in (8, 15, 22):
        fill_rect(c, x - g, 6 - g, x + 4 + g, 12, col)


def knight(c, col, g):
    fill_trapezoid(c, 22 - g, 27 + g, 6 + g, 10 + g, 17, col)
    fill_rect(c, 13 - g, 10 - g, 21 + g, 22, col)
    fill_rect(c, 7 - g, 10 - g, 21 + g, 15 + g, col)
    fill_disc(c, 18, 9, 4 + g, col)


def pawn(c, col, g):
    fill_trapezoid(c, 19 - g, 27 + g, 4 + g, 9 + g, 17, col)
    fill_disc(c, 17, 13, 5 + g, col)


KINDS = [queen, bishop, rook, knight, pawn]


def cell(shape, black):
    c = canvas(34, 34, PAPER)
    shape(c, EDGE if not black else DARK, 1)
    shape(c, DARK if black else LIGHT, 0)
    return c


def captures_strip():
    rows = canvas(170, 68, PAPER)
    for row, black in ((0, True), (34, False)):
        for i, shape in enumerate(KINDS):
            c = cell(shape, black)
            for y in range(34):
                rows[row + y][i * 34:(i + 1) * 34] = c[y]
    return rows


def shrink(c, size=16):
    n = len(c)
    return [[c[y * n // size + n // size // 2][x * n // size + n // size // 2]
             for x in range(size)] for y in range(size)]


def move_icon(black, on_line):
    c = canvas(16, 16, PAPER)
    fill_disc(c, 7, 7, 5, EDGE)
    fill_disc(c, 7, 7, 4, DARK if black else LIGHT)
    if on_line:
        fill_rect(c, 13, 2, 15, 13, (0, 128, 0))
    return c


def game_icon():
    c = canvas(16, 16, PAPER)
    for y in range(4):
        for x in range(4):
            if (x + y) % 2:
                fill_rect(c, 1 + x * 3 + 1, 1 + y * 3 + 1, 3 + x * 3 + 1, 3 + y * 3 + 1, DARK)
    fill_rect(c, 1, 1, 14, 1, EDGE)
    fill_rect(c, 1, 14, 14, 14, EDGE)
    fill_rect(c, 1, 1, 1, 14, EDGE)
    fill_rect(c, 14, 1, 14, 14, EDGE)
    return c


def png(rows):
    h, w = len(rows), len(rows[0])
    raw = b"".join(b"\0" + bytes(v for px in row for v in px) for row in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(
            ">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def write(path, rows):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(png(rows))


def main(data):
    write(os.path.join(data, "bitmaps", "294.png"), captures_strip())
    write(os.path.join(data, "icons", "153.png"), game_icon())
    # 177-188: the six kinds of each colour (king and queen share the crowned shape).
    shapes = [queen, queen, rook, bishop, knight, pawn]
    for i, shape in enumerate(shapes):
        write(os.path.join(data, "icons", "%d.png" % (177 + i)), shrink(cell(shape, False)))
        write(os.path.join(data, "icons", "%d.png" % (183 + i)), shrink(cell(shape, True)))
    write(os.path.join(data, "icons", "361.png"), move_icon(False, False))
    write(os.path.join(data, "icons", "360.png"), move_icon(True, False))
    write(os.path.join(data, "icons", "364.png"), move_icon(False, True))
    write(os.path.join(data, "icons", "365.png"), move_icon(True, True))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "resources/data")
