#!/usr/bin/env bash
# Installs what is missing, builds, and opens the viewer on the demo article.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# Only what the demo needs: the viewer and its pictures and article.
cmake --build build -j"$(nproc)" --target tviewtm demo_assets
cd build/demo
exec ../tviewtm ARTICLE.TXT
