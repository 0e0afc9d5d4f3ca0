#!/bin/bash
# The window's size and place through the runner (SDL's dummy video driver, a 1024 x 768 screen):
# a first start fits the 1200 x 640 window to the screen in its own shape, a kept size and place
# are reopened, and --display opens at exactly its size. Each run keeps what it closed with in
# Settings.ini.
#   tests/runner_window.sh GAME WORKDIR
set -uo pipefail
GAME=$1
W=$2
rm -rf "$W"
mkdir -p "$W"
fails=0
kept() { sed -n "s/^$2=//p" "$W/$1/Settings.ini" | tr -d '\r'; }
run() {  # run NAME [OPTIONS...]
  local name=$1
  shift
  mkdir -p "$W/$name"
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$GAME" --steps 3 --save-dir "$W/$name" "$@" >"$W/$name.out" 2>"$W/$name.err" ||
    { echo "FAIL $name: exit $? $(head -c 300 "$W/$name.err")"; fails=$((fails + 1)); }
}
run first
w=$(kept first window_w) h=$(kept first window_h)
if [ -z "$w" ] || [ "$w" -gt 1024 ] || [ "$h" -gt 768 ] || [ $((w * 640 - h * 1200)) -gt 1200 ] || [ $((h * 1200 - w * 640)) -gt 1200 ]; then
  echo "FAIL first start: ${w}x${h}, not 1200x640 fitted to 1024x768"; fails=$((fails + 1))
fi
mkdir -p "$W/kept"
printf '[settings]\nwindow_x=100\nwindow_y=50\nwindow_w=700\nwindow_h=400\n' >"$W/kept/Settings.ini"
run kept
[ "$(kept kept window_w)x$(kept kept window_h)+$(kept kept window_x)+$(kept kept window_y)" = "700x400+100+50" ] ||
  { echo "FAIL kept place: $(tr '\n' ' ' <"$W/kept/Settings.ini")"; fails=$((fails + 1)); }
run exact --display 1100x500
[ "$(kept exact window_w)x$(kept exact window_h)" = "1100x500" ] ||
  { echo "FAIL --display: $(tr '\n' ' ' <"$W/exact/Settings.ini")"; fails=$((fails + 1)); }
echo "window_runs=3 failed=$fails"
[ "$fails" -eq 0 ]
