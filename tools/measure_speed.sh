#!/usr/bin/env bash
# CPU time (user + system, whole process) of headless runs, the least of N tries each:
# start-up and a whole match of every level. Prints one line per figure.
#   tools/measure_speed.sh [BINARY] [TRIES]
set -euo pipefail
bin=${1:-build/grimbeak}
tries=${2:-7}
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
save=$(mktemp -d)
trap 'rm -rf "$save"' EXIT
cpu() {  # least CPU seconds of $tries runs of the given arguments
  local best=""
  for _ in $(seq "$tries"); do
    local t
    if command -v perf >/dev/null; then  # task-clock: CPU time of every thread, to the microsecond
      perf stat -x, -e task-clock -o "$save/time" "$bin" --save-dir "$save" "$@" >/dev/null 2>&1
      t=$(grep task-clock "$save/time" | awk -F, '{printf "%.3f", $1 / 1000}')
    else
      /usr/bin/time -o "$save/time" -f "%U %S" "$bin" --save-dir "$save" "$@" >/dev/null 2>&1
      t=$(tail -1 "$save/time" | awk '{printf "%.3f", $1 + $2}')
    fi
    if [ -z "$best" ] || awk -v a="$t" -v b="$best" 'BEGIN{exit !(a < b)}'; then best=$t; fi
  done
  echo "$best"
}
printf "%-28s %s s\n" "start-up (--steps 1)" "$(cpu --headless --seed 1 --steps 1)"
for room in rmEagle rmShark rmCamel rmPenguin rmKangaroo rmElephant rmPanda rmMonkey rmBull rmLion; do
  printf "%-28s %s s\n" "$room match" "$(cpu --headless --seed 1 --room "$room" --autoplay --until-room rmScales)"
done
