# Sourced by the shell tests (and tools/idle_cpu.sh): a scratch folder that
# goes away on exit with the processes started for it, and an X server of the
# test's own.
#   harness NAME         NAME for messages; makes $tmp (/tmp/tviewtm-NAME-XXXXXX),
#                        removed on exit unless KEEP=1 (then its name is printed)
#   track PID...         killed, and waited for, on exit; `untrack PID` once
#                        the test has waited for it itself
#   start_xvfb [SCREEN]  Xvfb on a free display, DISPLAY exported; status 1 if
#                        it does not come up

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

