#!/usr/bin/env bash
# Times `tvmag pages` and `tvmag check` on a 600-line article (24 pages of
# marked-up text) with the demo issue's pictures. Usage:
#   tools/tvmag_measure.sh [BUILD_DIR] [RUNS]
set -euo pipefail
build=${1:-build}
runs=${2:-5}
tvmag=$(realpath "$build/tvmag")
demo=$(realpath "$build/demo")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for ((i = 0; i < 600; ++i)); do
  printf '^%d%03d ^Alorem ipsum dolor sit amet, ^3consectetur^5 adipiscing elit, sed do eiusmod\n' $((i % 10)) "$i"
done > "$work/ARTICLE.TXT"

best() {  # best wall time in ms of RUNS runs of the command
  local best_ms=""
  for ((r = 0; r < runs; ++r)); do
    local t0 t1
    t0=$(date +%s%N)
    "$@" > /dev/null
    t1=$(date +%s%N)
    local ms=$(((t1 - t0) / 1000000))
    [[ -z $best_ms || $ms -lt $best_ms ]] && best_ms=$ms
  done
  echo "$best_ms"
}

echo "tvmag pages, 600 lines (24 pages): $(best "$tvmag" pages --drive "$demo" "$work/ARTICLE.TXT" -o "$work/out") ms (best of $runs)"
echo "  $(ls "$work/out"/page-*.png | wc -l) PNG files"
echo "tvmag check, 600 lines:            $(best "$tvmag" check --drive "$demo" "$work/ARTICLE.TXT") ms (best of $runs)"
