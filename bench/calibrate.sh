#!/usr/bin/env bash
# Calibration of the adaptive opponent: for each rating, the level and engine time that the
# opponent's own arithmetic picks (bench/kestrix_adaptive_level, on a CAL_CLOCK game), played
# by `king` against Debian's stockfish limited to UCI_Elo = the rating (below stockfish's lowest
# step: that step). Prints one row a rating: level, time, opponent Elo, score, W/D/L.
# A level should score near 50% against its own rating; below the lowest step the score is
# clearly losing and rises with the rating.
# usage: bench/calibrate.sh BUILD_DIR
# Environment: CAL_GAMES (20 a rating), CAL_RATINGS ("800 1200 1600 2000 2400"),
#              CAL_CLOCK (the game the opponent plans for, own seconds and increment: "600 0",
#              a ten-minute game, where 1600, 2000 and 2400 get levels of their own),
#              CAL_PACED (0: king's paced levels run unpaced with the same node counts, which
#              is quicker; 1 plays them in real time),
#              CAL_BASE / CAL_INC (stockfish's clock: 10 s + 0.1 s a game), CAL_CONCURRENCY (4),
#              CAL_RESIGN (500: a game both engines score beyond that many centipawns for four
#              moves each is adjudicated; quiet games from move 40 are adjudicated drawn).
set -euo pipefail
export PATH="$PATH:/usr/games"  # Debian installs the peer engines there
BUILD=${1:?build folder}
RUNNER="$BUILD/bench/kestrix_match"
PICK="$BUILD/bench/kestrix_adaptive_level"
KING="$BUILD/stage/kestrix/king"
SF=$(command -v stockfish || echo /usr/games/stockfish)
GAMES=${CAL_GAMES:-20}
CONC=${CAL_CONCURRENCY:-4}
UNPACED=$([ "${CAL_PACED:-0}" = 1 ] && echo 0 || echo 1)
BASE=${CAL_BASE:-10}
INC=${CAL_INC:-0.1}
read -r OWN INCREMENT <<<"${CAL_CLOCK:-600 0}"
if [ ! -x "$RUNNER" ] || [ ! -x "$PICK" ] || [ ! -x "$KING" ]; then
    echo "calibrate.sh: the match runner, the level picker or king is not built" >&2
    exit 0
fi
if [ ! -x "$SF" ]; then
    echo "calibrate.sh: no stockfish (apt-get install stockfish)" >&2
    exit 0
fi
# Stockfish's lowest UCI_Elo step, from its own option list.
LOWEST=$(printf 'uci\nquit\n' | "$SF" | awk '/name UCI_Elo/ {for (i = 1; i < NF; ++i) if ($i == "min") print $(i + 1)}')
LOWEST=${LOWEST:-1350}
LOG=$(mktemp -d)
trap 'rm -rf "$LOG"' EXIT

echo "== calibration: king at the adaptive opponent's levels (game of ${OWN} s + ${INCREMENT} s)" \
    "against stockfish UCI_Elo, $GAMES games a rating =="
rows=()
for rating in ${CAL_RATINGS:-800 1200 1600 2000 2400}; do
    read -r level seconds <<<"$("$PICK" "$rating" "$OWN" "$INCREMENT")"
    elo=$((rating < LOWEST ? LOWEST : rating))
    KESTRIX_UNPACED=$UNPACED "$RUNNER" --ours "$KING" --opponent "$SF" --elo "$elo" \
        --games "$GAMES" --base "$BASE" --inc "$INC" --concurrency "$CONC" --level "$level" \
        --resign "${CAL_RESIGN:-500}" --draw 1 --name "rating $rating" >"$LOG/$rating.txt" || true
    summary=$(grep "nodes a move" "$LOG/$rating.txt" | tail -1)
    # "... +W =D -L of N, score S%, ..., ours X nodes a move"
    wdl=$(sed -n 's/.* +\([0-9]*\) =\([0-9]*\) -\([0-9]*\) of.*/\1\/\2\/\3/p' <<<"$summary")
    score=$(sed -n 's/.*score \([0-9.]*\)%.*/\1/p' <<<"$summary")
    nodes=$(sed -n 's/.*ours \([0-9]*\) nodes a move.*/\1/p' <<<"$summary")
    if [ -z "$wdl" ]; then
        echo "rating $rating: $summary" >&2
        wdl="-" score="-" nodes="-"
    fi
    rows+=("$(printf '%6s  %-10s %5s  %9s  %7s  %-8s %9s' "$rating" "${level//;/ }" "${seconds}s" \
        "$elo" "$score%" "$wdl" "$nodes")")
    echo "rating $rating done: ${level//;/ }, $score% ($wdl)"
done
printf '%6s  %-10s %5s  %9s  %7s  %-8s %9s\n' rating level time "opp. Elo" score W/D/L nodes/mv
printf '%s\n' "${rows[@]}"
