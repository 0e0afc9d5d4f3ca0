#!/bin/bash
# The headless runner built for node plays the same matches as the desktop build: over a few
# seeded runs (the story and menus, a scripted match, several levels under the autoplayer)
# the traces and the save files must be byte for byte the same.
#   tools/web/same_matches.sh [DESKTOP_RUNNER] [NODE_RUNNER.js]
set -euo pipefail
cd "$(dirname "$0")/../.."
DESKTOP="${1:-build/grimbeak}"
NODE_RUNNER="${2:-build-web/grimbeak.js}"
if [ ! -x "$DESKTOP" ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  nice ninja -C build -j "${JOBS:-6}" grimbeak
fi
OUT="$(mktemp -d)"
trap 'rm -rf "$OUT"' EXIT
runs=(
  "story-and-menus|--seed 1 --room rmInit --steps 1200 --autoplay"
  "first-session|--seed 3 --room rmInit --autoplay --input tools/web/session_script.txt --steps 4300"
  "scripted-penguin|--seed 11 --room rmPenguin --input tools/web/match_script.txt --steps 1200"
  "shark|--seed 5 --room rmShark --autoplay --steps 1500"
  "lion|--seed 7 --room rmLion --autoplay --steps 1500 --trace-every 3"
  "tutorial|--seed 2 --room rmTutorial --autoplay --steps 1200"
)
fail=0
for r in "${runs[@]}"; do
  name="${r%%|*}"; args="${r#*|}"
  for side in desktop node; do
    mkdir -p "$OUT/$name/$side/save"
    if [ "$side" = desktop ]; then cmd=("$DESKTOP"); else cmd=(node --no-experimental-fetch "$NODE_RUNNER"); fi
    # shellcheck disable=SC2086
    SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy "${cmd[@]}" --headless $args --save-dir "$OUT/$name/$side/save" \
      --trace "$OUT/$name/$side/trace.jsonl" > "$OUT/$name/$side/summary.txt"
  done
  summary="$(sed 's/ steps_per_second=[0-9]*//' "$OUT/$name/desktop/summary.txt")"
  problems=()
  [ "$summary" = "$(sed 's/ steps_per_second=[0-9]*//' "$OUT/$name/node/summary.txt")" ] || problems+=("summary")
  cmp -s "$OUT/$name/desktop/trace.jsonl" "$OUT/$name/node/trace.jsonl" || problems+=("trace")
  for f in "$OUT/$name/desktop/save/"*; do
    [ -e "$f" ] || continue
    cmp -s "$f" "$OUT/$name/node/save/$(basename "$f")" || problems+=("save $(basename "$f")")
  done
  [ "$(ls "$OUT/$name/desktop/save")" = "$(ls "$OUT/$name/node/save")" ] || problems+=("save files")
  lines=$(wc -l < "$OUT/$name/desktop/trace.jsonl")
  if [ ${#problems[@]} -eq 0 ]; then
    echo "same: $name ($lines trace lines; $summary)"
  else
    echo "DIFFERENT: $name: ${problems[*]}"
    cmp "$OUT/$name/desktop/trace.jsonl" "$OUT/$name/node/trace.jsonl" | head -1 || true
    fail=1
  fi
done
[ $fail -eq 0 ] && echo "node runner and desktop runner agree byte for byte"
exit $fail
