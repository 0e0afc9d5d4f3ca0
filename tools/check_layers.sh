#!/usr/bin/env bash
# Which folder includes which, read from the `#include "folder/..."` lines of every C++ file, and
# a failure when two folders include each other. The layer libraries (cmake/layers.cmake) already
# stop an include that runs back up a layer; this also catches two folders of one layer (items,
# opponents, hazards) leaning on each other.
#
#   tools/check_layers.sh [SOURCE_DIR] [--list]    --list prints every folder-to-folder edge
set -euo pipefail
src=${1:-$(dirname "$0")/..}
cd "$src"
edges=$(find . \( -name 'build*' -o -name .git -o -name node_modules \) -prune -o \
          \( -name '*.cpp' -o -name '*.h' \) -type f -print |
        xargs grep -HE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[A-Za-z0-9_]+/' |
        sed -nE 's|^(\./)?([^/:]+)/[^:]*:.*include[[:space:]]*"([A-Za-z0-9_]+)/.*|\2 \3|p' |
        awk '$1 != $2' | sort -u)
[ "${2:-}" = --list ] && printf '%s\n' "$edges"
bad=0
while read -r from to; do
  [ -n "$from" ] || continue
  if printf '%s\n' "$edges" | grep -qx "$to $from"; then
    [[ "$from" < "$to" ]] && { echo "folders include each other: $from <-> $to" >&2; bad=1; }
  fi
done <<< "$edges"
[ "$bad" -eq 0 ] && echo "no two folders include each other ($(printf '%s\n' "$edges" | grep -c .) folder edges)"
exit "$bad"
