#!/usr/bin/env bash
# The real window under Xvfb against a headless run of the same input: at
# rest it sleeps; at each step of paging forward and printing, the window comes to show exactly
# the headless screenshot (captured until it does, or a deadline passes),
# Ctrl+C copies the page's text, F12 writes the headless screenshot, the
# printout is the same, and Escape ends the program with 0; a script played
# in the window gives the same shot, printout and end. Then, under a window
# manager (openbox): the wheel pages, the PC's pointer follows the host
# cursor at once when the window grows under it, stays on its spot of the
# picture through fullscreen and back, F5 starts the program again on the
# changed article, the host cursor follows the pointer the program sets, and
# closing the window in the middle of a printout ends the program without
# writing half of it.
#   tests/window/window_test.sh [BUILD_DIR | TVIEWTM]   (default: build-win)
# Exits 0 when it passes, and also when a tool it needs is missing (it says
# SKIP and which), except under CI, where that fails; 1 on failure.
set -u
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
bin=${1:-$root/build-win}
[ -d "$bin" ] && bin=$bin/tviewtm

# shellcheck source=../support/harness.sh
. "$root/tests/support/harness.sh"
harness window_test
if tool=$(missing Xvfb xdotool import compare convert c++ sdl2-config pdftotext openbox xwininfo xprop); then
    skip "$tool is not installed"
    exit 0
fi
if [ ! -x "$bin" ]; then
    echo "window_test: FAILED: no program at $bin"
    exit 1
fi
bin=$(cd "$(dirname "$bin")" && pwd)/$(basename "$bin")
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
    id=$(wait_window '^tviewtm$') || fail "no window appeared${1:+ $1}"
}

# Esc ends the program: its window closes and it exits with status 0.
close_window() {
    xdotool key Escape
    local status
    await_end "$view_pid" || fail "the program did not end after Escape${1:+ $1}"
    [ "$status" = 0 ] || fail "exit status $status after Escape${1:+ $1}"
}

# wait_for NAME REF [W H]: captures the window until it equals REF, pixel
# for pixel (with W H: the picture centred in a client area of W x H), or
# 20 s pass. What a slow machine delays, the loop waits for.
wait_for() {
    local name=$1 ref=$2 ae deadline=$((SECONDS + 20))
    while :; do
        kill -0 "$view_pid" 2> /dev/null || fail "$name: the program has ended"
        import -window "$id" "$tmp/$name.png" 2> /dev/null || fail "$name: cannot capture the window"
        [ $# -gt 2 ] && crop "$tmp/$name.png" "$3" "$4" "$tmp/$name.png"
        ae=$(compare -metric AE "$ref" "$tmp/$name.png" null: 2>&1)
        [ "$ae" = 0 ] && return 0
        if [ $SECONDS -ge $deadline ]; then
            cp "$tmp/$name.png" "/tmp/window_test-$name-window.png"
            cp "$ref" "/tmp/window_test-$name-headless.png"
            fail "$name: window and headless picture differ in $ae pixels (kept in /tmp/window_test-$name-*.png)"
        fi
        sleep 0.2
    done
}
# wait_until WHAT COMMAND...: runs COMMAND until it succeeds, or fails with
# WHAT after 20 s.
wait_until() {
    local what=$1 deadline=$((SECONDS + 20))
    shift
    until "$@"; do
        [ $SECONDS -ge $deadline ] && fail "$what"
        sleep 0.2
    done
}
# The picture inside a capture of the client area at 1x: centred.
crop() { convert "$1" -crop "640x480+$((($2 - 640) / 2))+$((($3 - 480) / 2))" +repage "$4"; }

# The input headless first, with a shot after each step: the window must
# come to each of them in turn before its next step.
cd "$tmp/head"
cat > script.txt << 'END'
wait 2000
shot faded.png
mouse 300 200
wait 300
shot first.png
press pgdn
wait 50
release pgdn
wait 1500
shot paged.png
mouse 70 440
wait 300
shot onprint.png
button left down
wait 50
button left up
wait 1500
shot printed.png
mouse 300 200
wait 700
shot headless.png
press esc
wait 50
release esc
wait 3000
END
"$bin" --headless --script script.txt article.txt > out.txt 2> err.txt || fail "the headless run failed"

cd "$tmp/win"
open_window ""
wait_for faded "$tmp/head/faded.png"          # faded in, the pointer at the top left
# At rest, waiting for input, the window sleeps: two seconds take a handful
# of passes of its loop and of hand-overs to the program at most. SIGUSR1
# has it say its counts.
counts() {
    kill -USR1 "$view_pid"
    sleep 0.2
    tail -1 err.txt | sed -n 's/^tviewtm: \([0-9]*\) passes, \([0-9]*\) hand-overs$/\1 \2/p'
}
read -r p0 h0 <<< "$(counts)"
[ -n "${p0:-}" ] || fail "no counts after SIGUSR1"
for _ in $(seq 20); do                        # at rest: a few tenths without a hand-over
    sleep 0.3
    read -r p1 h1 <<< "$(counts)"
    [ "$h1" = "$h0" ] && break
    p0=$p1 h0=$h1
done
sleep 2
read -r p1 h1 <<< "$(counts)"
[ -n "${p1:-}" ] || fail "no counts after SIGUSR1"
[ $((p1 - p0)) -le 5 ] && [ $((h1 - h0)) -le 5 ] ||
    fail "2 s at rest took $((p1 - p0)) passes of the loop and $((h1 - h0)) hand-overs"
echo "window_test: at rest: $((p1 - p0)) passes of the loop, $((h1 - h0)) hand-overs in 2 s"
xdotool mousemove --window "$id" 300 200
xdotool windowfocus "$id" 2> /dev/null
wait_for first "$tmp/head/first.png"          # faded in, the pointer moved
xdotool key Page_Down
wait_for paged "$tmp/head/paged.png"          # flashed and redrawn
xdotool mousemove --window "$id" 70 440       # the print button
wait_for onprint "$tmp/head/onprint.png"
xdotool click 1
wait_for printed "$tmp/head/printed.png"      # flashed and printed
xdotool mousemove --window "$id" 300 200
wait_for window "$tmp/head/headless.png"
# Ctrl+C copies the screen's text: page 2 of the article.
copied() {
    "$tmp/clipboard" > "$tmp/clipboard.txt" 2> /dev/null &&
        head -1 "$tmp/clipboard.txt" | grep -q '^Line 26 of the window article: page 2, colours and text'
}
xdotool key ctrl+c
wait_until "Ctrl+C copied something else: $(head -c 200 "$tmp/clipboard.txt" 2> /dev/null)" copied
# F12 writes the PC's picture as it is: the headless shot of this moment.
xdotool key F12
wait_until "F12 wrote no screenshot: $(cat err.txt)" grep -q "^tviewtm: screenshot written to shot-001.png$" err.txt
ae=$(compare -metric AE shot-001.png "$tmp/head/headless.png" null: 2>&1)
[ "$ae" = 0 ] || fail "the F12 screenshot differs from the headless one in $ae pixels"
close_window ""

[ -s "$tmp/win/printout-001.pdf" ] || fail "the window's click printed nothing"
# The PDFs differ in their creation time only: their text is compared.
pdftotext "$tmp/win/printout-001.pdf" "$tmp/win.txt" && pdftotext "$tmp/head/printout-001.pdf" "$tmp/head.txt" &&
    cmp -s "$tmp/win.txt" "$tmp/head.txt" && [ -s "$tmp/win.txt" ] || fail "the printouts differ"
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
pdftotext printout-001.pdf "$tmp/script.txt" && cmp -s "$tmp/script.txt" "$tmp/head.txt" ||
    fail "the scripted window's printout differs"
# A shot the window cannot take ends the run with the headless run's message and status.
printf 'shot early.png\n' > early.txt
status=0
TVIEWTM_SCALE=1 "$bin" --script early.txt article.txt > out.txt 2> err.txt || status=$?
[ "$status" = 2 ] && [ "$(cat err.txt)" = "tviewtm: line 1: no screenshot in text mode" ] ||
    fail "a scripted shot in text mode: status $status, '$(cat err.txt)'"
echo "window_test: the window plays a script as the headless run does"

# --- under a window manager ---
openbox > "$tmp/openbox.log" 2>&1 &
track $!
wait_until "openbox did not start" eval "xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q 'window id'"
mkdir "$tmp/wm" "$tmp/wmhead"
"$tmp/mkfixture" "$tmp/wm" && "$tmp/mkfixture" "$tmp/wmhead" || fail "cannot write the fixture"

# The client area's place on the screen and its size: X Y W H.
client() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
                             /^  Width/ {w=$NF} /^  Height/ {h=$NF} END {print x, y, w, h}'
}
sized() { read -r ox oy cw ch <<< "$(client "$id")"; [ "$cw $ch" = "$1 $2" ]; }
mouse_at() { xdotool getmouselocation | sed 's/x:\([0-9-]*\) y:\([0-9-]*\).*/\1 \2/'; }
# headless NAME.png SCRIPT-LINES...: the headless run's shot at the end of
# the lines (the run goes on, and is stopped).
headless() {
    local shot=$1
    shift
    (cd "$tmp/wmhead" && printf '%s\n' "$@" "shot $shot" > "$shot.txt" &&
        "$bin" --headless --script "$shot.txt" article.txt > out.txt 2> err.txt; [ $? = 3 ]) ||
        fail "the headless run for $shot did not run on as expected"
    echo "$tmp/wmhead/$shot"
}
faded=(wait\ 2000)
paged=("${faded[@]}" "mouse 300 200" "wait 300" "press pgdn" "wait 50" "release pgdn" "wait 1500")

cd "$tmp/wm"
open_window "under the window manager"
title=$(xdotool getwindowname "$id")
[ "$title" = "tviewtm — article.txt" ] || fail "window title is '$title'"
# What the window manager draws: the UTF-8 name, even under the C locale.
net_name=$(LC_ALL=C.UTF-8 xprop -id "$id" _NET_WM_NAME)
[ "$net_name" = '_NET_WM_NAME(UTF8_STRING) = "tviewtm — article.txt"' ] || fail "the window manager gets '$net_name'"
read -r ox oy cw ch <<< "$(client "$id")"
wait_for wm-faded "$(headless faded.png "${faded[@]}")" "$cw" "$ch"
xdotool windowfocus "$id" 2> /dev/null
xdotool mousemove $((ox + 300)) $((oy + 200))
xdotool click 5                             # a wheel notch down: Page Down
wait_for wm-paged "$(headless paged.png "${paged[@]}")" "$cw" "$ch"

# The cursor below the picture; the window grows under it. The PC's pointer
# must take the cursor's new place on the picture without a move.
xdotool mousemove $((ox + 150)) $((oy + 500))
xdotool windowsize "$id" 800 600
wait_until "the window did not grow to 800 x 600" sized 800 600
read -r cx cy <<< "$(mouse_at)"
px=$((cx - ox - (cw - 640) / 2))
py=$((cy - oy - (ch - 480) / 2))
[ "$px" -ge 13 ] && [ "$px" -le 135 ] && [ "$py" -ge 420 ] && [ "$py" -le 456 ] ||
    fail "after the resize the cursor is at picture ($px, $py), not over the print button (window ${cw}x${ch})"
grown=("${paged[@]}" "mouse $px $py" "wait 700")
wait_for resize "$(headless grown.png "${grown[@]}")" "$cw" "$ch"

# Fullscreen and back with the cursor still: a click in fullscreen lands on
# the print button, and the pointer is where it was.
xdotool key alt+Return
wait_until "no fullscreen after Alt+Enter" eval '! sized 800 600'
xdotool click 1
wait_until "the click in fullscreen did not print" test -s printout-001.pdf
clicked=$(headless clicked.png "${grown[@]}" "button left down" "wait 50" "button left up" "wait 2000")
xdotool key alt+Return
wait_until "no window after Alt+Enter again" sized 800 600
wait_for back "$clicked" 800 600

# F5 with a changed article: the program starts again and reads it; its
# mouse reset and position (0, 0) take the host cursor along.
printf '^2A new first line.\n^3And a second one.\n' > article.txt
cp article.txt "$tmp/wmhead/new.txt"
(cd "$tmp/wmhead" && printf 'wait 2500\nshot again.png\n' > again.txt &&
    "$bin" --headless --script again.txt new.txt > out.txt 2> err.txt; [ $? = 3 ]) ||
    fail "the headless run of the new article did not run on as expected"
xdotool key F5
wait_for restart "$tmp/wmhead/again.png" 800 600
at_corner() {
    read -r cx cy <<< "$(mouse_at)"
    [ "$cx" = $((ox + (cw - 640) / 2)) ] && [ "$cy" = $((oy + (ch - 480) / 2)) ]
}
wait_until "after F5 the host cursor is at ($cx, $cy), not on the pointer at the picture's corner" at_corner
close_window "under the window manager"

# The PDFs differ in their creation time only: their text is compared.
pdftotext "$tmp/wm/printout-001.pdf" "$tmp/wm1.txt" && pdftotext "$tmp/wmhead/printout-001.pdf" "$tmp/wmhead1.txt" &&
    [ -s "$tmp/wm1.txt" ] && cmp -s "$tmp/wm1.txt" "$tmp/wmhead1.txt" || fail "the printouts under the window manager differ"
[ -e "$tmp/wm/printout-002.pdf" ] && fail "more than one printout under the window manager"

# Closing the window in the middle of a printout (the printer taken offline
# by the script after 490 bytes, the program waiting for it): the program
# ends with 0, says so, and writes no half printout. The shot the scripted
# window takes is the sign that the program's clock has come that far.
mkdir "$tmp/close"
"$tmp/mkfixture" "$tmp/close" || fail "cannot write the fixture"
cd "$tmp/close"
printf '%s\n' "wait 2000" "press p" "wait 50" "release p" "wait 80" "printer offline" "wait 500" \
    "shot stuck.png" "wait 20000" > script.txt
TVIEWTM_SCALE=1 "$bin" --script script.txt article.txt > out.txt 2> err.txt &
view_pid=$!
track "$view_pid"
wait_until "the scripted window took no shot" test -s stuck.png
id=$(wait_window '^tviewtm$') || fail "no window for the printout"
xdotool windowfocus "$id" 2> /dev/null
xdotool key --clearmodifiers alt+F4          # openbox closes the window
await_end "$view_pid" 200 || fail "the program did not end when its window closed"
[ "$status" = 0 ] || fail "exit status $status after closing the window in a printout"
grep -q "^tviewtm: switched off in the middle of a printout; it was not written$" err.txt ||
    fail "closing in a printout said: $(cat err.txt)"
ls printout-*.pdf > /dev/null 2>&1 && fail "a half printout was written"
echo "window_test: passed"
