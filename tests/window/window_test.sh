#!/usr/bin/env bash
# The real window under Xvfb against a headless run of the same input: after
# paging forward and printing, the window shows exactly the headless
# screenshot, the printout is the same, and Escape ends the program with 0.
#   tests/window/window_test.sh [BUILD_DIR | TVIEWTM]   (default: build-win)
# Exits 0 when it passes, and also when Xvfb, xdotool or ImageMagick are
# missing (it says so); 1 on failure.
set -u
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
bin=${1:-$root/build-win}
[ -d "$bin" ] && bin=$bin/tviewtm

for tool in Xvfb xdotool import compare c++; do
    if ! command -v "$tool" > /dev/null; then
        echo "window_test: SKIPPED: $tool is not installed"
        exit 0
    fi
done
if [ ! -x "$bin" ]; then
    echo "window_test: FAILED: no program at $bin"
    exit 1
fi
bin=$(cd "$(dirname "$bin")" && pwd)/$(basename "$bin")

tmp=$(mktemp -d /tmp/tviewtm-window-XXXXXX)
xvfb_pid=""
view_pid=""
cleanup() {
    [ -n "$view_pid" ] && kill "$view_pid" 2> /dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2> /dev/null
    wait 2> /dev/null
    rm -rf "$tmp"
}
trap cleanup EXIT
fail() {
    echo "window_test: FAILED: $*"
    for f in "$tmp"/win/err.txt "$tmp"/head/err.txt; do [ -s "$f" ] && sed 's/^/  | /' "$f"; done
    exit 1
}

# The fixture: pictures and a three-page article, in two folders.
c++ -std=c++20 -O1 -I"$root" "$here/mkfixture.cpp" "$root/tools/pcx_write.cpp" -o "$tmp/mkfixture" ||
    fail "cannot build the fixture generator"
mkdir "$tmp/win" "$tmp/head"
"$tmp/mkfixture" "$tmp/win" && "$tmp/mkfixture" "$tmp/head" || fail "cannot write the fixture"

# An X server of our own on a free display.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3> "$tmp/display" 2> "$tmp/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$tmp/display" ] && break; sleep 0.1; done
[ -s "$tmp/display" ] || fail "Xvfb did not start"
export DISPLAY=:$(head -1 "$tmp/display")

# The window, at 1x so that its pixels are the picture's.
cd "$tmp/win"
TVIEWTM_SCALE=1 "$bin" article.txt > out.txt 2> err.txt &
view_pid=$!
id=""
for _ in $(seq 100); do
    id=$(xdotool search --onlyvisible --name '^tviewtm$' 2> /dev/null | head -1)
    [ -n "$id" ] && break
    sleep 0.1
done
[ -n "$id" ] || fail "no window appeared"

sleep 2.5                                   # fade in
xdotool mousemove --window "$id" 300 200
xdotool windowfocus "$id" 2> /dev/null
sleep 0.3
xdotool key Page_Down
sleep 1.5                                   # flash and redraw
xdotool mousemove --window "$id" 70 440     # the print button
sleep 0.3
xdotool click 1
sleep 1.5                                   # flash and printout
xdotool mousemove --window "$id" 300 200
sleep 0.7
import -window "$id" "$tmp/window.png" || fail "cannot capture the window"
xdotool key Escape
for _ in $(seq 50); do kill -0 "$view_pid" 2> /dev/null || break; sleep 0.1; done
kill -0 "$view_pid" 2> /dev/null && fail "the program did not end after Escape"
wait "$view_pid"
status=$?
view_pid=""
[ "$status" = 0 ] || fail "exit status $status after Escape"

# The same input, headless.
cd "$tmp/head"
cat > script.txt << 'EOF'
wait 2000
mouse 300 200
wait 300
press pgdn
wait 50
release pgdn
wait 1500
mouse 70 440
wait 300
button left down
wait 50
button left up
wait 1500
mouse 300 200
wait 700
shot headless.png
press esc
wait 50
release esc
wait 3000
EOF
"$bin" --headless --script script.txt article.txt > out.txt 2> err.txt || fail "the headless run failed"

ae=$(compare -metric AE "$tmp/head/headless.png" "$tmp/window.png" null: 2>&1)
if [ "$ae" != "0" ]; then
    cp "$tmp/window.png" /tmp/window_test-window.png
    cp "$tmp/head/headless.png" /tmp/window_test-headless.png
    fail "window and headless screenshot differ in $ae pixels (kept in /tmp/window_test-*.png)"
fi
[ -s "$tmp/win/printout-001.pdf" ] || fail "the window's click printed nothing"
# The PDFs differ in their creation time only: their text is compared.
if command -v pdftotext > /dev/null; then
    pdftotext "$tmp/win/printout-001.pdf" "$tmp/win.txt" && pdftotext "$tmp/head/printout-001.pdf" "$tmp/head.txt" &&
        cmp -s "$tmp/win.txt" "$tmp/head.txt" && [ -s "$tmp/win.txt" ] || fail "the printouts differ"
fi
[ -e "$tmp/win/printout-002.pdf" ] && fail "more than one printout"
echo "window_test: passed"
