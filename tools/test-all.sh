#!/usr/bin/env bash
# Builds everything and runs every test: the unit and story tests, the same
# suite under ASan+UBSan, the fuzz targets, the soak, the window test under
# Xvfb, the first command's routes, the web page in headless chromium and the
# DOS build in DOSBox.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh --tests
jobs=2

echo "== build and test (the DOS build's DOSBox test runs here too, when its toolchain works)"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j$jobs
ctest --test-dir build --output-on-failure -j$jobs

echo "== ASan + UBSan"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DTVIEWTM_SANITIZE=ON >/dev/null
cmake --build build-asan -j$jobs
ASAN_OPTIONS=detect_leaks=1 ctest --test-dir build-asan --output-on-failure -j$jobs

if [[ -x fuzz/run.sh ]]; then
  echo "== fuzzing"
  FUZZ_SECONDS=${FUZZ_SECONDS:-60} fuzz/run.sh build-fuzz
fi
echo "== soak: ${SOAK_RUNS:-3000} random sessions"
SOAK_RUNS=${SOAK_RUNS:-3000} ctest --test-dir build -R '^Soak\.' --timeout 1200 --output-on-failure
if [[ -x tests/window/window_test.sh ]]; then
  echo "== window under Xvfb"
  tests/window/window_test.sh build
  tests/window/plomvex_window_test.sh build
fi
echo "== tools/run-demo.sh: the site served without a display, the window with one"
tests/run_demo/run_demo_test.sh build
if [[ -x tests/web/web_test.sh ]]; then
  echo "== the web page in headless chromium"
  tests/web/web_test.sh build
  echo "== the web page's soak (short under CI)"
  tests/web/web_test.sh build soak
  echo "== an issue published with tvmag site, in headless chromium"
  tests/web/site_test.sh build
fi
echo "all tests passed"
