#!/bin/sh
# Builds the fuzz targets with clang and runs each for a bounded time.
#   fuzz/run.sh [BUILD_DIR [TARGET...]]
#   FUZZ_SECONDS  seconds per target (default 60 under CI, 600 elsewhere)
#   FUZZ_JOBS     parallel build jobs (default 2)
# Corpora grow in BUILD_DIR/fuzz/corpus, crash inputs land in
# BUILD_DIR/fuzz/artifacts, full logs in BUILD_DIR/fuzz/logs. The exit
# status is non-zero when a target crashed, hung or failed a check.
set -u
here=$(cd "$(dirname "$0")" && pwd)
src=$(dirname "$here")
build=${1:-$src/build-fuzz}
[ $# -gt 0 ] && shift
targets=${*:-"text pcx vesa script"}
if [ -n "${CI:-}" ]; then default_seconds=60; else default_seconds=600; fi
seconds=${FUZZ_SECONDS:-$default_seconds}

CC=clang CXX=clang++ cmake -S "$src" -B "$build" >/dev/null || exit 2
cmake --build "$build" --target fuzz -j "${FUZZ_JOBS:-2}" >"$build/fuzz-build.log" 2>&1 || {
    tail -30 "$build/fuzz-build.log"
    exit 2
}
out=$build/fuzz
mkdir -p "$out/logs" "$out/artifacts"

max_len() {
    case $1 in
        text) echo 16384 ;;  # room for the whole 600-line table
        pcx) echo 16384 ;;
        vesa) echo 1024 ;;   # a card: OEM text and 24 modes
        *) echo 4096 ;;
    esac
}

failed=0
printf '%-8s %12s %8s %8s %10s  %s\n' target executions cov ft exec/s result
for t in $targets; do
    corpus=$out/corpus/$t
    mkdir -p "$corpus"
    log=$out/logs/$t.log
    timeout $((seconds + 120)) "$out/fuzz_$t" -max_total_time="$seconds" -timeout=10 \
        -max_len="$(max_len "$t")" -print_final_stats=1 -artifact_prefix="$out/artifacts/$t-" \
        "$corpus" "$out/seeds/$t" >"$log" 2>&1
    rc=$?
    line=$(grep -E '^#[0-9]+.*(DONE|cov:)' "$log" | tail -1)
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    cov=$(echo "$line" | sed -n 's/.* cov: \([0-9]*\).*/\1/p')
    ft=$(echo "$line" | sed -n 's/.* ft: \([0-9]*\).*/\1/p')
    eps=$(echo "$line" | sed -n 's/.* exec\/s: \([0-9]*\).*/\1/p')
    if [ $rc -eq 0 ]; then result=ok; else result="FAILED (status $rc, see $log)"; failed=1; fi
    printf '%-8s %12s %8s %8s %10s  %s\n' "$t" "${runs:-?}" "${cov:-?}" "${ft:-?}" "${eps:-?}" "$result"
    [ $rc -eq 0 ] || grep -E 'ERROR|check failed|runtime error|Test unit written' "$log" | head -5
done
exit $failed
