#!/usr/bin/env bash
# Perft speed and search speed of our engine beside Debian's stockfish, in the same run.
# usage: bench/speed.sh BUILD_DIR [ROUNDS]
set -euo pipefail
export PATH="$PATH:/usr/games"  # Debian installs the peer engines there (gnuchessu calls gnuchess)
BUILD=${1:?build folder}
ROUNDS=${2:-3}
[[ "$ROUNDS" =~ ^[0-9]+$ ]] || ROUNDS=3
QUEEN="$BUILD/stage/kestrix/queen"
SF=$(command -v stockfish || echo /usr/games/stockfish)
START="rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
KIWI="r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"

# Both engines count the last ply from the legal move list (bulk counting at the leaves), one
# thread each, and both are timed from the perft command to its count, without start-up.
ours() {  # fen depth -> "nodes ms"
    "$QUEEN" perft "$2" $1 | awk '/^Nodes:/ {n=$2} /^Time \(ms\):/ {t=$3} END {print n, t}'
}
theirs() {  # fen depth -> "nodes ms"
    local line nodes=0 start end
    coproc SFP { "$SF" 2>&1; }
    printf 'uci\nsetoption name Threads value 1\nposition fen %s\nisready\n' "$1" >&"${SFP[1]}"
    while read -r line <&"${SFP[0]}"; do [[ "$line" == readyok* ]] && break; done
    start=$(date +%s%N)
    printf 'go perft %s\n' "$2" >&"${SFP[1]}"
    while read -r line <&"${SFP[0]}"; do
        if [[ "$line" == "Nodes searched:"* ]]; then
            nodes=${line##* }
            break
        fi
    done
    end=$(date +%s%N)
    printf 'quit\n' >&"${SFP[1]}"
    wait "$SFP_PID" 2>/dev/null || true
    echo "$nodes $(( (end - start) / 1000000 ))"
}
nps() { [ "$2" -gt 0 ] && echo $(( $1 * 1000 / $2 )) || echo 0; }

perft_pair() {  # name fen depth
    local best_ours=0 best_theirs=0 n t r
    echo "== perft $3 of $1 ($ROUNDS rounds, taking turns; best of each) =="
    for ((r = 1; r <= ROUNDS; ++r)); do
        read -r n t < <(ours "$2" "$3")
        echo "ours:      $n nodes in $t ms, $(nps "$n" "$t") n/s"
        (( $(nps "$n" "$t") > best_ours )) && best_ours=$(nps "$n" "$t")
        if [ -x "$SF" ]; then
            read -r n t < <(theirs "$2" "$3")
            echo "stockfish: $n nodes in $t ms, $(nps "$n" "$t") n/s"
            (( $(nps "$n" "$t") > best_theirs )) && best_theirs=$(nps "$n" "$t")
        fi
    done
    if [ "$best_theirs" -gt 0 ]; then
        echo "perft $1: ours $best_ours n/s, stockfish $best_theirs n/s," \
             "ours/stockfish $(( best_ours * 100 / best_theirs ))%"
    else
        echo "perft $1: ours $best_ours n/s (stockfish missing: $SF)"
    fi
}

perft_pair "the start position" "$START" 6
perft_pair "Kiwipete" "$KIWI" 5

echo "== search: bench signature =="
echo "-- ours (queen bench, depth 12):"
"$QUEEN" bench 12
if [ -x "$SF" ]; then
    echo "-- stockfish (bench, one thread, default depth):"
    "$SF" bench 16 1 13 2>&1 | grep -E "Nodes searched|Nodes/second|Total time" || true
fi
