#!/usr/bin/env python3
"""Draws the move list's toolbar strip (resources/data/bitmaps/295.png): five 16 x 16 cells, two
plies a row, one ply a row, brief, annotated and timed columns."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from draw_toolbar import CELL, INK, RED, blank, line, png, rect  # noqa: E402


def two_plies(c):
    for y in (4, 8, 12):
        line(c, 2, y, 6, y, INK)
        line(c, 9, y, 13, y, RED)


def one_ply(c):
    for y in (3, 6, 9, 12):
        line(c, 4, y, 11, y, INK if y % 2 else RED)


def columns(c, n):
    rect(c, 1, 2, 14, 13, INK)
    step = 13 // n
    for i in range(1, n):
        line(c, 1 + i * step, 2, 1 + i * step, 13, INK)


def brief(c):
    columns(c, 3)


def annotated(c):
    columns(c, 4)


def timed(c):
    columns(c, 6)


def main(path):
    cells = []
    for draw in (two_plies, one_ply, brief, annotated, timed):
        c = blank()
        draw(c)
        cells.append(c)
    rows = [[px for c in cells for px in c[y]] for y in range(CELL)]
    with open(path, "wb") as f:
        f.write(png(CELL * len(cells), CELL, rows))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "resources/data/bitmaps/295.png")
