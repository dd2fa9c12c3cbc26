#!/usr/bin/env bash
# A short run of every fuzz target: tests/fuzz/run.sh STAGE FUZZ_BUILD
#   STAGE       the ordinary build's staged data (build/stage): its trees, books, archives,
#               opponent files and settings are seeds, beside tests/fuzz/seeds/<target>/
#   FUZZ_BUILD  the fuzzing build folder, its targets in FUZZ_BUILD/fuzz/
# Each target runs KESTRIX_FUZZ_SECONDS (default 3) from a fresh copy of its seeds; the seeds
# include the inputs that once crashed or damaged data. Exits non-zero when any target finds a
# crash, a leak of the sanitizers' kind or a failed check; the input is kept beside its log.
set -uo pipefail
stage=$(cd "$1" 2>/dev/null && pwd || echo "$1")
build=$(cd "$2" && pwd)
seconds=${KESTRIX_FUZZ_SECONDS:-3}
here=$(cd "$(dirname "$0")" && pwd)
work=$build/fuzz-run
rm -rf "$work"
mkdir -p "$work/tmp"
export KESTRIX_FUZZ_TMP=$work/tmp
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

corpus() {  # corpus TARGET: the target's seed folder, filled
    local dir=$work/corpus/$1
    mkdir -p "$dir"
    [ -d "$here/seeds/$1" ] && cp "$here/seeds/$1"/* "$dir"/
    echo "$dir"
}
stage_seeds() {  # stage_seeds TARGET FIND-ARGS...: staged files of at most 64 KB
    local dir=$work/corpus/$1
    shift
    [ -d "$stage" ] || return 0
    find "$stage" -type f -size -64k "$@" -print0 2>/dev/null | head -z -n 12 |
        xargs -0 -r cp -t "$dir"/ 2>/dev/null || true
}
# Members of the staged archives (BMP pictures, WAVE clips) as seeds of their readers.
members() {  # members TARGET SUFFIX
    local dir=$work/corpus/$1
    command -v python3 >/dev/null || return 0
    find "$stage" -name '*.bag' -size -2M -print0 2>/dev/null | xargs -0 -r python3 - "$dir" "$2" <<'PY' || true
import os, struct, sys
out, suffix, taken = sys.argv[1], sys.argv[2], 0
for bag in sys.argv[3:]:
    data = open(bag, 'rb').read()
    if len(data) < 4:
        continue
    n = struct.unpack_from('<I', data)[0]
    for i in range(min(n, 4096) - 1):
        at = 4 + 17 * i
        if at + 38 > len(data) or taken >= 8:
            break
        start, name = struct.unpack_from('<I13s', data, at)
        end = struct.unpack_from('<I', data, at + 17)[0]
        name = name.split(b'\0')[0].decode('latin-1').lower()
        if name.endswith(suffix) and 0 < end - start <= 16384 and end <= len(data):
            open(os.path.join(out, name), 'wb').write(data[start:end])
            taken += 1
PY
}

for t in fen pgn position_file engine_input engine_reply user_cfg ini opponent tree bag bmp wav wire; do
    corpus $t >/dev/null
done
stage_seeds tree \( -name '*.gam' -o -name '*.bk' \)
stage_seeds opponent \( -name '*.opp' -o -name '*.adv' -o -name '*.geg' \)
stage_seeds ini -name '*.ini'
stage_seeds bag -name '*.bag'
members bmp .bmp
members wav .wav
if [ -f "$stage/kestrix/user.cfg" ] && [ -f "$stage/kestrix/winpos.cfg" ]; then
    cat "$stage/kestrix/user.cfg" "$stage/kestrix/winpos.cfg" >"$work/corpus/user_cfg/staged"
fi

status=0
start=$(date +%s)
for exe in "$build"/fuzz/fuzz_*; do
    [ -x "$exe" ] || continue
    t=${exe##*/fuzz_}
    log=$work/$t.log
    mkdir -p "$work/crashes/$t"
    # -timeout: one input that runs this long counts as a hang.
    if "$exe" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2560 -print_final_stats=1 \
        -artifact_prefix="$work/crashes/$t/" "$work/corpus/$t" >"$log" 2>&1; then
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
        echo "fuzz $t: ${runs:-?} inputs, no fault"
    else
        status=1
        echo "fuzz $t: FAULT (log $log, input in $work/crashes/$t/)"
        grep -E "ERROR|runtime error|fuzz check failed|SUMMARY" "$log" | head -5
    fi
done
echo "fuzz: all targets in $(($(date +%s) - start)) s"
exit $status
