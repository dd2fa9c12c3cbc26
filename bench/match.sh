#!/usr/bin/env bash
# Strength: our engine (queen at its clock level) against stockfish limited to UCI_Elo steps and
# against gnuchess, 10 s + 0.1 s a game, printing the score and an Elo estimate of each match.
# usage: bench/match.sh BUILD_DIR
# Environment: MATCH_GAMES (40), MATCH_ELOS ("2000"), MATCH_GNUCHESS_GAMES (10),
#              MATCH_CONCURRENCY (4), MATCH_BASE (10), MATCH_INC (0.1).
set -euo pipefail
export PATH="$PATH:/usr/games"  # Debian installs the peer engines there (gnuchessu calls gnuchess)
BUILD=${1:?build folder}
RUNNER="$BUILD/bench/kestrix_match"
QUEEN="$BUILD/stage/kestrix/queen"
SF=$(command -v stockfish || echo /usr/games/stockfish)
GNU=$(command -v gnuchessu || echo /usr/games/gnuchessu)
GAMES=${MATCH_GAMES:-40}
BASE=${MATCH_BASE:-10}
INC=${MATCH_INC:-0.1}
CONC=${MATCH_CONCURRENCY:-4}
if [ ! -x "$RUNNER" ]; then
    echo "match.sh: $RUNNER is not built (it needs libbenchmark-dev for bench/)" >&2
    exit 0
fi
for elo in ${MATCH_ELOS:-2000}; do
    if [ -x "$SF" ]; then
        "$RUNNER" --ours "$QUEEN" --opponent "$SF" --elo "$elo" --games "$GAMES" --base "$BASE" \
            --inc "$INC" --concurrency "$CONC" --name "queen vs stockfish UCI_Elo $elo" | tail -2
    fi
done
if [ -x "$GNU" ] && [ "${MATCH_GNUCHESS_GAMES:-10}" -gt 0 ]; then
    "$RUNNER" --ours "$QUEEN" --opponent "$GNU" --games "${MATCH_GNUCHESS_GAMES:-10}" --base "$BASE" \
        --inc "$INC" --concurrency "$CONC" --name "queen vs gnuchess" | tail -2
fi
