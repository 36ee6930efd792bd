# Sourced by the tests in Debian's chromium (web_test.sh, site_test.sh) with
# test_name and root set and the tools they need as arguments: a tool that
# is missing skips the test (fails it under CI); then a scratch folder $tmp,
# removed at exit with the server (server_pid) stopped, fail(), and
# puppeteer-core and axe-core from the lockfile, once.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
export PUPPETEER_SKIP_DOWNLOAD=1       # the browser is Debian's chromium, never a downloaded one
# shellcheck source=../support/harness.sh
. "$root/tests/support/harness.sh"
harness "$test_name"
if tool=$(missing "$@"); then
    skip "$tool is not installed"
    exit 0
fi
server_pid=""
trap '[ -n "$server_pid" ] && kill "$server_pid" 2> /dev/null; harness_cleanup' EXIT
fail() {
    echo "$test_name: FAILED: $*"
    [ -s "$tmp/server.log" ] && tail -5 "$tmp/server.log" | sed 's/^/  | /'
    exit 1
}

if [ ! -f "$root/node_modules/.package-lock.json" ] || [ "$root/package-lock.json" -nt "$root/node_modules/.package-lock.json" ]; then
    (cd "$root" && npm ci --no-audit --no-fund) > "$tmp/npm.log" 2>&1 || { cat "$tmp/npm.log"; fail "npm ci"; }
fi
