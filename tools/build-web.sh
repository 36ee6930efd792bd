#!/usr/bin/env bash
# Builds the web page into build-web/site/: index.html, its JavaScript, the
# viewer and the emulated PC in WebAssembly, and the demo issue in demo/.
# The page is built by the native build in ${TVIEWTM_NATIVE_BUILD:-build}
# (host/web/page.cmake, with Debian's emscripten; the build is configured,
# or switched to TVIEWTM_WEB=ON, when needed) and copied here.
#   tools/build-web.sh        then: tools/serve-web.sh
set -euo pipefail
cd "$(dirname "$0")/.."
for tool in emcmake em++ node; do
    command -v "$tool" > /dev/null || { echo "build-web: $tool is missing: tools/install-deps.sh --web"; exit 2; }
done
native=${TVIEWTM_NATIVE_BUILD:-build}
if [ ! -f "$native/CMakeCache.txt" ]; then
    cmake -S . -B "$native" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTVIEWTM_WEB=ON > /dev/null
elif ! grep -q '^TVIEWTM_WEB:BOOL=ON' "$native/CMakeCache.txt"; then
    cmake -S . -B "$native" -DTVIEWTM_WEB=ON > /dev/null
fi
cmake --build "$native" --target web_page -j2
rm -rf build-web/site
mkdir -p build-web
cp -r "$native/web-build/site" build-web/site
echo "build-web: the page is in build-web/site/ (tools/serve-web.sh serves it)"
