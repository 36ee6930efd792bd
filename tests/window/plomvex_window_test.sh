#!/usr/bin/env bash
# plomvex in the real window under Xvfb against a headless run of the same
# input: the window is titled after the issue, shows exactly the headless
# screenshot of the list and, after Down and Enter, of the second article
# in the viewer, stays open while one program hands the screen to the
# other, and Escape twice (the viewer, then the list) ends with status 0.
#   tests/window/plomvex_window_test.sh [BUILD_DIR | PLOMVEX]   (default: build)
# Exits 0 when it passes, and also when a tool it needs is missing (it says
# SKIP and which), except under CI, where that fails; 1 on failure.
set -u
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
bin=${1:-$root/build}
[ -d "$bin" ] && bin=$bin/plomvex

# shellcheck source=../support/harness.sh
. "$root/tests/support/harness.sh"
harness plomvex_window_test
if tool=$(missing Xvfb xdotool import compare c++); then
    skip "$tool is not installed"
    exit 0
fi
[ -x "$bin" ] || { echo "plomvex_window_test: FAILED: no program at $bin"; exit 1; }
bin=$(cd "$(dirname "$bin")" && pwd)/$(basename "$bin")
fail() {
    echo "plomvex_window_test: FAILED: $*"
    for f in "$tmp"/win/err.txt "$tmp"/head/err.txt; do [ -s "$f" ] && sed 's/^/  | /' "$f"; done
    exit 1
}

# The fixture: the test pictures, an article of three pages, and a contents
# file naming two articles in it (the second a copy).
c++ -std=c++20 -O1 -I"$root" "$here/mkfixture.cpp" "$root/tests/support/fixtures.cpp" "$root/formats/pcx_write.cpp" -o "$tmp/mkfixture" ||
    fail "cannot build the fixture generator"
for d in win head; do
    mkdir "$tmp/$d" && "$tmp/mkfixture" "$tmp/$d" || fail "cannot write the fixture"
    sed 's/window article/second article/' "$tmp/$d/article.txt" > "$tmp/$d/second.txt"
    printf 'name=BITPOST Nr. 3\r\narticle.txt\tDer erste Artikel\r\nsecond.txt\tDer zweite Artikel\r\n' > "$tmp/$d/CONTENTS.TXT"
done

start_xvfb || fail "Xvfb did not start"

cd "$tmp/win"
TVIEWTM_SCALE=1 "$bin" > out.txt 2> err.txt &
pid=$!
track "$pid"
id=$(wait_window '^plomvex$') || fail "no window appeared"
title=$(xdotool getwindowname "$id")
[ "$title" = "plomvex — BITPOST Nr. 3" ] || fail "the window is titled '$title'"

sleep 2.5                                   # fade in
xdotool mousemove --window "$id" 600 380
sleep 0.5
import -window "$id" "$tmp/list.png" || fail "cannot capture the list"
xdotool windowfocus "$id" 2> /dev/null
sleep 0.2
xdotool key Down
sleep 0.3
xdotool key Return
sleep 3.5                                   # fade out, the viewer's fade in
xdotool mousemove --window "$id" 600 381
sleep 0.3
xdotool mousemove --window "$id" 600 380
sleep 0.5
import -window "$id" "$tmp/viewer.png" || fail "cannot capture the viewer"
xdotool search --onlyvisible --class '^plomvex$' 2> /dev/null | grep -qx "$id" || fail "the window did not stay open"
xdotool key Escape
sleep 3.5                                   # back to the list
kill -0 "$pid" 2> /dev/null || fail "plomvex ended with the viewer"
xdotool key Escape
await_end "$pid" || fail "plomvex did not end after Escape"
[ "$status" = 0 ] || fail "exit status $status after Escape"

# The same input, headless.
cd "$tmp/head"
cat > script.txt << 'EOF_SCRIPT'
wait 2000
mouse 600 380
wait 300
shot list.png
press down
wait 50
release down
wait 300
press enter
wait 50
release enter
wait 3500
mouse 600 380
wait 500
shot viewer.png
press esc
wait 50
release esc
wait 3500
press esc
wait 50
release esc
wait 3000
EOF_SCRIPT
"$bin" --headless --script script.txt > out.txt 2> err.txt || fail "the headless run failed"
for shot in list viewer; do
    ae=$(compare -metric AE "$tmp/head/$shot.png" "$tmp/$shot.png" null: 2>&1)
    if [ "$ae" != "0" ]; then
        cp "$tmp/$shot.png" "/tmp/plomvex_window_test-$shot-window.png"
        cp "$tmp/head/$shot.png" "/tmp/plomvex_window_test-$shot-headless.png"
        fail "the $shot: window and headless screenshot differ in $ae pixels (kept in /tmp/plomvex_window_test-*.png)"
    fi
done
echo "plomvex_window_test: passed"
