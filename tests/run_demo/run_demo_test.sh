#!/usr/bin/env bash
# tools/run-demo.sh, the README's first command, on its routes with an
# existing build: without a display and without a terminal it makes the demo
# site and names it (also when the display cannot be opened); without a display on a terminal (a pty) it serves the
# site, whose address answers with the demo issue's contents, until Ctrl+C,
# then exits 0; --window without a display is the window's error; with a
# display (Xvfb) the window opens and Escape ends it with 0.
#   tests/run_demo/run_demo_test.sh BUILD_DIR
# Exits 0 when it passes (the Xvfb part says SKIP when Xvfb or xdotool is
# missing, the web part when the build has no web page; under CI either
# fails); 1 on failure.
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:?usage: run_demo_test.sh BUILD_DIR}" && pwd)
export TVIEWTM_BUILD=$build
# shellcheck source=../support/harness.sh
. "$root/tests/support/harness.sh"
harness run_demo_test
fail() {
    echo "run_demo_test: FAILED: $*"
    for f in "$tmp"/*.txt; do [ -s "$f" ] && sed "s|^|  $(basename "$f") |" "$f" | tail -15; done
    exit 1
}
cd "$root"

if ! grep -q '^TVIEWTM_WEB:BOOL=ON' "$build/CMakeCache.txt"; then
    skip "the web route: the build has no web page (TVIEWTM_WEB=OFF)"
else
    # No display, no terminal: the site made and named, nothing served.
    env -u DISPLAY -u WAYLAND_DISPLAY bash tools/run-demo.sh < /dev/null > "$tmp/pipe.txt" 2>&1 ||
        fail "exit status $? without a terminal"
    grep -q "site      $build/demo-site$" "$tmp/pipe.txt" || fail "the site is not named"
    grep -q "printout  $build/demo-site/vorwort.pdf$" "$tmp/pipe.txt" || fail "the printout is not named"
    [ -s "$build/demo-site/vorwort.pdf" ] || fail "no demo printout"
    grep -q "<h1>WUMa-PaXuLoM #6</h1>" "$build/demo-site/index.html" || fail "no table of contents"

    # A display SDL cannot open: the same route.
    DISPLAY=:65000 bash tools/run-demo.sh < /dev/null > "$tmp/baddisplay.txt" 2>&1 ||
        fail "exit status $? with a display that cannot be opened"
    grep -q "site      $build/demo-site$" "$tmp/baddisplay.txt" || fail "a display that cannot be opened: no site"
    # --web with a display: the site all the same, no window tried.
    DISPLAY=:65000 bash tools/run-demo.sh --web < /dev/null > "$tmp/web.txt" 2>&1 || fail "--web: exit status $?"
    grep -q "site      $build/demo-site$" "$tmp/web.txt" || fail "--web: no site"
    grep -q "no display available" "$tmp/web.txt" && fail "--web tried the window"

    # No display, a terminal: served until Ctrl+C.
    python3 - "$tmp" << 'PY' || fail "the served route"
import os, pty, re, select, signal, sys, time, urllib.request
tmp = sys.argv[1]
env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
pid, fd = pty.fork()
if pid == 0:
    os.execvpe("bash", ["bash", "tools/run-demo.sh"], env)
out = b""
def read_for(seconds, until=None):
    global out
    end = time.time() + seconds
    while time.time() < end and not (until and re.search(until, out)):
        r, _, _ = select.select([fd], [], [], 0.2)
        if r:
            try:
                out += os.read(fd, 4096)
            except OSError:
                return
m = None
read_for(120, rb"Ctrl\+C stops it")
open(os.path.join(tmp, "pty.txt"), "wb").write(out)
m = re.search(rb"open +(http://127\.0\.0\.1:(\d+)/)", out)
if not m or not re.search(rb"ssh -L %s:127\.0\.0\.1:%s " % (m.group(2), m.group(2)), out):
    print("no address with its SSH port forward"); os.kill(pid, signal.SIGKILL); sys.exit(1)
page = urllib.request.urlopen(m.group(1).decode(), timeout=10).read().decode()
if "<h1>WUMa-PaXuLoM #6</h1>" not in page or "viewer/index.html?article=../issue/VORWORT.TXT" not in page:
    print("the address does not answer with the demo issue's contents"); os.kill(pid, signal.SIGKILL); sys.exit(1)
os.write(fd, b"\x03")  # Ctrl+C, through the terminal
read_for(10)
for _ in range(100):
    done, status = os.waitpid(pid, os.WNOHANG)
    if done: break
    time.sleep(0.1)
else:
    print("still running after Ctrl+C"); os.kill(pid, signal.SIGKILL); sys.exit(1)
if not os.WIFEXITED(status) or os.WEXITSTATUS(status) != 0:
    print("status after Ctrl+C:", status); sys.exit(1)
try:
    urllib.request.urlopen(m.group(1).decode(), timeout=2)
    print("still served after Ctrl+C"); sys.exit(1)
except OSError:
    pass
PY
fi

# --window without a display: the window's own error, as before.
status=0
env -u DISPLAY -u WAYLAND_DISPLAY bash tools/run-demo.sh --window < /dev/null > "$tmp/nodisplay.txt" 2>&1 || status=$?
[ "$status" = 2 ] || fail "--window without a display: status $status"
grep -q "no display available" "$tmp/nodisplay.txt" || fail "--window without a display: no message"

# A display: the window on the demo, Escape ends it with 0.
if tool=$(missing Xvfb xdotool); then
    skip "the window route: $tool is not installed"
else
    start_xvfb 1024x768x24 || fail "Xvfb did not start"
    bash tools/run-demo.sh < /dev/null > "$tmp/window.txt" 2>&1 &
    demo_pid=$!
    track "$demo_pid"
    id=$(wait_window '^plomvex$' 300) || fail "no window appeared"
    sleep 2.5
    xdotool key --window "$id" Escape
    await_end "$demo_pid" 100 || fail "the window did not end on Escape"
    [ "$status" = 0 ] || fail "the window route: status $status"
fi
echo "run_demo_test: passed"
