#!/usr/bin/env bash
# Start-up time and resident memory of the program beside Debian's `knights` and `gnome-chess`,
# each started five times on a private Xvfb display after one start that is not counted (so no
# first run is measured). Our program runs from a copy of the stage with the intro switched
# off (user.cfg value 19 = 2).
# Prints, for each program: the milliseconds from its start until its main window is mapped
# (min, median, max), and 3 s after that window the resident memory (RSS and PSS, MiB; the
# median start's figures) of the program with every process it started, and of the engine.
# A peer program that is not installed is skipped and named. The peers are not in
# tools/bootstrap's list (they pull in the KDE and GNOME desktops); install them for this bench
# with: apt-get install --no-install-recommends knights gnome-chess
# usage: bench/startup.sh BUILD_DIR
# Environment: STARTUP_RUNS (5), STARTUP_SETTLE (3 seconds before the memory is read).
set -euo pipefail
export PATH="$PATH:/usr/games"  # Debian installs the peer programs there
BUILD=$(cd "${1:?build folder}" && pwd)
PROBE="$BUILD/bench/kestrix_window_probe"
RUNS=${STARTUP_RUNS:-5}
SETTLE=${STARTUP_SETTLE:-3}
if ! command -v Xvfb >/dev/null || [ ! -x "$PROBE" ]; then
    echo "startup: skipped (needs Xvfb, package xvfb, and $PROBE)"
    exit 0
fi

ROOT=$(mktemp -d /tmp/kestrix-startup-XXXXXX)
XPID=""
cleanup() {
    [ -n "$XPID" ] && kill "$XPID" 2>/dev/null || true
    rm -rf "$ROOT"
}
trap cleanup EXIT

# A display of our own.
for n in $(seq 90 140); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    XPID=$!
    export DISPLAY=":$n"
    break
done
for _ in $(seq 100); do
    [ -e "/tmp/.X11-unix/X${DISPLAY#:}" ] && break
    sleep 0.05
done

# The staged program in a folder of its own: the install folder copied (user.cfg is written
# there), the data discs and the system folder linked.
STAGE="$BUILD/stage"
cp -a "$STAGE/kestrix" "$ROOT/kestrix"
for d in disc1 disc2 system; do ln -s "$STAGE/$d" "$ROOT/$d"; done
mkdir -p "$ROOT/windows" "$ROOT/run" "$ROOT/home/.config" "$ROOT/home/.local/share"
printf '[Kestrix]\nInstallPath=%s/kestrix\nCDPath=%s/disc1\nCD2Path=%s/disc2\nInternetReady=0\n' \
    "$ROOT" "$ROOT" "$ROOT" >"$ROOT/windows/orvane.ini"
printf '\x02\x00\x00\x00' | dd of="$ROOT/kestrix/user.cfg" bs=4 seek=19 conv=notrunc status=none

# Every program gets a fresh home, so that no desktop session's state changes what it does.
export HOME="$ROOT/home" XDG_CONFIG_HOME="$ROOT/home/.config" XDG_DATA_HOME="$ROOT/home/.local/share"
export XDG_CACHE_HOME="$ROOT/home/.cache" SDL_AUDIODRIVER=dummy NO_AT_BRIDGE=1

# run NAME MATCH ENGINE_PATTERN COMMAND...: one uncounted start, then $RUNS counted ones.
run() {
    local name=$1 match=$2 engine=$3
    shift 3
    local out times=() lines=()
    "$PROBE" "$match" 0 "$@" >/dev/null 2>&1 || true
    for _ in $(seq "$RUNS"); do
        if ! out=$("$PROBE" "$match" "$SETTLE" "$@" 2>/dev/null); then
            echo "$name: no main window (probe failed)"
            return
        fi
        times+=("$(awk '/^mapped_ms/ {print $2}' <<<"$out")")
        lines+=("$(awk -v e="$engine" '
            /^mapped_ms/ {t = $2}
            /^rss_total_kb/ {r = $2} /^pss_total_kb/ {p = $2}
            /^rss_kb/ && $2 ~ e {er += $4} /^pss_kb/ && $2 ~ e {ep += $4}
            END {printf "%d %.1f %.1f %.1f %.1f", t, r/1024, p/1024, er/1024, ep/1024}' <<<"$out")")
    done
    local sorted
    sorted=$(printf '%s\n' "${lines[@]}" | sort -n)
    local min med max
    min=$(head -1 <<<"$sorted" | cut -d' ' -f1)
    max=$(tail -1 <<<"$sorted" | cut -d' ' -f1)
    med=$(sed -n "$(( (RUNS + 1) / 2 ))p" <<<"$sorted")
    read -r medt rss pss ersss epss <<<"$med"
    printf '%-12s %6s %6s %6s   %8s %8s   %8s %8s\n' "$name" "$min" "$medt" "$max" "$rss" "$pss" "$ersss" "$epss"
}

echo "== start-up to the main window under Xvfb ($RUNS starts each, ms) and resident memory ${SETTLE} s after it (MiB) =="
printf '%-12s %6s %6s %6s   %8s %8s   %8s %8s\n' program min median max "all RSS" "all PSS" "eng RSS" "eng PSS"
(
    cd "$ROOT/kestrix"
    KESTRIX_WINDOWS_DIR="$ROOT/windows" KESTRIX_SYSTEM_DIR="$ROOT/system" \
        KESTRIX_RUNTIME_DIR="$ROOT/run" QT_QPA_PLATFORM=xcb \
        run kestrix kestrix '^queen$' ./kestrix
)
for peer in knights gnome-chess; do
    if ! command -v "$peer" >/dev/null; then
        echo "$peer: skipped (not installed: apt-get install --no-install-recommends $peer)"
        continue
    fi
    case $peer in
    knights) QT_QPA_PLATFORM=xcb run knights knights 'gnuchess|stockfish|crafty|phalanx|hoichess' knights ;;
    gnome-chess) GDK_BACKEND=x11 run gnome-chess chess 'gnuchess|stockfish|crafty|phalanx|hoichess' gnome-chess ;;
    esac
done
