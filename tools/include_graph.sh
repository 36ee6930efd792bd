#!/bin/sh
# The folders' include graph: per folder, the folders its files include
# from ("FOLDER -> A B ..."). Fails, naming the loop, when the graph has a
# circle.   tools/include_graph.sh [SOURCE_DIR]
set -eu
root=${1:-$(dirname "$0")/..}
cd "$root"
edges=$(mktemp)
trap 'rm -f "$edges"' EXIT
find . \( -name 'build*' -o -name node_modules -o -path './.*' \) -prune -o \
     -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.h.in' \) -print |
while read -r f; do
    from=$(dirname "${f#./}")
    sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\/[^"]*\)".*/\1/p' "$f" |
    while read -r inc; do
        to=$(dirname "$inc")
        if [ -d "$to" ] && [ "$to" != "$from" ]; then echo "$from $to"; fi
    done
done | sort -u > "$edges"
awk '{ d[$1] = d[$1] " " $2 } END { for (f in d) print f " ->" d[f] }' "$edges" | sort
# tsort names the folders of a loop on standard error and fails.
if ! tsort "$edges" > /dev/null; then
    echo "include_graph: the folders above include each other in a circle" >&2
    exit 1
fi
