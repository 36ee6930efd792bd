#!/bin/bash
# TVIEWTM.EXE in DOSBox, end to end.
#
#   dos/e2e.sh [BUILD_DIR]        (default: build next to this folder)
#
# 1. Without a display: the usage text, the missing-file, directory and
#    missing-picture messages with their exit status (through an errorlevel
#    ladder in the batch file), VESAMODE's mode list, and DOSBox's BIOS
#    fonts, equal to the emulated card's on every glyph but a listed few;
#    PLOMVEX.EXE on an issue without articles (find-first finds no *.TXT)
#    and on a broken cover, with the emulated PC's messages.
# 2. Under Xvfb: the demo disk, then the 50-line fixture text, driven by
#    xdotool keys and mouse; window captures must equal, pixel for pixel,
#    the emulated PC's screenshots at the same script moments.
#
# Exits 0 on success; when dosbox, Xvfb, xdotool or ImageMagick is missing
# it says SKIP and why, and exits 77 (skipped) without dosbox; under CI a
# missing tool fails. KEEP=1 keeps the work folder (kept on a failure).
set -u

HERE=$(cd "$(dirname "$0")" && pwd)
BUILD=$(cd "${1:-$HERE/../build}" && pwd) || { echo "e2e: no build folder"; exit 1; }
T0=$SECONDS

# shellcheck source=../tests/support/harness.sh
. "$HERE/../tests/support/harness.sh"
harness dos-e2e
WORK=$tmp
FAILS=0
if tool=$(missing dosbox); then
    skip "$tool is not installed"
    exit 77
fi
for f in dos/TVIEWTM.EXE dos/PLOMVEX.EXE dos/TVSTACK.EXE dos/VESAMODE.EXE dos/FONTDUMP.EXE dos/dosref tviewtm \
         dos/disk/TVIEWTM.EXE dos/fixtures/PAGES50.TXT; do
    [ -e "$BUILD/$f" ] || { echo "e2e: $BUILD/$f is missing (build first)"; exit 1; }
done
mkdir -p "$WORK/home" "$WORK/ref" "$WORK/shots"

ok() { echo "ok   $*"; }
bad() { echo "FAIL $*"; FAILS=$((FAILS + 1)); KEEP=1; }

# A dosbox.conf: the S3 card (VBE 2.0, mode 101h), a window of exactly
# 640 x 480, drive C: = $2, running C:\RUN.BAT, then leaving.
write_conf() {
    cat > "$1" <<EOF
[sdl]
fullscreen=false
output=surface
autolock=false
usescancodes=true
mapperfile=$WORK/home/mapper.map
[dosbox]
machine=svga_s3
memsize=16
[render]
frameskip=0
aspect=false
scaler=none
[cpu]
core=normal
cputype=auto
cycles=max
[mixer]
nosound=true
[speaker]
pcspeaker=false
tandy=off
disney=false
[sblaster]
sbtype=none
oplmode=none
[gus]
gus=false
[midi]
mpu401=none
mididevice=none
[serial]
serial1=disabled
serial2=disabled
[dos]
xms=true
ems=false
umb=true
keyboardlayout=auto
[autoexec]
mount c "$2"
c:
call RUN.BAT
exit
EOF
}

# Batch lines that write the errorlevel (0..3, 3 meaning 3 or more) to
# C:\NAME.RC; NAME is a short label (DOS keeps 8 characters of a label).
ladder() {
    local n=$1
    printf 'if errorlevel 3 goto %s3\r\nif errorlevel 2 goto %s2\r\nif errorlevel 1 goto %s1\r\n' "$n" "$n" "$n"
    printf 'echo 0 > C:\\%s.RC\r\ngoto %sE\r\n' "$n" "$n"
    for k in 1 2 3; do printf ':%s%s\r\necho %s > C:\\%s.RC\r\ngoto %sE\r\n' "$n" "$k" "$k" "$n" "$n"; done
    printf ':%sE\r\n' "$n"
}
rc_of() { tr -d ' \r\n' < "$1/$2.RC" 2>/dev/null || echo "none"; }

run_dosbox_headless() {  # DIR
    write_conf "$WORK/headless.conf" "$1"
    HOME=$WORK/home SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
        timeout 60 dosbox -conf "$WORK/headless.conf" > "$WORK/headless.log" 2>&1
}

# expect_file NAME FILE TEXT: FILE holds exactly the bytes of TEXT (printf %b)
expect_file() {
    if [ -f "$2" ] && cmp -s "$2" <(printf '%b' "$3"); then ok "$1"
    else bad "$1: got '$(cat -v "$2" 2>/dev/null)'"; fi
}
expect_rc() {  # NAME GOT WANT
    if [ "$2" = "$3" ]; then ok "$1: exit status $2"; else bad "$1: exit status $2, want $3"; fi
}

# ---------------------------------------------------------------- part 1
C1=$WORK/c1
mkdir -p "$C1/ADIR" "$C1/NOPIC" "$C1/EMPTY" "$C1/COVER"
cp "$BUILD/dos/TVIEWTM.EXE" "$BUILD/dos/VESAMODE.EXE" "$BUILD/dos/FONTDUMP.EXE" "$BUILD/dos/PLOMVEX.EXE" "$C1/"
printf 'NOTIZ\r\n' > "$C1/EMPTY/NOTIZ.DOC"
printf 'A\r\n' > "$C1/COVER/A.TXT"
head -c 2000 /dev/zero | tr '\0' '\n' > "$C1/COVER/PLOMVEX.PCX"
cp "$BUILD/dos/fixtures/PAGES50.TXT" "$C1/NOPIC/"
printf 'x' > "$C1/KEY.TXT"
{
    printf '@echo off\r\n'
    printf 'TVIEWTM > USAGE.TXT\r\n';              ladder U
    printf 'TVIEWTM NOFILE.TXT > MISS.TXT\r\n';    ladder M
    printf 'TVIEWTM ADIR > DIR.TXT\r\n';           ladder D
    printf 'cd NOPIC\r\n'
    printf 'C:\\TVIEWTM PAGES50.TXT > C:\\PIC.TXT\r\n'; ladder P
    printf 'cd \\EMPTY\r\n'
    printf 'C:\\PLOMVEX > C:\\EMPTY.TXT\r\n';      ladder E
    printf 'cd \\COVER\r\n'
    printf 'C:\\PLOMVEX > C:\\COVER.TXT\r\n';      ladder C
    printf 'cd \\\r\n'
    printf 'VESAMODE < KEY.TXT > MODES.TXT\r\n';   ladder V
    printf 'FONTDUMP\r\n';                         ladder F
} > "$C1/RUN.BAT"
t=$SECONDS
run_dosbox_headless "$C1"
echo "--- part 1: DOSBox without a display ($((SECONDS - t)) s)"
expect_file "usage text" "$C1/USAGE.TXT" "No gorbel for you, sucker! start plomvex!\r\n"
expect_rc "usage" "$(rc_of "$C1" U)" 0
expect_file "missing text file message" "$C1/MISS.TXT" "Kritischer Fehler: Textdatei nicht gefunden.\r\n"
expect_rc "missing text file" "$(rc_of "$C1" M)" 1
expect_file "directory as text file" "$C1/DIR.TXT" "Kritischer Fehler: Textdatei nicht gefunden.\r\n"
expect_rc "directory as text file" "$(rc_of "$C1" D)" 1
expect_file "missing pointer picture message" "$C1/PIC.TXT" "PCX-Datei kann nicht geladen werden!"
expect_rc "missing pointer picture" "$(rc_of "$C1" P)" 1
expect_file "PLOMVEX: no articles" "$C1/EMPTY.TXT" "Kritischer Fehler: Diese Ausgabe enth\x84lt keine Artikel.\r\n"
expect_rc "PLOMVEX: no articles" "$(rc_of "$C1" E)" 1
expect_file "PLOMVEX: a broken cover" "$C1/COVER.TXT" "Kritischer Fehler: Titelbild PLOMVEX.PCX ist besch\x84digt.\r\n"
expect_rc "PLOMVEX: a broken cover" "$(rc_of "$C1" C)" 1
if grep -q "^VESA VBE Version 2.0 gefunden" "$C1/MODES.TXT" 2>/dev/null &&
   grep -q "^     640 x  480, 8 Bits pro Pixel Farbtiefe" "$C1/MODES.TXT"; then
    ok "VESAMODE lists VBE 2.0 and 640 x 480 x 8"
else
    bad "VESAMODE output: $(cat -v "$C1/MODES.TXT" 2>/dev/null)"
fi
expect_rc "VESAMODE" "$(rc_of "$C1" V)" 1
expect_rc "FONTDUMP" "$(rc_of "$C1" F)" 0
# The 8 x 16 ROM font the viewer draws with, looked at from outside: DOSBox's
# BIOS against the emulated card's, glyph by glyph. The two draw these four
# differently ('-', '0', '@', F4h); every other glyph must be the same. (Their
# 8 x 14 and 8 x 8 fonts differ throughout: the viewer uses neither.)
mkdir -p "$WORK/romfonts"
"$BUILD/dos/dosref" --dump-fonts "$WORK/romfonts" || bad "dosref --dump-fonts"
glyphs_differ() {  # FILE FILE HEIGHT: the codes of the glyphs that differ, in hex
    cmp -l "$1" "$2" 2>&1 | awk -v h="$3" '/EOF/ { print "size"; next } { printf "%02X\n", int(($1 - 1) / h) }' |
        sort -u | tr '\n' ' ' | sed 's/ $//'
}
got=$(glyphs_differ "$C1/FONT16.BIN" "$WORK/romfonts/FONT16.BIN" 16)
if [ "$got" = "2D 30 40 F4" ]; then ok "FONT16.BIN: DOSBox's glyphs are the emulated card's but 2D 30 40 F4"
else bad "FONT16.BIN: the glyphs that differ from DOSBox's are '$got', not '2D 30 40 F4'"; fi

# ---------------------------------------------------------------- part 2
if tool=$(missing Xvfb xdotool import compare convert); then
    skip "part 2 needs $tool (Xvfb, xdotool, imagemagick)"
    echo "e2e: $FAILS failure(s), $((SECONDS - T0)) s"
    [ "$FAILS" = 0 ]; exit $?
fi
echo "--- part 2: DOSBox under Xvfb, compared with the emulated PC"

C2=$WORK/c2
mkdir -p "$C2/DEMO" "$C2/FIX"
cp "$BUILD/dos/disk/"* "$C2/DEMO/"
# The demo issue's foreword (a disk made without the demo: the fixture article).
ART=ARTICLE.TXT
[ -f "$C2/DEMO/VORWORT.TXT" ] && ART=VORWORT.TXT
cp "$BUILD/dos/TVSTACK.EXE" "$C2/"
cp "$BUILD/dos/fixtures/plomvex3.vxg" "$BUILD/dos/fixtures/plomvex4.vxg" "$BUILD/dos/fixtures/PAGES50.TXT" "$C2/FIX/"
{
    printf '@echo off\r\n'
    printf 'cd \\DEMO\r\n'
    printf 'TVIEWTM %s\r\n' "$ART";                      ladder DEMO
    printf 'cd \\FIX\r\n'
    printf 'C:\\TVSTACK PAGES50.TXT > C:\\STACK.TXT\r\n'; ladder FIX
} > "$C2/RUN.BAT"

# The emulated PC's references: the plain headless runner, and the same
# runner with DOSBox's ROM fonts (its BIOS draws '-', '0', '@' and F4h
# differently; the demo article uses them).
REF_DEMO=$WORK/ref/demo
REF_FIX=$WORK/ref/fix
mkdir -p "$REF_DEMO" "$REF_FIX"
cp "$C2/DEMO/plomvex3.vxg" "$C2/DEMO/plomvex4.vxg" "$C2/DEMO/$ART" "$REF_DEMO/"
cp "$C2/FIX/"* "$REF_FIX/"

KEYGAP=100   # ms a key is held
SETTLE=2500  # ms the emulated PC runs on after each step (fades 1.1 s, flash 0.14 s)
key() { printf 'press %s\nwait %d\nrelease %s\nwait %d\n' "$1" $KEYGAP "$1" $SETTLE; }
click() { printf 'button left down\nwait 200\nbutton left up\nwait %d\n' $SETTLE; }

{
    printf 'wait 6000\nshot demo1.png\n'
    key pgdn; printf 'shot demo2.png\n'
    key esc
} > "$WORK/demo.script"
( cd "$REF_DEMO" && "$BUILD/dos/dosref" --font16 "$C1/FONT16.BIN" --font14 "$C1/FONT14.BIN" \
    --font8 "$C1/FONT8.BIN" --script "$WORK/demo.script" "$ART" > /dev/null ) ||
    bad "emulated PC with DOSBox's fonts on the demo article"
mkdir -p "$REF_DEMO/plain"
( cd "$REF_DEMO" && cp plomvex3.vxg plomvex4.vxg "$ART" plain/ && cd plain &&
  "$BUILD/tviewtm" --headless --script "$WORK/demo.script" "$ART" > /dev/null ) ||
    bad "headless runner on the demo article"

# The fixture run's script grows as the DOSBox run goes: where the mouse
# pointer lands in DOSBox is read from its window, then put into the script.
printf 'wait 6000\n' > "$WORK/fix.script"
fix_reference() {  # the plain headless runner on fix.script, then Esc
    { cat "$WORK/fix.script"; key esc; } > "$WORK/fix-full.script"
    ( cd "$REF_FIX" && rm -f printout-*.pdf fix*.png &&
      "$BUILD/tviewtm" --headless --script "$WORK/fix-full.script" PAGES50.TXT > /dev/null 2>&1 ) || return 1
    for f in "$REF_FIX"/fix*.png; do
        case $f in *.rgb.png) ;; *) to_rgb "$f" "${f%.png}.rgb.png" ;; esac
    done
}
to_rgb() { convert "$1" -alpha off -type TrueColor "PNG24:$2"; }
for f in "$REF_DEMO"/demo*.png "$REF_DEMO"/plain/demo*.png; do
    [ -f "$f" ] && to_rgb "$f" "${f%.png}.rgb.png"
done

# --- DOSBox under Xvfb ---
start_xvfb 1024x768x24 || { bad "Xvfb did not start"; exit 1; }
for _ in $(seq 50); do xdotool getmouselocation > /dev/null 2>&1 && break; sleep 0.1; done
xdotool mousemove 1000 700 2>/dev/null || { bad "Xvfb on $DISPLAY does not answer"; exit 1; }
# The X pointer starts outside the window, so the program's pointer stays
# where the program put it until moved on purpose.
write_conf "$WORK/x.conf" "$C2"
HOME=$WORK/home SDL_AUDIODRIVER=dummy timeout 100 dosbox -conf "$WORK/x.conf" > "$WORK/dosbox.log" 2>&1 &
DOSBOX=$!
track $DOSBOX
WID=
for _ in $(seq 100); do
    WID=$(xdotool search --class dosbox 2>/dev/null | tail -n1)
    [ -n "$WID" ] && break
    sleep 0.1
done
[ -n "$WID" ] || { bad "no DOSBox window"; exit 1; }

capture() { import -window "$WID" "PNG24:$1" 2>/dev/null; }
xkey() {  # X keysym, held like the script's keys
    xdotool keydown --window "$WID" "$1" 2>/dev/null
    sleep 0.$KEYGAP
    xdotool keyup --window "$WID" "$1" 2>/dev/null
}
xclick() {
    xdotool mousedown 1 2>/dev/null; sleep 0.2; xdotool mouseup 1 2>/dev/null
}

# wait_for NAME REF: captures until the window equals REF (or 20 s pass)
wait_for() {
    local name=$1 ref=$2 ae deadline=$((SECONDS + 20))
    while :; do
        if ! kill -0 $DOSBOX 2>/dev/null; then bad "$name: DOSBox has ended"; exit 1; fi
        capture "$WORK/shots/$name.png"
        ae=$(compare -metric AE "$ref" "$WORK/shots/$name.png" null: 2>&1)
        if [ "$ae" = 0 ]; then ok "$name: DOSBox window = emulated PC, 0 pixels differ"; return 0; fi
        if [ $SECONDS -ge $deadline ]; then
            compare "$ref" "$WORK/shots/$name.png" "$WORK/shots/$name.diff.png" 2>/dev/null
            bad "$name: $ae pixels differ (see $WORK/shots/$name.diff.png)"
            echo "e2e: stopped at $name; $FAILS failure(s), $((SECONDS - T0)) s"
            exit 1
        fi
        sleep 0.2
    done
}

# Where the fixture pointer is: its outline is the one pixel colour
# (40,40,40) of the DAC, widened (v << 2 | v >> 4) to 162; the outline's box
# is 10 x 17 from the pointer's top left corner.
pointer_at() {  # IMAGE -> "X Y"
    local box
    box=$(convert "$1" -alpha off -fill black +opaque "rgb(162,162,162)" -fill white -opaque "rgb(162,162,162)" \
          -format "%@" info: 2>/dev/null)
    case $box in 10x17+*) echo "$box" | sed 's/^10x17+\([0-9]*\)+\([0-9]*\)$/\1 \2/' ;; *) echo "none $box" ;; esac
}

# move_pointer NAME XLO XHI YLO YHI: moves the program's pointer into the
# box by moving the X pointer (DOSBox scales the motion, the first into the
# window most) until it settles there; its place goes to $POINTER.
move_pointer() {
    local name=$1 xlo=$2 xhi=$3 ylo=$4 yhi=$5 tries now x y
    xdotool mousemove $(((xlo + xhi) / 2)) $(((ylo + yhi) / 2)) 2>/dev/null
    for tries in 1 2 3 4; do
        settle_pointer "$name" || return 1
        read -r x y <<< "$POINTER"
        if [ "$x" -ge "$xlo" ] && [ "$x" -le "$xhi" ] && [ "$y" -ge "$ylo" ] && [ "$y" -le "$yhi" ]; then
            return 0
        fi
        xdotool mousemove_relative -- $(((xlo + xhi) / 2 - x)) $(((ylo + yhi) / 2 - y)) 2>/dev/null
    done
    bad "$name: the pointer did not come into ($xlo..$xhi, $ylo..$yhi): at $POINTER"
    return 1
}
settle_pointer() {  # NAME: waits until two captures show the pointer at the same place
    local name=$1 prev="" now deadline=$((SECONDS + 10))
    while :; do
        sleep 0.3
        capture "$WORK/shots/$name.png"
        now=$(pointer_at "$WORK/shots/$name.png")
        if [ "$now" = "$prev" ] && [ "${now%% *}" != none ] && [ "$now" != "0 0" ]; then POINTER=$now; return 0; fi
        prev=$now
        [ $SECONDS -ge $deadline ] && { bad "$name: no pointer found ($now)"; return 1; }
    done
}

t=$SECONDS
wait_for demo1 "$REF_DEMO/demo1.rgb.png"
ae=$(compare -metric AE "$REF_DEMO/plain/demo1.rgb.png" "$WORK/shots/demo1.png" null: 2>&1)
echo "info demo1 against the emulated card's own fonts: $ae pixels differ (the glyphs of '-', '0', '@', F4h)"
xkey Next;   wait_for demo2 "$REF_DEMO/demo2.rgb.png"
xkey Escape

# check NAME: the window must come to equal the emulated PC's shot at this
# point of the fixture script.
check() {
    printf 'shot %s.png\n' "$1" >> "$WORK/fix.script"
    fix_reference || bad "headless runner on the fixture text"
    wait_for "$1" "$REF_FIX/$1.rgb.png"
}
# pointer NAME XLO XHI YLO YHI: the mouse into a box, in both runs.
pointer() {
    move_pointer "$@" || return 1
    echo "info pointer at $POINTER"
    printf 'mouse %s\nwait 500\n' "$POINTER" >> "$WORK/fix.script"
}

check fix1-first                                     # pointer at (0,0)
# Printing first: the buttons still have the picture's colour 2, which
# only the print command's flash turns into (63,42,0).
if pointer fix2-onprint 40 100 428 446; then                # print: 12 < x < 136, 419 < y < 457
    check fix2-onprint
    click >> "$WORK/fix.script"; xclick
    check fix3-printed
    if [ "$(compare -metric AE "$REF_FIX/fix2-onprint.rgb.png" "$REF_FIX/fix3-printed.rgb.png" null: 2>&1)" != 0 ]; then
        ok "the print click changed the buttons' colour in both runs"
    else
        bad "the print click left the screen as it was"
    fi
    if ls "$REF_FIX"/printout-*.pdf > /dev/null 2>&1; then ok "the emulated PC printed on the same click"
    else bad "the emulated PC printed nothing on the print click"; fi
fi
key pgdn >> "$WORK/fix.script"; xkey Next;  check fix4-page2
key pgdn >> "$WORK/fix.script"; xkey Next;  check fix5-empty     # past the last full page
key pgup >> "$WORK/fix.script"; xkey Prior; check fix6-page2
key pgup >> "$WORK/fix.script"; xkey Prior; check fix7-back      # first page after paging back
if pointer fix8-onforward 575 605 420 455; then            # forward: 562 < x < 623, 401 < y < 478
    check fix8-onforward
    click >> "$WORK/fix.script"; xclick
    check fix9-clicked                               # second page by the button
fi
xkey Escape

for _ in $(seq 150); do kill -0 $DOSBOX 2>/dev/null || break; sleep 0.1; done
if kill -0 $DOSBOX 2>/dev/null; then bad "DOSBox still runs after Esc"; fi
echo "info DOSBox part took $((SECONDS - t)) s"
expect_rc "demo run" "$(rc_of "$C2" DEMO)" 0
expect_rc "fixture run" "$(rc_of "$C2" FIX)" 0
if grep -q "^stack: [0-9]* of [0-9]* bytes used" "$C2/STACK.TXT" 2>/dev/null; then
    read -r _ used _ total _ < "$C2/STACK.TXT"
    if [ $((used + 1024)) -le "$total" ]; then ok "$(tr -d '\r' < "$C2/STACK.TXT") (printing, paging, mouse)"
    else bad "$(tr -d '\r' < "$C2/STACK.TXT"): less than 1 KB to spare"; fi
else
    bad "no stack report: $(cat -v "$C2/STACK.TXT" 2>/dev/null)"
fi

echo "e2e: $FAILS failure(s), $((SECONDS - T0)) s"
[ "$FAILS" = 0 ]
