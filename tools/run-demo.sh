#!/usr/bin/env bash
# Installs what is missing, builds, and opens the viewer on the demo article.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
cd build/demo
exec ../tviewtm ARTICLE.TXT
