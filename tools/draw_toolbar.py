#!/usr/bin/env python3
"""Draws the main toolbar's picture strip (resources/data/bitmaps/128.png): one 16 x 16 cell
per button of resources/data/toolbars/128.toolbar, in order, each a simple symbol."""
import struct
import sys
import zlib

CELL = 16
BG = (192, 192, 192)
INK = (0, 0, 128)
RED = (160, 0, 0)


def blank():
    return [[BG for _ in range(CELL)] for _ in range(CELL)]


def rect(c, x0, y0, x1, y1, col, fill=False):
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            if fill or x in (x0, x1) or y in (y0, y1):
                c[y][x] = col


def line(c, x0, y0, x1, y1, col):
    n = max(abs(x1 - x0), abs(y1 - y0)) or 1
    for i in range(n + 1):
        c[round(y0 + (y1 - y0) * i / n)][round(x0 + (x1 - x0) * i / n)] = col


def new_game(c):
    rect(c, 3, 2, 12, 13, INK)
    line(c, 5, 8, 10, 8, RED)
    line(c, 7, 5, 7, 11, RED)


def open_game(c):
    rect(c, 2, 5, 13, 12, INK)
    line(c, 2, 4, 6, 4, INK)


def save_game(c):
    rect(c, 2, 2, 13, 13, INK)
    rect(c, 5, 2, 10, 6, INK, True)


def take_back(c):
    line(c, 3, 8, 12, 8, INK)
    line(c, 3, 8, 7, 4, INK)
    line(c, 3, 8, 7, 12, INK)


def hint(c):
    rect(c, 6, 3, 9, 9, RED, True)
    rect(c, 7, 11, 8, 12, INK, True)


def pause(c):
    rect(c, 4, 3, 6, 12, INK, True)
    rect(c, 9, 3, 11, 12, INK, True)


def flip(c):
    line(c, 4, 3, 4, 12, INK)
    line(c, 11, 3, 11, 12, INK)
    line(c, 4, 3, 2, 6, INK)
    line(c, 11, 12, 13, 9, INK)


def board2d(c):
    for y in range(4):
        for x in range(4):
            rect(c, 2 + x * 3, 2 + y * 3, 4 + x * 3, 4 + y * 3, INK if (x + y) % 2 else BG, True)


def board3d(c):
    for y in range(3, 13):
        line(c, 8 - (y - 3) // 2 - 2, y, 8 + (y - 3) // 2 + 2, y, INK if y % 2 else BG)


def show_board(c):
    rect(c, 2, 2, 13, 13, INK)
    board2d_small = [(x, y) for y in range(4, 12, 2) for x in range(4, 12, 2)]
    for x, y in board2d_small:
        if ((x + y) // 2) % 2:
            rect(c, x, y, x + 1, y + 1, INK, True)


def moves(c):
    for y in (4, 7, 10, 13):
        line(c, 3, y, 12, y, INK)


def clocks(c):
    rect(c, 3, 3, 12, 12, INK)
    line(c, 7, 7, 7, 4, RED)
    line(c, 7, 7, 10, 7, RED)


def help_(c):
    line(c, 5, 4, 10, 4, INK)
    line(c, 10, 4, 10, 7, INK)
    line(c, 10, 7, 7, 9, INK)
    rect(c, 7, 12, 8, 13, INK, True)


SYMBOLS = [new_game, open_game, save_game, take_back, hint, pause, flip, board2d, board3d,
           show_board, moves, clocks, help_]


def png(width, height, rows):
    raw = b"".join(b"\0" + bytes(v for px in row for v in px) for row in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(
            ">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2,
                                                                0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main(path):
    cells = []
    for draw in SYMBOLS:
        c = blank()
        draw(c)
        cells.append(c)
    rows = [[px for c in cells for px in c[y]] for y in range(CELL)]
    with open(path, "wb") as f:
        f.write(png(CELL * len(cells), CELL, rows))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "resources/data/bitmaps/128.png")
