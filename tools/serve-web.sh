#!/usr/bin/env bash
# Serves a folder (a site made by `tvmag site`, or by default the web page
# of tools/build-web.sh in build-web/site) on 127.0.0.1 with Python's
# http.server and prints its address.
#   tools/serve-web.sh [DIR] [PORT]     (default port: 8000, or the next free one)
set -euo pipefail
site=$(cd "$(dirname "$0")/.." && pwd)/build-web/site
if [ $# -gt 0 ] && ! [[ "$1" =~ ^[0-9]+$ ]]; then
    site=$1
    shift
fi
[ -f "$site/index.html" ] ||
    { echo "serve-web: no $site/index.html: make a site with tvmag site, or the page with tools/build-web.sh"; exit 2; }
port=${1:-$(python3 -c '
import socket
for p in range(8000, 8100):
    s = socket.socket()
    try:
        s.bind(("127.0.0.1", p))
    except OSError:
        continue
    finally:
        s.close()
    print(p)
    break
')}
[ -n "$port" ] || { echo "serve-web: no free port in 8000..8099"; exit 2; }
echo "serve-web: http://127.0.0.1:$port/ serves $site   (Ctrl+C stops)"
cd "$site"
exec python3 -m http.server --bind 127.0.0.1 "$port"
