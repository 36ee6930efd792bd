#!/usr/bin/env bash
# Each manual page reads cleanly, as lintian reads it: man -l with groff's
# warnings on says nothing, and lexgrog finds its whatis line.
#   tests/package/man_check.sh PAGE...   (plain or gzip-compressed)
# Exits 0 when all pass, 77 (skipped, saying why) without man or lexgrog,
# except under CI, where that fails; 1 on a finding.
# shellcheck source=../support/harness.sh
. "$(dirname "$0")/../support/harness.sh"
harness man_check
if tool=$(missing man lexgrog); then
    skip "$tool is not installed"
    exit 77
fi
status=0
for page in "$@"; do
    [ -s "$page" ] || { echo "man_check: $page: missing"; status=1; continue; }
    out=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 > /dev/null)
    [ -z "$out" ] || { echo "man_check: $page:"; echo "$out"; status=1; }
    if ! lexgrog "$page" > /dev/null 2>&1; then
        echo "man_check: $page: lexgrog finds no whatis line"
        status=1
    fi
done
exit $status
