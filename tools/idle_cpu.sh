#!/usr/bin/env bash
# How much CPU the windowed viewer uses while it sits idle on a page: the
# viewer in its real window under Xvfb (default scale), left alone; its
# user + system time over a few seconds, as a share of one core.
#   tools/idle_cpu.sh [BUILD_DIR | TVIEWTM] [SECONDS]   (defaults: build-win, 10)
# Runs on the demo issue in BUILD_DIR/demo when it exists, else on the
# window test's fixture. Prints "idle CPU: N.N % of one core ...", then a
# line per thread: its wakeups a second (voluntary and involuntary context
# switches, /proc/PID/task/TID/status).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=${1:-$root/build-win}
[ -d "$bin" ] && bin=$bin/tviewtm
bin=$(cd "$(dirname "$bin")" && pwd)/$(basename "$bin")
seconds=${2:-10}
for tool in Xvfb xdotool; do
    command -v "$tool" > /dev/null || { echo "idle_cpu: $tool is not installed"; exit 2; }
done

# shellcheck source=../tests/support/harness.sh
. "$root/tests/support/harness.sh"
harness idle_cpu

demo=$(dirname "$bin")/demo
if [ -f "$demo/VORWORT.TXT" ]; then
    cp "$demo"/* "$tmp/"
    article=VORWORT.TXT
    what="demo issue"
else
    c++ -std=c++20 -O1 -I"$root" "$root/tests/window/mkfixture.cpp" "$root/tests/support/fixtures.cpp" "$root/formats/pcx_write.cpp" -o "$tmp/mkfixture"
    "$tmp/mkfixture" "$tmp"
    article=article.txt
    what="fixture article"
fi

start_xvfb || { echo "idle_cpu: Xvfb did not start"; exit 2; }

cd "$tmp"
"$bin" "$article" > /dev/null 2>&1 &
view_pid=$!
track "$view_pid"
wait_window '^tviewtm$' > /dev/null || { echo "idle_cpu: no window appeared"; exit 2; }
sleep 3  # past the fade in: from here on the viewer only polls

ticks() { awk '{ print $14 + $15 }' "/proc/$view_pid/stat"; }
# TID NAME SWITCHES, a line per thread.
switches() {
    for t in /proc/"$view_pid"/task/*; do
        awk -v tid="${t##*/}" '/^Name:/ { n = $2 } /ctxt_switches/ { s += $2 } END { print tid, n, s }' "$t/status"
    done
}
hz=$(getconf CLK_TCK)
t0=$(ticks)
switches > "$tmp/s0"
sleep "$seconds"
t1=$(ticks)
switches > "$tmp/s1"
awk -v d=$((t1 - t0)) -v hz="$hz" -v s="$seconds" -v w="$what" \
    'BEGIN { printf "idle CPU: %.2f %% of one core over %d s (%s, utime+stime)\n", 100 * d / hz / s, s, w }'
awk -v s="$seconds" -v pid="$view_pid" 'NR == FNR { s0[$1] = $3; next }
    ($1 in s0) { printf "  thread %s (%s%s): %.1f wakeups a second\n", $1, $2, $1 == pid ? ", main" : "", ($3 - s0[$1]) / s }' \
    "$tmp/s0" "$tmp/s1"
