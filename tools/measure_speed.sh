#!/usr/bin/env bash
# CPU time (user + system of every thread) of headless runs, the least of N tries each: start-up
# and a whole match of every level. With a second binary the two are run turn about, so both
# columns see the same machine load.
#   tools/measure_speed.sh [BINARY] [TRIES] [OTHER_BINARY]
set -euo pipefail
bin=${1:-build/grimbeak}
tries=${2:-7}
other=${3:-}
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
save=$(mktemp -d)
trap 'rm -rf "$save"' EXIT
once() {  # CPU seconds of one run: binary, then its arguments
  local b=$1
  shift
  if command -v perf >/dev/null; then  # task-clock: CPU time of every thread, to the microsecond
    perf stat -x, -e task-clock -o "$save/time" "$b" --save-dir "$save" "$@" >/dev/null 2>&1
    grep task-clock "$save/time" | awk -F, '{printf "%.3f", $1 / 1000}'
  else
    /usr/bin/time -o "$save/time" -f "%U %S" "$b" --save-dir "$save" "$@" >/dev/null 2>&1
    tail -1 "$save/time" | awk '{printf "%.3f", $1 + $2}'
  fi
}
least() { awk -v a="$1" -v b="$2" 'BEGIN{ if (b == "" || a + 0 < b + 0) print a; else print b }'; }
row() {  # label, then the arguments
  local label=$1 best="" best2=""
  shift
  for _ in $(seq "$tries"); do
    best=$(least "$(once "$bin" "$@")" "$best")
    [ -n "$other" ] && best2=$(least "$(once "$other" "$@")" "$best2")
  done
  if [ -n "$other" ]; then printf "%-28s %s s   %s s\n" "$label" "$best" "$best2"
  else printf "%-28s %s s\n" "$label" "$best"; fi
}
[ -n "$other" ] && printf "%-28s %s   %s\n" "" "$bin" "$other"
row "start-up (--steps 1)" --headless --seed 1 --steps 1
for room in rmEagle rmShark rmCamel rmPenguin rmKangaroo rmElephant rmPanda rmMonkey rmBull rmLion; do
  row "$room match" --headless --seed 1 --room "$room" --autoplay --until-room rmScales
done
