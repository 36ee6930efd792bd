# Sourced by the web test and the web figures: serve_site DIR LOG starts
# Python's http.server on 127.0.0.1 on a port it takes itself, in the
# background, and sets server_pid and port (port empty if it did not start).
serve_site() {
    (cd "$1" && exec python3 -u -m http.server --bind 127.0.0.1 0) > "$2" 2>&1 &
    server_pid=$!
    port=""
    for _ in $(seq 100); do
        port=$(sed -n 's/.*port \([0-9][0-9]*\).*/\1/p' "$2" | head -1)
        [ -n "$port" ] && break
        sleep 0.1
    done
}
