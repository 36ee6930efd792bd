#!/usr/bin/env bash
# Installs what is missing, builds, and shows the demo issue: the magazine's
# main program (plomvex) in a window when there is a display, else the issue as a web site
# (`tvmag site`) served on 127.0.0.1 until Ctrl+C. Without a terminal (CI, a
# pipe) the site is made and named, not served.
#   tools/run-demo.sh [--window | --web]
#   TVIEWTM_BUILD=DIR: the build folder (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
route=auto
case "${1:-}" in
    --window) route=window ;;
    --web) route=web ;;
    "") ;;
    *) echo "usage: tools/run-demo.sh [--window | --web]" >&2; exit 2 ;;
esac
build=${TVIEWTM_BUILD:-build}
[ "$route" = auto ] && [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && route=web

configure() {
    [ -f "$build/CMakeCache.txt" ] && [ $# = 0 ] && return
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" > /dev/null
}

if [ "$route" != web ]; then
    tools/install-deps.sh
    configure
    build=$(cd "$build" && pwd)
    # Only what the demo needs: the main program with the viewer, and the issue.
    cmake --build "$build" -j"$(nproc)" --target plomvex demo_assets
    # Its messages shown as they come and kept, to tell a missing display.
    set +e
    { (cd "$build/demo" && exec "$build/plomvex") 2>&1 >&3 3>&- | tee "$build/run-demo.err" >&2; } 3>&1
    status=${PIPESTATUS[0]}
    set -e
    # SDL could not open a window after all: the web route, unless told not to.
    if [ "$route" = window ] || [ "$status" != 2 ] || ! grep -q "no display available" "$build/run-demo.err"; then
        exit "$status"
    fi
fi

# The web route: the viewer's page needs emscripten.
tools/install-deps.sh --web
if grep -q '^TVIEWTM_WEB:BOOL=ON' "$build/CMakeCache.txt" 2> /dev/null; then configure; else configure -DTVIEWTM_WEB=ON; fi
cmake --build "$build" -j"$(nproc)" --target tvmag demo_assets web_page > "$build/run-demo.log" 2>&1 ||
    { tail -20 "$build/run-demo.log"; echo "run-demo: the build failed (all of it: $build/run-demo.log)"; exit 1; }
build=$(cd "$build" && pwd)
site=$build/demo-site
"$build/tvmag" site "$build/demo" -o "$site" > "$build/run-demo.log" 2>&1 ||
    { cat "$build/run-demo.log"; echo "run-demo: tvmag site failed"; exit 1; }
pdf=$site/vorwort.pdf

if ! [ -t 0 ] || ! [ -t 1 ]; then
    cat << EOF
The demo issue as a web site (no window here):
  site      $site
  printout  $pdf
  serve it  tools/serve-web.sh $site
EOF
    exit 0
fi

. tools/web_server.sh
serve_site "$site" "$build/run-demo-server.log"
[ -n "$port" ] || { cat "$build/run-demo-server.log"; echo "run-demo: the web server did not start"; exit 1; }
trap 'kill "$server_pid" 2> /dev/null; wait "$server_pid" 2> /dev/null || true; echo; exit 0' INT TERM
cat << EOF
The demo issue as a web site (no window here):
  open      http://127.0.0.1:$port/
  remotely  ssh -L $port:127.0.0.1:$port $(id -un)@$(hostname), then open the address above
  site      $site
  printout  $pdf
Ctrl+C stops it.
EOF
wait "$server_pid"
