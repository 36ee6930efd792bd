#!/usr/bin/env bash
# The web page in Debian's chromium, headless, driven by puppeteer-core
# (tests/web/web_test.mjs): builds the page (tools/build-web.sh), serves it
# on 127.0.0.1 on a free port, and checks it against the headless runner of
# the native build: canvas pixels at every size, printout bytes and the
# print view, the end and a restart, touch, the wheel, keyboard and axe-core,
# the screen's text, help, and the messages for bad input.
#   tests/web/web_test.sh [BUILD_DIR] [soak]   (the native build; default: build)
# With `soak`, the page's soak instead (tests/web/web_soak.mjs: short under
# CI=true, longer outside).
# Exits 0 when it passes, and also when emscripten, node, npm or chromium
# are missing (it says so), except under CI, which installs them; 1 on failure.
set -u
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build}
build=$(cd "$build" 2> /dev/null && pwd) || { echo "web_test: FAILED: no build folder ${1:-build}"; exit 1; }
chromium=${CHROMIUM:-/usr/bin/chromium}
test_name=web_test
. "$here/chromium_setup.sh" emcmake node npm python3 "$chromium"
[ -x "$build/tviewtm" ] || fail "no program at $build/tviewtm"
cd "$root"

TVIEWTM_NATIVE_BUILD="$build" bash "$root/tools/build-web.sh" > "$tmp/build.log" 2>&1 ||
    { tail -30 "$tmp/build.log"; fail "tools/build-web.sh"; }

# The site with fixtures beside it.
cp -r "$root/build-web/site" "$tmp/site"
# An article whose pictures are missing, and one whose pictures have DOS's
# capital names.
mkdir -p "$tmp/site/t/nopic" "$tmp/site/t/caps"
cp "$build/demo/VORWORT.TXT" "$tmp/site/t/nopic/ARTICLE.TXT"
cp "$build/demo/VORWORT.TXT" "$tmp/site/t/caps/ARTICLE.TXT"
cp "$build/demo/plomvex3.vxg" "$tmp/site/t/caps/PLOMVEX3.VXG"
cp "$build/demo/plomvex4.vxg" "$tmp/site/t/caps/PLOMVEX4.VXG"
# A page to go back to; an article in UTF-8; one of 700 lines.
echo '<!doctype html><title>contents</title>' > "$tmp/site/t/back.html"
mkdir -p "$tmp/site/t/utf8" "$tmp/site/t/long"
printf 'Gr\xc3\xbc\xc3\x9fe aus M\xc3\xbcnchen\n' > "$tmp/site/t/utf8/ARTICLE.TXT"
seq -f 'line %g' 700 > "$tmp/site/t/long/ARTICLE.TXT"
for d in utf8 long; do cp "$build/demo/plomvex3.vxg" "$build/demo/plomvex4.vxg" "$tmp/site/t/$d/"; done
cp -r "$build/demo" "$tmp/demo"
for f in VORWORT.TXT plomvex3.vxg plomvex4.vxg; do
    cmp -s "$tmp/site/demo/$f" "$build/demo/$f" || fail "the page's demo/$f is not the native build's"
done

# A free port, taken by the server itself.
. "$root/tools/web_server.sh"
serve_site "$tmp/site" "$tmp/server.log"
[ -n "$port" ] || fail "the web server did not start"

cd "$root"
script=web_test.mjs
[ "${2:-}" = soak ] && script=web_soak.mjs
CHROMIUM="$chromium" node "$here/$script" "http://127.0.0.1:$port/" "$build/tviewtm" "$tmp" ||
    fail "see above"
