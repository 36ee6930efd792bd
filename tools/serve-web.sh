#!/usr/bin/env bash
# Serves the web page (build-web/site, made by tools/build-web.sh) on
# 127.0.0.1 with Python's http.server and prints its address.
#   tools/serve-web.sh [PORT]     (default: 8000, or the next free port)
set -euo pipefail
site=$(cd "$(dirname "$0")/.." && pwd)/build-web/site
[ -f "$site/index.html" ] || { echo "serve-web: no $site/index.html: run tools/build-web.sh first"; exit 2; }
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
echo "serve-web: http://127.0.0.1:$port/   (another article: http://127.0.0.1:$port/index.html?article=PATH; Ctrl+C stops)"
cd "$site"
exec python3 -m http.server --bind 127.0.0.1 "$port"
