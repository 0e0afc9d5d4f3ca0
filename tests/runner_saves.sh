#!/bin/bash
# A run started in a level room reads the save as the start-up does: a better stored score is
# kept, a first win writes its score and gives the orb, and a file that lost keys is not repaired:
# the lost level key reads as its negative default, so a win stores its score but gives no orb.
#   tests/runner_saves.sh GAME WORKDIR
set -uo pipefail
GAME=$1
W=$2
rm -rf "$W"
mkdir -p "$W"
for ((s = 2000; s < 3400; s += 15)); do printf '%d touch-down 600 320\n%d touch-up 600 320\n' $s $((s + 1)); done >"$W/taps.txt"
fails=0
# run NAME SAVE_TEXT: a seeded eagle match, won by the built-in player, through the weigh-in
run() {
  mkdir -p "$W/$1"
  [ -n "$2" ] && printf "$2" >"$W/$1/Grimbeak.ini"
  "$GAME" --headless --seed 5 --room rmEagle --autoplay --until-room "$3" --steps 4000 --input "$W/taps.txt" \
    --save-dir "$W/$1" >"$W/$1.out" 2>"$W/$1.err"
}
key() { sed -n "s/^$2=//p" "$W/$1/Grimbeak.ini" | tr -d '\r'; }
check() {
  if [ "$2" != "$3" ]; then
    echo "FAIL $1: '$2', not '$3'"
    fails=$((fails + 1))
  fi
}
run kept '[scores]\ncutscene=1\ntutorial=0\nmusic=1\neagle=500\nshark=0\ncamel=0\npenguin=0\nkangaroo=0\nelephant=0\npanda=0\nmonkey=0\nbull=0\nlion=0\n' rmLevelSelect
check "a better stored score is kept" "$(key kept eagle)" 500
check "a later win ends in the level select" "$(sed -n 's/.* room=\([^ ]*\).*/\1/p' "$W/kept.out")" rmLevelSelect
run first '' rmOrbs
score=$(sed -n 's/.* player_score=\([0-9]*\).*/\1/p' "$W/first.out")
check "a first win goes to the orb award" "$(sed -n 's/.* room=\([^ ]*\).*/\1/p' "$W/first.out")" rmOrbs
check "a first win stores its score" "$(key first eagle)" "$score"
check "the new file has every key" "$(grep -c = "$W/first/Grimbeak.ini")" 13
run lost '[scores]\r\ncutscene=1\r\nshark=40\r\n' rmLevelSelect
check "a file that lost keys keeps its own" "$(key lost shark)" 40
check "a file that lost keys gains none at the start" "$(grep -c = "$W/lost/Grimbeak.ini")" 3
check "a missing level key is won and stored" "$(key lost eagle)" "$score"
check "a missing level key's win gives no orb" "$(sed -n 's/.* room=\([^ ]*\).*/\1/p' "$W/lost.out")" rmLevelSelect
if [ "$fails" -eq 0 ]; then echo "runner saves: all held"; fi
[ "$fails" -eq 0 ]
