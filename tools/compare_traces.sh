#!/usr/bin/env bash
# Plays the ten levels headless with the autoplayer for several seeds and compares each trace
# byte for byte with a saved reference, so a change meant only for speed can show it left play alone.
#
#   tools/compare_traces.sh save    [BINARY] [DIR]   write the reference traces into DIR
#   tools/compare_traces.sh compare [BINARY] [DIR]   play again and compare with DIR (exit 1 on any difference)
#
# BINARY defaults to build/grimbeak, DIR to /tmp/grimbeak_traces. SEEDS overrides the seeds ("1 2 3").
set -euo pipefail
mode=${1:-compare}
bin=${2:-build/grimbeak}
dir=${3:-/tmp/grimbeak_traces}
seeds=${SEEDS:-"1 2 3"}
levels="rmEagle rmShark rmCamel rmPenguin rmKangaroo rmElephant rmPanda rmMonkey rmBull rmLion"
case "$mode" in save|compare) ;; *) echo "usage: $0 save|compare [BINARY] [DIR]" >&2; exit 2 ;; esac
[ -x "$bin" ] || { echo "no binary $bin (build first)" >&2; exit 2; }
mkdir -p "$dir"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
pids=()
for room in $levels; do
  for seed in $seeds; do
    name="${room}_${seed}"
    out="$work/$name.jsonl"
    [ "$mode" = save ] && out="$dir/$name.jsonl"
    mkdir -p "$work/save_$name"
    "$bin" --headless --seed "$seed" --room "$room" --autoplay --until-room rmScales \
      --save-dir "$work/save_$name" --trace "$out" > "$work/$name.summary" &
    pids+=($!)
    if [ ${#pids[@]} -ge "${JOBS:-6}" ]; then wait "${pids[0]}"; pids=("${pids[@]:1}"); fi
  done
done
for p in "${pids[@]}"; do wait "$p"; done
if [ "$mode" = save ]; then
  echo "saved $(ls "$dir"/*.jsonl | wc -l) reference traces in $dir"
  exit 0
fi
same=0 differ=0
for room in $levels; do
  for seed in $seeds; do
    name="${room}_${seed}"
    if [ ! -f "$dir/$name.jsonl" ]; then echo "missing reference $dir/$name.jsonl" >&2; differ=$((differ + 1)); continue; fi
    if cmp -s "$dir/$name.jsonl" "$work/$name.jsonl"; then same=$((same + 1))
    else differ=$((differ + 1)); echo "DIFFERS: $name ($(cmp "$dir/$name.jsonl" "$work/$name.jsonl" 2>&1 | head -1))"; fi
  done
done
echo "traces: $same identical, $differ different"
[ "$differ" -eq 0 ]
