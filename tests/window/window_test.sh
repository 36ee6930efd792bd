#!/usr/bin/env bash
# The real window under Xvfb against a headless run of the same input: after
# paging forward and printing, the window shows exactly the headless
# screenshot, the printout is the same, and Escape ends the program with 0;
# a script played in the window gives the same shot, printout and end.
# Then, under a window manager (openbox): the wheel pages, the PC's pointer
# follows the host cursor at once when the window grows under it, stays on
# its spot of the picture through fullscreen and back, F5 starts the program
# again on the changed article, and the host cursor follows the pointer the
# program sets.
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

# shellcheck source=../support/harness.sh
. "$root/tests/support/harness.sh"
harness window_test
fail() {
    echo "window_test: FAILED: $*"
    for f in "$tmp"/win/err.txt "$tmp"/head/err.txt "$tmp"/wm/err.txt; do [ -s "$f" ] && sed 's/^/  | /' "$f"; done
    exit 1
}

# The fixture: pictures and a three-page article, in two folders.
c++ -std=c++20 -O1 -I"$root" "$here/mkfixture.cpp" "$root/tests/support/fixtures.cpp" "$root/formats/pcx_write.cpp" -o "$tmp/mkfixture" ||
    fail "cannot build the fixture generator"
# shellcheck disable=SC2046
c++ -std=c++20 -O1 "$here/clipboard.cpp" $(sdl2-config --cflags --libs) -o "$tmp/clipboard" ||
    fail "cannot build the clipboard reader"
mkdir "$tmp/win" "$tmp/head"
"$tmp/mkfixture" "$tmp/win" && "$tmp/mkfixture" "$tmp/head" || fail "cannot write the fixture"

# An X server of our own on a free display.
start_xvfb || fail "Xvfb did not start"

# The window, at 1x so that its pixels are the picture's.
# Starts the viewer at 1x in the current folder and waits for its window:
# view_pid and id.
open_window() {
    TVIEWTM_SCALE=1 "$bin" article.txt > out.txt 2> err.txt &
    view_pid=$!
    track "$view_pid"
    id=""
    for _ in $(seq 100); do
        id=$(xdotool search --onlyvisible --class '^tviewtm$' 2> /dev/null | head -1)
        [ -n "$id" ] && break
        sleep 0.1
    done
    [ -n "$id" ] || fail "no window appeared${1:+ $1}"
}

# Esc ends the program: its window closes and it exits with status 0.
close_window() {
    xdotool key Escape
    for _ in $(seq 50); do kill -0 "$view_pid" 2> /dev/null || break; sleep 0.1; done
    kill -0 "$view_pid" 2> /dev/null && fail "the program did not end after Escape${1:+ $1}"
    local status=0
    wait "$view_pid" || status=$?
    untrack "$view_pid"
    [ "$status" = 0 ] || fail "exit status $status after Escape${1:+ $1}"
}

cd "$tmp/win"
open_window ""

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
# Ctrl+C copies the screen's text: page 2 of the article.
xdotool key ctrl+c
sleep 0.3
"$tmp/clipboard" > "$tmp/clipboard.txt" || fail "cannot read the clipboard"
head -1 "$tmp/clipboard.txt" | grep -q '^Line 26 of the window article: page 2, colours and text' ||
    fail "Ctrl+C copied $(head -c 200 "$tmp/clipboard.txt")"
close_window ""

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
echo "window_test: window and headless run agree"

# The same script played in the window, in real time: the same shot and
# printout, and its run ends as the headless one does.
mkdir "$tmp/script"
"$tmp/mkfixture" "$tmp/script" || fail "cannot write the fixture"
cd "$tmp/script"
sed 's/^shot headless.png$/shot scripted.png/' "$tmp/head/script.txt" > script.txt
status=0
TVIEWTM_SCALE=1 "$bin" --script script.txt article.txt > out.txt 2> err.txt || status=$?
[ "$status" = 0 ] || fail "the scripted window ended with status $status: $(cat err.txt)"
[ -s scripted.png ] || fail "the scripted window took no shot"
same_png() { [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = 0 ]; }
same_png scripted.png "$tmp/head/headless.png" || fail "the scripted window's shot differs from the headless one"
if command -v pdftotext > /dev/null; then
    pdftotext printout-001.pdf "$tmp/script.txt" && cmp -s "$tmp/script.txt" "$tmp/head.txt" ||
        fail "the scripted window's printout differs"
fi
# A shot the window cannot take ends the run with the headless run's message and status.
printf 'shot early.png\n' > early.txt
status=0
TVIEWTM_SCALE=1 "$bin" --script early.txt article.txt > out.txt 2> err.txt || status=$?
[ "$status" = 2 ] && [ "$(cat err.txt)" = "tviewtm: line 1: no screenshot in text mode" ] ||
    fail "a scripted shot in text mode: status $status, '$(cat err.txt)'"
echo "window_test: the window plays a script as the headless run does"

# --- under a window manager ---
if ! command -v openbox > /dev/null || ! command -v xwininfo > /dev/null; then
    echo "window_test: passed (the part under a window manager SKIPPED: openbox or xwininfo is missing)"
    exit 0
fi
openbox > "$tmp/openbox.log" 2>&1 &
track $!
for _ in $(seq 50); do xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q 'window id' && break; sleep 0.1; done
sleep 0.5
mkdir "$tmp/wm" "$tmp/wmhead"
"$tmp/mkfixture" "$tmp/wm" && "$tmp/mkfixture" "$tmp/wmhead" || fail "cannot write the fixture"

# The client area's place on the screen and its size: X Y W H.
client() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
                             /^  Width/ {w=$NF} /^  Height/ {h=$NF} END {print x, y, w, h}'
}
mouse_at() { xdotool getmouselocation | sed 's/x:\([0-9-]*\) y:\([0-9-]*\).*/\1 \2/'; }
# The picture inside a capture of the client area at 1x: centred.
crop() { convert "$1" -crop "640x480+$((($2 - 640) / 2))+$((($3 - 480) / 2))" +repage "$4"; }
same() { # same NAME WINDOW.png HEADLESS.png
    local ae
    ae=$(compare -metric AE "$3" "$2" null: 2>&1)
    if [ "$ae" != "0" ]; then
        cp "$2" "/tmp/window_test-$1-window.png"
        cp "$3" "/tmp/window_test-$1-headless.png"
        fail "$1: window and headless picture differ in $ae pixels (kept in /tmp/window_test-$1-*.png)"
    fi
}

cd "$tmp/wm"
open_window "under the window manager"
title=$(xdotool getwindowname "$id")
[ "$title" = "tviewtm — article.txt" ] || fail "window title is '$title'"
# What the window manager draws: the UTF-8 name, even under the C locale.
net_name=$(LC_ALL=C.UTF-8 xprop -id "$id" _NET_WM_NAME)
[ "$net_name" = '_NET_WM_NAME(UTF8_STRING) = "tviewtm — article.txt"' ] || fail "the window manager gets '$net_name'"
sleep 2.5                                   # fade in
read -r ox oy _ _ <<< "$(client "$id")"
xdotool windowfocus "$id" 2> /dev/null
xdotool mousemove $((ox + 300)) $((oy + 200))
sleep 0.3
xdotool click 5                             # a wheel notch down: Page Down
sleep 1.5

# The cursor below the picture; the window grows under it. The PC's pointer
# must take the cursor's new place on the picture without a move.
xdotool mousemove $((ox + 150)) $((oy + 500))
sleep 0.3
xdotool windowsize "$id" 800 600
sleep 1
read -r ox oy cw ch <<< "$(client "$id")"
read -r cx cy <<< "$(mouse_at)"
px=$((cx - ox - (cw - 640) / 2))
py=$((cy - oy - (ch - 480) / 2))
[ "$px" -ge 13 ] && [ "$px" -le 135 ] && [ "$py" -ge 420 ] && [ "$py" -le 456 ] ||
    fail "after the resize the cursor is at picture ($px, $py), not over the print button (window ${cw}x${ch})"
import -window "$id" "$tmp/grown.png" || fail "cannot capture the window"
crop "$tmp/grown.png" "$cw" "$ch" "$tmp/a.png"

# Fullscreen and back with the cursor still: a click in fullscreen lands on
# the print button, and the pointer is where it was.
xdotool key alt+Return
sleep 1.5
xdotool click 1
sleep 2
xdotool key alt+Return
sleep 1.5
read -r ox oy cw ch <<< "$(client "$id")"
import -window "$id" "$tmp/back.png" || fail "cannot capture the window"
crop "$tmp/back.png" "$cw" "$ch" "$tmp/b.png"
[ -s printout-001.pdf ] || fail "the click in fullscreen did not print"

# F5 with a changed article: the program starts again and reads it; its
# mouse reset and position (0, 0) take the host cursor along.
printf '^2A new first line.\n^3And a second one.\n' > article.txt
xdotool key F5
sleep 3
read -r ox oy cw ch <<< "$(client "$id")"
read -r cx cy <<< "$(mouse_at)"
[ "$cx" = $((ox + (cw - 640) / 2)) ] && [ "$cy" = $((oy + (ch - 480) / 2)) ] ||
    fail "after F5 the host cursor is at ($cx, $cy), not on the pointer at the picture's corner"
import -window "$id" "$tmp/again.png" || fail "cannot capture the window"
crop "$tmp/again.png" "$cw" "$ch" "$tmp/c.png"
close_window "under the window manager"

cd "$tmp/wmhead"
cat > script.txt << END
wait 2000
mouse 300 200
wait 300
press pgdn
wait 50
release pgdn
wait 1500
mouse $px $py
wait 700
shot a.png
button left down
wait 50
button left up
wait 2000
shot b.png
END
"$bin" --headless --script script.txt article.txt > out.txt 2> err.txt
[ $? = 3 ] || fail "the headless run did not run on as expected"
printf '^2A new first line.\n^3And a second one.\n' > new.txt
printf 'wait 2500\nshot c.png\npress esc\nwait 50\nrelease esc\nwait 3000\n' > again.txt
"$bin" --headless --script again.txt new.txt > out.txt 2> err.txt || fail "the headless run of the new article failed"
same resize "$tmp/a.png" a.png
same fullscreen "$tmp/b.png" b.png
same restart "$tmp/c.png" c.png
# The PDFs differ in their creation time only: their text is compared.
pdftotext "$tmp/wm/printout-001.pdf" "$tmp/wm1.txt" && pdftotext printout-001.pdf "$tmp/wmhead1.txt" &&
    [ -s "$tmp/wm1.txt" ] && cmp -s "$tmp/wm1.txt" "$tmp/wmhead1.txt" || fail "the printouts under the window manager differ"
[ -e "$tmp/wm/printout-002.pdf" ] && fail "more than one printout under the window manager"
echo "window_test: passed"
