#!/usr/bin/env python3
"""Labels the positions of kestrix_eval_datagen with stockfish's evaluation at a low depth.

usage: eval_label.py --out FILE [--depth 8] [--jobs 8] [--keep 1.0] [--stockfish PATH] IN...

Reads "<FEN>;<result>" lines, drops repeated positions, keeps a random share of them (--keep),
and writes "<FEN>;<result>;<win probability>", both from White's side; the probability is
1 / (1 + 10^(-cp / 400)) of stockfish's score (a mate is 0 or 1).
"""
import argparse
import multiprocessing
import random
import subprocess


class Engine:
    def __init__(self, path, depth):
        self.depth = depth
        self.p = subprocess.Popen([path], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  text=True, bufsize=1)
        self.send("uci")
        self.wait("uciok")
        self.send("setoption name Threads value 1")
        self.send("setoption name Hash value 16")
        self.send("isready")
        self.wait("readyok")

    def send(self, line):
        self.p.stdin.write(line + "\n")

    def wait(self, word):
        while True:
            line = self.p.stdout.readline()
            if not line:
                raise RuntimeError("stockfish ended")
            if line.startswith(word):
                return line

    def white_probability(self, fen):
        self.send("position fen " + fen)
        self.send("go depth %d" % self.depth)
        score = None
        while True:
            line = self.p.stdout.readline()
            if not line:
                raise RuntimeError("stockfish ended")
            if line.startswith("bestmove"):
                break
            words = line.split()
            if "score" in words:
                i = words.index("score")
                score = (words[i + 1], int(words[i + 2]))
        if score is None:
            return None
        kind, n = score
        if kind == "mate":
            p = 1.0 if n > 0 else 0.0
        else:
            p = 1.0 / (1.0 + 10.0 ** (-n / 400.0))
        return p if fen.split()[1] == "w" else 1.0 - p


ENGINE = None


def init(path, depth):
    global ENGINE
    ENGINE = Engine(path, depth)


def label(item):
    fen, result = item
    p = ENGINE.white_probability(fen)
    return None if p is None else "%s;%s;%.4f" % (fen, result, p)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", required=True)
    ap.add_argument("--depth", type=int, default=8)
    ap.add_argument("--jobs", type=int, default=8)
    ap.add_argument("--keep", type=float, default=1.0)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--stockfish", default="/usr/games/stockfish")
    ap.add_argument("inputs", nargs="+")
    a = ap.parse_args()
    rng = random.Random(a.seed)
    seen, items = set(), []
    for path in a.inputs:
        with open(path) as f:
            for line in f:
                parts = line.strip().split(";")
                if len(parts) != 2:
                    continue
                fen, result = parts
                key = " ".join(fen.split()[:4])
                if key in seen:
                    continue
                seen.add(key)
                if rng.random() < a.keep:
                    items.append((fen, result))
    print("%d positions to label" % len(items), flush=True)
    with multiprocessing.Pool(a.jobs, initializer=init, initargs=(a.stockfish, a.depth)) as pool, \
            open(a.out, "w") as out:
        for i, line in enumerate(pool.imap(label, items, chunksize=256)):
            if line:
                out.write(line + "\n")
            if i % 50000 == 0:
                print(i, flush=True)


if __name__ == "__main__":
    main()
