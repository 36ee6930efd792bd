#!/usr/bin/env bash
# An issue published with `tvmag site`, in Debian's chromium (headless,
# driven by puppeteer-core, tests/web/site_test.mjs): axe-core finds no
# violation on the table of contents and on an article's text page; Read
# runs the viewer on that article (the canvas equals the headless runner's
# screenshot) and its end returns to the table of contents; "Read the issue
# as on the disk" runs the main program (its list and, after Down and
# Enter, the viewer equal the headless runner's), axe-core finds nothing on
# that page either, and leaving the list returns to the table of contents.
#   tests/web/site_test.sh [BUILD_DIR]   (the native build with its web page; default: build)
# Exits 0 when it passes, and also when node, npm, chromium, ImageMagick or
# the build's web page are missing (it says so), except under CI; 1 on failure.
set -u
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$root/build}" 2> /dev/null && pwd) || { echo "site_test: FAILED: no build folder ${1:-build}"; exit 1; }
chromium=${CHROMIUM:-/usr/bin/chromium}
test_name=site_test
. "$here/chromium_setup.sh" node npm python3 convert "$chromium"
if [ ! -f "$build/web/tviewtm.wasm" ]; then
    skip "the build has no web page (TVIEWTM_WEB=OFF, or no emscripten)"
    exit 0
fi
cd "$root"

# The issue: the demo's pictures and three articles in code page 437.
issue=$tmp/heft
mkdir "$issue"
cp "$build/demo/plomvex3.vxg" "$build/demo/plomvex4.vxg" "$build/demo/PLOMVEX.PCX" "$issue/"
printf '^3Gr\x81\xe1e aus K\x94ln\n\xc9\xcd\xcd\xcd\xbb\n\xba \x84\x94\x81 \xba\n\xc8\xcd\xcd\xcd\xbc\n' > "$issue/A-GRUSS.TXT"
{ printf '^2Zwei Seiten\n'; for i in $(seq 2 30); do printf '^%dZeile %d\n' $((i % 10)) "$i"; done; } > "$issue/B-ZWEI.TXT"
{ printf 'Das volle Heft\n'; for i in $(seq 2 600); do printf 'Zeile %d\n' "$i"; done; } > "$issue/C-VOLL.TXT"
"$build/tvmag" site "$issue" -o "$tmp/site" --lang de > "$tmp/tvmag.log" 2>&1 || { cat "$tmp/tvmag.log"; fail "tvmag site"; }

# The headless runner's first screen of B-ZWEI.TXT, as RGB bytes.
mkdir "$tmp/head"
cp "$issue"/* "$tmp/head/"
printf 'wait 2500\nshot first.png\npress esc\nwait 50\nrelease esc\nwait 3000\n' > "$tmp/head/s.txt"
(cd "$tmp/head" && "$build/tviewtm" --headless --script s.txt B-ZWEI.TXT > /dev/null 2>&1) || fail "the headless runner"
convert "$tmp/head/first.png" -depth 8 "rgb:$tmp/first.rgb" || fail "convert"
# And plomvex's list of the issue, with the contents file the site gives it.
cp "$tmp/site/issue/CONTENTS.TXT" "$tmp/head/" || fail "the site has no issue/CONTENTS.TXT"
printf 'wait 2500\nshot list.png\npress esc\nwait 50\nrelease esc\nwait 3000\n' > "$tmp/head/l.txt"
(cd "$tmp/head" && "$build/plomvex" --headless --script l.txt > /dev/null 2>&1) || fail "the headless runner's plomvex"
convert "$tmp/head/list.png" -depth 8 "rgb:$tmp/list.rgb" || fail "convert"

. "$root/tools/web_server.sh"
serve_site "$tmp/site" "$tmp/server.log"
[ -n "$port" ] || fail "the web server did not start"
CHROMIUM="$chromium" node "$here/site_test.mjs" "http://127.0.0.1:$port/" "$tmp/first.rgb" "$tmp/list.rgb" || fail "see above"
