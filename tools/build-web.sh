#!/usr/bin/env bash
# Builds the web page into build-web/site/: index.html, its JavaScript, the
# viewer and the emulated PC in WebAssembly, and the demo issue (drawn by
# the same generators as the native build, taken from the native build in
# ${TVIEWTM_NATIVE_BUILD:-build}, which is configured when missing).
#   tools/build-web.sh        then: tools/serve-web.sh
set -euo pipefail
cd "$(dirname "$0")/.."
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}  # Debian's emscripten optimizer finds acorn there
for tool in emcmake em++ node; do
    command -v "$tool" > /dev/null || { echo "build-web: $tool is missing: tools/install-deps.sh --tests"; exit 2; }
done
native=${TVIEWTM_NATIVE_BUILD:-build}
[ -f "$native/CMakeCache.txt" ] || cmake -S . -B "$native" -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build "$native" --target mkfontrom mkdemo -j2
native=$(cd "$native" && pwd)
emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=MinSizeRel -DCMAKE_CXX_FLAGS_MINSIZEREL="-Oz -DNDEBUG" -DTVIEWTM_HOST_TOOLS="$native" > /dev/null
cmake --build build-web --target site -j2
echo "build-web: the page is in build-web/site/ (tools/serve-web.sh serves it)"
