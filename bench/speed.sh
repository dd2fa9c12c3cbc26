#!/usr/bin/env bash
# Perft speed and search speed of our engine beside Debian's stockfish, in the same run.
# usage: bench/speed.sh BUILD_DIR
set -euo pipefail
export PATH="$PATH:/usr/games"  # Debian installs the peer engines there (gnuchessu calls gnuchess)
BUILD=${1:?build folder}
QUEEN="$BUILD/stage/kestrix/queen"
SF=$(command -v stockfish || echo /usr/games/stockfish)
KIWI="r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"

echo "== perft 5 of Kiwipete =="
echo "-- ours:"
"$QUEEN" perft 5 $KIWI
if [ -x "$SF" ]; then
    echo "-- stockfish (go perft 5):"
    start=$(date +%s%N)
    nodes=$(printf 'position fen %s\ngo perft 5\nquit\n' "$KIWI" | "$SF" | awk '/Nodes searched/ {print $3}')
    ms=$(( ($(date +%s%N) - start) / 1000000 ))
    echo "Nodes: $nodes"
    echo "Time (ms, with start-up): $ms"
    [ "$ms" -gt 0 ] && echo "Nodes/second: $(( nodes * 1000 / ms ))"
fi

echo "== search: bench signature =="
echo "-- ours (queen bench, depth 12):"
"$QUEEN" bench 12
if [ -x "$SF" ]; then
    echo "-- stockfish (bench, one thread, default depth):"
    "$SF" bench 16 1 13 2>&1 | grep -E "Nodes searched|Nodes/second|Total time" || true
fi
