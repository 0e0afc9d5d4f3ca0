#!/bin/bash
# A table of bad command-line values and input scripts: each must make the game print exactly
# one line (starting "grimbeak: ") on stderr, nothing on stdout, and exit with status 2.
#
#   tools/bad_command_lines.sh GAME WORKDIR
#
# Prints a FAIL line per case that did otherwise and ends with "cli_runs=N failed=M"; exits 1 if
# any failed. Run by tools/soak.sh and by the tests.
set -uo pipefail
GAME=$1
WORK=$2
rm -rf "$WORK"
mkdir -p "$WORK/scripts"
SCR=$WORK/scripts
printf '0 tilt 2\n' >"$SCR/tilt.txt"
printf '5 press jump\n' >"$SCR/key.txt"
printf '99999999999999999999 press up\n' >"$SCR/step.txt"
printf '0x10 press up\n' >"$SCR/hex.txt"
printf -- '-4 press up\n' >"$SCR/negative.txt"
printf '1 touch-down 1e300 5\n' >"$SCR/far.txt"
printf '1 touch-up 5\n' >"$SCR/short.txt"
printf '3 press up extra\n' >"$SCR/extra.txt"
printf '7 tilt nan\n' >"$SCR/nan.txt"
printf '7\n' >"$SCR/noevent.txt"
printf '7 wiggle\n' >"$SCR/verb.txt"
printf '0 press up\r\n9 tilt 0.5x\r\n' >"$SCR/crlf.txt"
head -c 20000000 /dev/zero | tr '\0' '#' >"$WORK/huge.txt"
BAD=(
  "--bogus" "--seed" "--seed -1" "--seed 9223372036854775808" "--seed 12x" "--seed 1.5"
  "--steps -1" "--steps 1e3" "--steps 99999999999999999999" "--steps +5" "--steps ''"
  "--trace-every 0" "--trace-every 2147483648" "--trace-every 4294967296" "--trace-every -1"
  "--display 1200x640junk" "--display 1200x" "--display x640" "--display 10x10" "--display 9000x640"
  "--display 1200X640" "--display ' 1200x640'" "--display 99999999999x640" "--draw-size 10x10" "--draw-size 1920"
  "--room ''" "--until-room ''" "--save-dir ''" "--assets ''" "--input ''"
  "--room rmNowhere" "--until-room rmNowhere"
  "--screenshot 5" "--screenshot 5:" "--screenshot x:a.png" "--screenshot -1:a.png"
  "--screenshot 5:/no/such/folder/a.png" "--screenshot 5:$WORK"
  "--sprite-sheet /no/such/folder/s.png" "--trace /no/such/folder/t.jsonl" "--trace $WORK"
  "--trace /dev/full --steps 2000"
  "--seed=" "--steps=1e3" "--headless=1" "--bogus=1" "-x" "stray" "--room=" "--display=10x10"
  "--input /no/such/file" "--input $WORK" "--input /dev/zero" "--input $WORK/huge.txt"
)
for f in "$SCR"/*.txt; do BAD+=("--input $f"); done
runs=0 failed=0
for args in "${BAD[@]}"; do
  runs=$((runs + 1))
  eval "timeout -k 5 120 \"$GAME\" --headless --save-dir \"$WORK\" $args" >"$WORK/out" 2>"$WORK/err" </dev/null
  rc=$?
  lines=$(wc -l <"$WORK/err")
  if [ "$rc" -ne 2 ] || [ "$lines" -ne 1 ] || [ -s "$WORK/out" ] || ! grep -q '^grimbeak: ' "$WORK/err" ||
     grep -qE 'Sanitizer|runtime error' "$WORK/err"; then
    failed=$((failed + 1))
    echo "FAIL cli '$args': exit $rc, $lines error lines: $(head -c 300 "$WORK/err" | tr '\n' '|')"
  fi
  cat "$WORK/err" >&2
done
echo "cli_runs=$runs failed=$failed"
[ "$failed" -eq 0 ]
