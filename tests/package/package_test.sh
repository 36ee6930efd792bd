#!/usr/bin/env bash
# The Debian package as a reader gets it: cpack builds it from the build
# folder, dpkg -x unpacks it into a scratch root, and the installed tviewtm
# runs the installed demo headless, from another folder, through --drive.
# Checks: lintian, the package's files and dependencies, its manual pages,
# the exit status, a screenshot of the first page, a PDF printout and
# --version.
#   tests/package/package_test.sh BUILD_DIR
# Exits 0 when it passes, 77 (skipped, saying why) when a tool it needs is
# missing, except under CI, where that fails; 1 on failure.
set -u
build=$(cd "${1:?usage: package_test.sh BUILD_DIR}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../support/harness.sh
. "$here/../support/harness.sh"
harness package_test
if tool=$(missing cpack dpkg-deb dpkg-shlibdeps); then
    skip "$tool is not installed"
    exit 77
fi
fail() {
    echo "package_test: FAILED: $*"
    for f in "$tmp"/cpack.log "$tmp"/run/err.txt; do [ -s "$f" ] && sed 's/^/  | /' "$f" | tail -30; done
    exit 1
}

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/pkg" > "$tmp/cpack.log" 2>&1 || fail "cpack -G DEB failed"
debs=("$tmp"/pkg/tviewtm_*.deb)
[ -f "${debs[0]}" ] || fail "no tviewtm_*.deb was made"
deb=${debs[0]}

# Debian's own judge: no error and no warning (the overrides the package
# ships are explained in it); a release build is hardened.
if command -v lintian > /dev/null; then
    lintian --fail-on error,warning --tag-display-limit 0 -I "$deb" > "$tmp/lintian.log" 2>&1
    status=$?
    grep -v 'running with root privileges' "$tmp/lintian.log" | sed 's/^/  lintian: /'
    { [ "$status" = 0 ] && ! grep -q '^[EW]: ' "$tmp/lintian.log"; } || fail "lintian reports errors or warnings"
    release=$(sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' "$build/CMakeCache.txt")
    sanitize=$(sed -n 's/^TVIEWTM_SANITIZE:BOOL=//p' "$build/CMakeCache.txt")
    if [ "$release" != Debug ] && [ "$sanitize" != ON ] && grep -q ': hardening-' "$tmp/lintian.log"; then
        fail "a release build is not hardened"
    fi
else
    fail "lintian is not installed (tools/install-deps.sh --tests installs it)"
fi

depends=$(dpkg-deb -f "$deb" Depends)
for lib in libcairo2 libfontconfig1 libpng16-16 libc6 libstdc++6 fonts-dejavu-core; do
    grep -q "\b$lib\b" <<< "$depends" || fail "Depends lacks $lib: $depends"
done

root=$tmp/root
dpkg -x "$deb" "$root" || fail "dpkg -x failed"
man=usr/share/man/man1
doc=usr/share/doc/tviewtm
for f in usr/bin/tviewtm usr/bin/plomvex usr/bin/vesamodes usr/bin/tvmag $man/tviewtm.1.gz $man/plomvex.1.gz \
         $man/vesamodes.1.gz $man/tvmag.1.gz usr/share/tviewtm/demo/PLOMVEX.PCX \
         $doc/README.md $doc/copyright $doc/changelog.gz usr/share/tviewtm/demo/VORWORT.TXT usr/share/tviewtm/demo/CONTENTS.TXT usr/share/tviewtm/demo/plomvex3.vxg \
         usr/share/tviewtm/demo/plomvex4.vxg; do
    [ -s "$root/$f" ] || fail "the package has no $f"
done
# The installed manual pages read cleanly (77: no man here, nothing to say).
bash "$here/man_check.sh" "$root/$man"/*.1.gz > "$tmp/man.log" 2>&1
case $? in 0|77) ;; *) cat "$tmp/man.log"; fail "a manual page has warnings" ;; esac
bin=$root/usr/bin/tviewtm
demo=$root/usr/share/tviewtm/demo

"$bin" --version | grep -q '^tviewtm [0-9]' || fail "--version"
"$root/usr/bin/plomvex" --version | grep -q '^plomvex [0-9]' || fail "plomvex --version"

# The installed demo, from an empty folder: the first page, then a printout.
mkdir "$tmp/run" && cd "$tmp/run" || fail "no scratch folder"
cat > s.txt << 'EOF_SCRIPT'
wait 2500
shot first.png
press p
wait 100
release p
wait 500
press esc
wait 50
release esc
wait 3000
EOF_SCRIPT
"$bin" --headless --script s.txt --drive "$demo" VORWORT.TXT > out.txt 2> err.txt
status=$?
[ "$status" = 0 ] || fail "exit status $status"
[ -s first.png ] || fail "no screenshot"
[ -s printout-001.pdf ] || fail "no printout-001.pdf"
grep -q "printout written to printout-001.pdf" err.txt || fail "the printout was not named"

# The same first page as the build's own program shows inside the build's demo.
sed "s|^shot .*|shot $tmp/ref.png|" "$tmp/run/s.txt" > "$tmp/ref.txt"
(cd "$build/demo" && "$build/tviewtm" --headless --script "$tmp/ref.txt" --printer "$tmp/ref.prn" VORWORT.TXT) \
    > /dev/null 2>&1 || fail "the build's program failed on its demo"
cmp -s "$tmp/ref.png" "$tmp/run/first.png" || fail "the installed program's first page differs from the build's"
if command -v pdftotext > /dev/null; then
    pdftotext "$tmp/run/printout-001.pdf" - | grep -q "WUMa-PaXuLoM" || fail "the PDF has no text"
fi

# The installed tvmag publishes the installed demo with the installed web
# page (when the build made one): the same page files, the demo's pages.
if grep -q '^TVIEWTM_WEB:BOOL=ON' "$build/CMakeCache.txt"; then
    for f in index.html front.js tviewtm.js tviewtm.wasm; do
        cmp -s "$root/usr/share/tviewtm/web/$f" "$build/web/$f" || fail "the package's web/$f is not the build's"
    done
    "$root/usr/bin/tvmag" site "$demo" -o "$tmp/site" > "$tmp/site.log" 2>&1 || { cat "$tmp/site.log"; fail "tvmag site"; }
    grep -q "the viewer's page from $root/usr/share/tviewtm/web" "$tmp/site.log" || { cat "$tmp/site.log"; fail "tvmag site took another web page"; }
    for f in index.html viewer/tviewtm.wasm issue/VORWORT.TXT vorwort/index.html vorwort/page-01.png vorwort.pdf vorwort.txt; do
        [ -s "$tmp/site/$f" ] || fail "the published demo has no $f"
    done
    cmp -s "$tmp/site/viewer/tviewtm.wasm" "$build/web/tviewtm.wasm" || fail "the site's viewer is not the installed one"
else
    echo "package_test: the web page SKIPPED: the build has none (TVIEWTM_WEB=OFF)"
fi
echo "package_test: passed ($(basename "$deb"), Depends: $depends)"
