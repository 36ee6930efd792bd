#!/usr/bin/env bash
# Builds everything and runs every test: the unit and story tests, the same
# suite under ASan+UBSan, the fuzz targets, the soak, the window test under
# Xvfb, the first command's routes, the web page in headless chromium and the
# DOS build in DOSBox. Under CI (.ci/run sets CI=true) nothing may be
# skipped; elsewhere each skip says why on one line, and the list of them
# ends the run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh --tests
jobs=2
TVIEWTM_SKIPS=$(mktemp /tmp/tviewtm-skips-XXXXXX)
export TVIEWTM_SKIPS
logs=$(mktemp -d /tmp/tviewtm-test-all-XXXXXX)
skipped() {
  if [[ -s $TVIEWTM_SKIPS ]]; then
    echo "skipped:"
    sed 's/^/  /' "$TVIEWTM_SKIPS"
  fi
  rm -rf "$TVIEWTM_SKIPS" "$logs"
}
trap skipped EXIT
# ctest's skipped tests (GoogleTest's GTEST_SKIP, a script's status 77) join the list.
ctest_all() {  # BUILD_DIR [ctest options]
  local dir=$1
  shift
  ctest --test-dir "$dir" --output-on-failure "$@" | tee "$logs/ctest.log"
  sed -En 's/^[[:space:]]*[0-9]+ - (.*) \(Skipped\)$/ctest in '"$dir"': \1/p' "$logs/ctest.log" >> "$TVIEWTM_SKIPS"
}

echo "== build and test (the DOS build's DOSBox test runs here too)"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo > "$logs/cmake.log" || { cat "$logs/cmake.log"; exit 1; }
grep -i 'skip' "$logs/cmake.log" || true
cmake --build build -j$jobs
ctest_all build -j$jobs

echo "== ASan + UBSan"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DTVIEWTM_SANITIZE=ON > "$logs/cmake.log" ||
  { cat "$logs/cmake.log"; exit 1; }
cmake --build build-asan -j$jobs
ASAN_OPTIONS=detect_leaks=1 ctest_all build-asan -j$jobs

echo "== fuzzing"
FUZZ_SECONDS=${FUZZ_SECONDS:-60} sh fuzz/run.sh build-fuzz
echo "== soak: ${SOAK_RUNS:-3000} random sessions"
SOAK_RUNS=${SOAK_RUNS:-3000} ctest_all build -R '^Soak\.' --timeout 1200
echo "== window under Xvfb"
bash tests/window/window_test.sh build
bash tests/window/plomvex_window_test.sh build
echo "== tools/run-demo.sh: the site served without a display, the window with one"
bash tests/run_demo/run_demo_test.sh build
echo "== the web page in headless chromium"
bash tests/web/web_test.sh build
echo "== the web page's soak (short under CI)"
bash tests/web/web_test.sh build soak
echo "== an issue published with tvmag site, in headless chromium"
bash tests/web/site_test.sh build
echo "all tests passed"
