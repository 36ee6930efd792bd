#!/usr/bin/env bash
# Figures of the web page: the sizes of its WebAssembly and JavaScript, raw
# and gzip -9; then, in Debian's chromium (tools/web_figures.mjs), the time
# from navigation to the first frame of the fade-in and the page's CPU time
# over 10 s of idle reading. A measurement, not a test.
#   tools/web_figures.sh [RUNS] [IDLE_SECONDS]    (builds the page when missing)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
site=$root/build-web/site
export PUPPETEER_SKIP_DOWNLOAD=1
cd "$root"
[ -f "$site/tviewtm.wasm" ] || bash tools/build-web.sh > /dev/null
[ -f node_modules/.package-lock.json ] || npm ci --no-audit --no-fund > /dev/null

total_raw=0 total_gz=0
for f in tviewtm.wasm tviewtm.js front.js index.html; do
    raw=$(stat -c %s "$site/$f")
    gz=$(gzip -9c "$site/$f" | wc -c)
    printf '%-13s %7d bytes raw %7d gzip\n' "$f" "$raw" "$gz"
    total_raw=$((total_raw + raw)) total_gz=$((total_gz + gz))
    [ "$f" = front.js ] && printf '%-13s %7d bytes raw %7d gzip (WASM + JS)\n' "together" "$total_raw" "$total_gz"
done

server_pid=""
log=$(mktemp)
trap '[ -n "$server_pid" ] && kill "$server_pid" 2> /dev/null; rm -f "$log"' EXIT
. "$root/tools/web_server.sh"
serve_site "$site" "$log"
[ -n "$port" ] || { echo "web_figures: the web server did not start"; exit 1; }
cd "$root"
node tools/web_figures.mjs "http://127.0.0.1:$port/" "${1:-9}" "${2:-10}"
