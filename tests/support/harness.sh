# Sourced by the shell tests (and tools/idle_cpu.sh): a scratch folder that
# goes away on exit with the processes started for it, an X server of the
# test's own, and skips that say why (and fail under CI).
#   harness NAME         NAME for messages; makes $tmp (/tmp/tviewtm-NAME-XXXXXX),
#                        removed on exit unless KEEP=1 (then its name is printed)
#   track PID...         killed, and waited for, on exit; `untrack PID` once
#                        the test has waited for it itself
#   start_xvfb [SCREEN]  Xvfb on a free display, DISPLAY exported; status 1 if
#                        it does not come up
#   under_ci, missing TOOL..., skip REASON, wait_window CLASS, await_end PID: below

harness() {
    harness_name=$1
    tmp=$(mktemp -d "/tmp/tviewtm-$1-XXXXXX")
    harness_pids=()
    trap harness_cleanup EXIT
}

track() { harness_pids+=("$@"); }
untrack() {
    local p kept=()
    for p in "${harness_pids[@]}"; do [ "$p" = "$1" ] || kept+=("$p"); done
    harness_pids=("${kept[@]}")
}

harness_cleanup() {
    local p i
    for ((i = ${#harness_pids[@]} - 1; i >= 0; i--)); do kill "${harness_pids[i]}" 2> /dev/null || true; done
    # A dying Xvfb removes its socket on the way out: let it finish before a
    # next run takes the same display number.
    for p in "${harness_pids[@]}"; do wait "$p" 2> /dev/null || true; done
    if [ "${KEEP:-0}" = 1 ]; then
        echo "$harness_name: work folder kept: $tmp"
    else
        rm -rf "$tmp"
    fi
}

# -noreset: else the server resets each time its last client leaves (every
# xdotool call does) and refuses a client that connects during the reset.
start_xvfb() {
    Xvfb -displayfd 3 -screen 0 "${1:-1280x1024x24}" -nolisten tcp -noreset 3> "$tmp/display" 2> "$tmp/xvfb.log" &
    track $!
    local _
    for _ in $(seq 100); do [ -s "$tmp/display" ] && break; sleep 0.1; done
    [ -s "$tmp/display" ] || return 1
    DISPLAY=:$(head -1 "$tmp/display")
    export DISPLAY
}

# Under CI (CI set, and not "false" or "0") every tool is installed by the
# test command itself: a missing one is a failure, never a skip.
under_ci() { [ -n "${CI:-}" ] && [ "$CI" != false ] && [ "$CI" != 0 ]; }

# The first TOOL not on the PATH, printed; status 1 when all are there.
missing() {
    local t
    for t in "$@"; do
        command -v "$t" > /dev/null 2>&1 || { echo "$t"; return 0; }
    done
    return 1
}

# skip REASON: under CI a failure (exit 1); elsewhere one line "NAME: SKIP:
# REASON", also added to the file $TVIEWTM_SKIPS names (tools/test-all.sh
# lists them at the end).
skip() {
    if under_ci; then
        echo "$harness_name: FAILED: $1 (under CI nothing is skipped)"
        exit 1
    fi
    echo "$harness_name: SKIP: $1"
    if [ -n "${TVIEWTM_SKIPS:-}" ]; then echo "$harness_name: $1" >> "$TVIEWTM_SKIPS"; fi
}

# wait_window CLASS [TENTHS]: the id of the first visible window of that
# class (a pattern, as xdotool takes it), printed once it is there; status 1
# when none came within TENTHS tenths of a second (default 100).
wait_window() {
    local _ id
    for _ in $(seq "${2:-100}"); do
        id=$(xdotool search --onlyvisible --class "$1" 2> /dev/null | head -1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}

# await_end PID [TENTHS]: waits until the tracked child PID has ended and
# untracks it, its exit status in $status; status 1 when it still ran after
# TENTHS tenths of a second (default 50).
await_end() {
    local _
    for _ in $(seq "${2:-50}"); do kill -0 "$1" 2> /dev/null || break; sleep 0.1; done
    kill -0 "$1" 2> /dev/null && return 1
    status=0
    wait "$1" || status=$?
    untrack "$1"
}
