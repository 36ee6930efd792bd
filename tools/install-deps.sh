#!/usr/bin/env bash
# Installs the Debian packages the build, the demo and the tests need, if
# any is missing. Usage: tools/install-deps.sh [--tests | --web]
# (--web: what the web page needs, for tools/run-demo.sh without a display)
set -euo pipefail
pkgs=(cmake make g++ pkg-config libgtest-dev libbenchmark-dev libpng-dev zlib1g-dev
      libsdl2-dev libsdl2-image-dev console-data console-setup-linux
      libcairo2-dev libfontconfig-dev fonts-dejavu-core dpkg-dev)
if [[ "${1:-}" == "--tests" ]]; then
  pkgs+=(clang libclang-rt-14-dev xvfb xdotool imagemagick dosbox xauth openbox x11-utils
        poppler-utils man-db lintian python3
        emscripten chromium)  # the web page: built with emscripten, tested in chromium
  # Node.js and npm: the machine's own when there (its nodejs may bring npm).
  command -v node > /dev/null || pkgs+=(nodejs)
  command -v npm > /dev/null || pkgs+=(npm)
elif [[ "${1:-}" == "--web" ]]; then
  pkgs+=(emscripten python3)  # python3 serves the site
fi
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""
  [[ $(id -u) -ne 0 ]] && sudo="sudo"
  echo "installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
fi
