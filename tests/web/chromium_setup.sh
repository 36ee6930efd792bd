# Sourced by the tests in Debian's chromium (web_test.sh, site_test.sh) with
# test_name and root set and the tools they need as arguments: a tool that
# is missing skips the test (fails it under CI); then a scratch folder $tmp,
# removed at exit with the server (server_pid) stopped, fail(), and
# puppeteer-core and axe-core from the lockfile, once.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
export PUPPETEER_SKIP_DOWNLOAD=1       # the browser is Debian's chromium, never a downloaded one
for tool in "$@"; do
    if ! command -v "$tool" > /dev/null; then
        [ -n "${CI:-}" ] && { echo "$test_name: FAILED: $tool is not installed"; exit 1; }
        echo "$test_name: SKIPPED: $tool is not installed"
        exit 0
    fi
done

tmp=$(mktemp -d "/tmp/tviewtm-$test_name-XXXXXX")
server_pid=""
cleanup() {
    [ -n "$server_pid" ] && kill "$server_pid" 2> /dev/null
    wait 2> /dev/null
    rm -rf "$tmp"
}
trap cleanup EXIT
fail() {
    echo "$test_name: FAILED: $*"
    [ -s "$tmp/server.log" ] && tail -5 "$tmp/server.log" | sed 's/^/  | /'
    exit 1
}

if [ ! -f "$root/node_modules/.package-lock.json" ] || [ "$root/package-lock.json" -nt "$root/node_modules/.package-lock.json" ]; then
    (cd "$root" && npm ci --no-audit --no-fund) > "$tmp/npm.log" 2>&1 || { cat "$tmp/npm.log"; fail "npm ci"; }
fi
