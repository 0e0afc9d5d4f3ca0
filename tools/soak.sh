#!/bin/bash
# The reliability suite: sanitized whole matches over all ten levels, whole games from the
# start-up on random input, kills during save writes, two copies on one save (the other one
# running, stopped or slow), a table of bad command lines and scripts, a seeded fuzzer for the
# save-file and input-script readers, and a broken environment (no display, sound or fonts,
# damaged art, a save folder that is read-only, missing, a file or full, and the save file's
# own cases: private, linked, huge, a stopped copy's temporary, no home folder).
#
#   tools/soak.sh [short|long|MATCHES]
#
# short (CI) takes a few minutes; long is 10,000 matches, 1,000 kills and 120 rounds of two
# copies. Set SOAK_JOBS (default: the number of cores), SOAK_BUILD (the sanitized build folder, default build-asan, configured and
# built here if needed) and SOAK_OUT (where logs go, default a fresh folder under /tmp). The long
# run goes faster on an optimized sanitized build: cmake -S . -B build-soak -G Ninja
# -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGRIMBEAK_SANITIZE=ON -DGRIMBEAK_BENCH=OFF -DGRIMBEAK_WERROR=OFF
# (GCC 12 warns falsely inside std::regex at -O2 with the sanitizers), then SOAK_BUILD=build-soak.
# It ends with the counts and exits non-zero if any case crashed, reported, hung or failed.
set -uo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD

SIZE=${1:-short}
case "$SIZE" in
  short) MATCHES=150 GAMES=15 GAME_STEPS=20000 KILLS=150 FUZZ=40000 CHUNK=10 COPIES=6 ;;
  long) MATCHES=10000 GAMES=400 GAME_STEPS=25000 KILLS=1000 FUZZ=2000000 CHUNK=25 COPIES=120 ;;
  *)
    if ! [[ "$SIZE" =~ ^[0-9]+$ ]] || [ "$SIZE" -lt 1 ]; then
      echo "usage: tools/soak.sh [short|long|MATCHES]" >&2
      exit 2
    fi
    MATCHES=$SIZE GAMES=$(( (SIZE + 9) / 10 )) GAME_STEPS=20000 KILLS=$(( (SIZE + 9) / 10 )) FUZZ=$(( SIZE * 200 )) CHUNK=10
    COPIES=$(( (SIZE + 24) / 25 )) ;;
esac
# a run can be split: SOAK_FIRST is the first match seed; SOAK_MATCHES, SOAK_GAMES and SOAK_KILLS
# and SOAK_FUZZ and SOAK_COPIES override the counts of the size
FIRST=${SOAK_FIRST:-1}
MATCHES=${SOAK_MATCHES:-$MATCHES} GAMES=${SOAK_GAMES:-$GAMES} KILLS=${SOAK_KILLS:-$KILLS} FUZZ=${SOAK_FUZZ:-$FUZZ}
COPIES=${SOAK_COPIES:-$COPIES}
JOBS=${SOAK_JOBS:-$(nproc)}
BUILD=${SOAK_BUILD:-build-asan}
OUT=${SOAK_OUT:-$(mktemp -d /tmp/grimbeak_soak.XXXXXX)}
mkdir -p "$OUT"
MOUNTED=()  # the read-only and the full folder, when they could be mounted: never left behind
trap 'for m in "${MOUNTED[@]}"; do umount "$m" 2>/dev/null; done' EXIT

export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 LSAN_OPTIONS=suppressions=$ROOT/tools/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1

if [ ! -f "$BUILD/build.ninja" ]; then
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DGRIMBEAK_SANITIZE=ON -DGRIMBEAK_BENCH=OFF >/dev/null
fi
ninja -C "$BUILD" grimbeak grimbeak_soak >/dev/null || { echo "soak: build failed" >&2; exit 1; }
GAME=$ROOT/$BUILD/grimbeak
DRIVER=$ROOT/$BUILD/grimbeak_soak

# ---------------------------------------------------------------- one case

# job NAME TIMEOUT CMD...: runs a case, keeping its output, error output and exit status.
job() {
  local name=$1 limit=$2
  shift 2
  timeout -k 10 "$limit" "$@" >"$OUT/$name.out" 2>"$OUT/$name.err" </dev/null
  echo $? >"$OUT/$name.rc"
}
export -f job
export OUT

# ---------------------------------------------------------------- matches, games, fuzzing

echo "soak: $SIZE: $MATCHES matches, $GAMES games of $GAME_STEPS steps, $KILLS kills, $FUZZ fuzz inputs each, $JOBS jobs, logs in $OUT"
T0=$(date +%s)
{
  for ((s = FIRST; s < FIRST + MATCHES; s += CHUNK)); do
    n=$(( FIRST + MATCHES - s < CHUNK ? FIRST + MATCHES - s : CHUNK ))
    echo "matches_$s 1800 $DRIVER matches $s $n $OUT/work"
  done
  for ((s = 1; s <= GAMES; s += 5)); do
    n=$(( GAMES - s + 1 < 5 ? GAMES - s + 1 : 5 ))
    echo "games_$s 1800 $DRIVER game $s $n $GAME_STEPS $OUT/work"
  done
  per=$(( (FUZZ + 3) / 4 ))
  for part in 1 2 3 4; do
    echo "fuzz_ini_$part 1800 $DRIVER fuzz ini $part $per $ROOT/tests/saves $OUT/work/fuzz_ini_$part"
    echo "fuzz_script_$part 1800 $DRIVER fuzz script $part $per $ROOT/tests/scripts $OUT/work/fuzz_script_$part"
  done
} | xargs -P "$JOBS" -L 1 bash -c 'job "$@"' _

# ---------------------------------------------------------------- kills during writes

# KILLS kills at random moments of a writer of scores and the music switch; every fourth round has
# a second copy writing at once. After each kill the file must be whole and no score may go back.
kill_worker() {
  local w=$1 rounds=$2 dir=$OUT/work/kill_$w bad=0 temps=0
  rm -rf "$dir"
  mkdir -p "$dir"
  : >"$dir.state"
  for ((i = 0; i < rounds; i++)); do
    local copies=1 pids=()
    [ $((i % 4)) -eq 3 ] && copies=2
    for ((c = 0; c < copies; c++)); do
      "$DRIVER" writer "$dir" >"$dir.w$c" 2>>"$OUT/kill_$w.err" &
      pids+=($!)
    done
    for ((c = 0; c < copies; c++)); do
      for ((t = 0; t < 2000; t++)); do grep -q ready "$dir.w$c" 2>/dev/null && break; sleep 0.005; done
    done
    sleep "0.0$((RANDOM % 40 + 1))"
    for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null; done
    for p in "${pids[@]}"; do wait "$p" 2>/dev/null; done
    if out=$("$DRIVER" check "$dir" "$dir.state" 2>>"$OUT/kill_$w.err"); then
      temps=$(( temps + $(echo "$out" | sed -n 's/.*temporaries=\([0-9]*\).*/\1/p') ))
    else
      echo "$out" | grep FAIL >>"$OUT/kill_$w.out"
      bad=$((bad + 1))
    fi
  done
  echo "kills=$rounds damaged=$bad temporaries_left_by_kills=$temps" >>"$OUT/kill_$w.out"
  [ "$bad" -eq 0 ]
  echo $? >"$OUT/kill_$w.rc"
}
KW=$(( JOBS < 4 ? JOBS : 4 ))
for ((w = 0; w < KW; w++)); do
  kill_worker "$w" $(( (KILLS + KW - 1 - w) / KW )) &
done
wait

# ---------------------------------------------------------------- two copies on one save

# COPIES rounds of two copies of the game on one save folder: one plays (the start-up, the story
# flag, the music switch off, a won eagle match, the weigh-in) while the other saves scores on
# the other levels all the time, and is by turns left running, stopped with SIGSTOP in the middle
# of one of its saves (at a random moment) until the match is over, or slowed (stopped 30 ms of
# every 40).
# Nothing either saved may be lost, and no step of the playing copy may wait on the other one
# (on a build whose save access waits two seconds for a held lock, the stopped rounds take more).
# Stops a process at a moment when it holds a save's lock (as /proc/locks shows), as Ctrl+Z in
# the middle of a save would; at any moment if it never does.
stop_in_a_save() {
  local p=$1
  for ((t = 0; t < 3000; t++)); do
    kill -STOP "$p" 2>/dev/null || return
    awk -v p="$p" '$2 == "FLOCK" && $5 == p { f = 1 } END { exit !f }' /proc/locks 2>/dev/null && return
    kill -CONT "$p"
    sleep 0.001
  done
  kill -STOP "$p" 2>/dev/null
}
copies_worker() {
  local rounds=$1 dir=$OUT/work/copies bad=0 worst=0 slow_pid=
  for ((i = 0; i < rounds; i++)); do
    local mode=$((i % 3)) names=(running stopped slow)
    rm -rf "$dir"  # a new player each round, so that every round's win counts
    mkdir -p "$dir"
    : >"$dir.state"
    "$DRIVER" writer "$dir" others >"$dir.w" 2>>"$OUT/copies.err" &
    local wp=$!
    for ((t = 0; t < 2000; t++)); do grep -q ready "$dir.w" 2>/dev/null && break; sleep 0.005; done
    "$DRIVER" play "$dir" $((i + 1)) >"$dir.p" 2>>"$OUT/copies.err" &
    local pp=$!
    if [ "$mode" -eq 1 ]; then
      sleep "0.0$((RANDOM % 40 + 1))"
      stop_in_a_save "$wp"
    elif [ "$mode" -eq 2 ]; then
      ( while kill -0 "$pp" 2>/dev/null; do kill -STOP "$wp"; sleep 0.03; kill -CONT "$wp"; sleep 0.01; done ) &
      slow_pid=$!
    fi
    for ((t = 0; t < 6000; t++)); do grep -q '^played' "$dir.p" 2>/dev/null && break; kill -0 "$pp" 2>/dev/null || break; sleep 0.05; done
    sleep "0.0$((RANDOM % 40 + 1))"
    kill -CONT "$wp" 2>/dev/null
    wait "$pp"
    [ -n "$slow_pid" ] && { kill "$slow_pid" 2>/dev/null; wait "$slow_pid" 2>/dev/null; slow_pid=; }
    kill -CONT "$wp" 2>/dev/null
    sleep 0.2  # the other copy runs on for a while, as a resumed copy does
    kill -9 "$wp" 2>/dev/null
    wait "$wp" 2>/dev/null
    local eagle longest
    eagle=$(sed -n 's/^eagle=\([-0-9.]*\) .*/\1/p' "$dir.p")
    longest=$(sed -n 's/.*longest_step_ms=\([0-9.]*\).*/\1/p' "$dir.p")
    if [ -z "$eagle" ] || [ -z "$longest" ]; then
      echo "FAIL copies round $i (${names[$mode]}): the playing copy did not finish: $(tr '\n' '|' <"$dir.p")" >>"$OUT/copies.out"
      bad=$((bad + 1))
      continue
    fi
    if ! out=$("$DRIVER" check-copies "$dir" "$eagle" "$dir.state" 2>>"$OUT/copies.err"); then
      echo "$out" | sed "s/^FAIL copies:/FAIL copies round $i (${names[$mode]}):/" >>"$OUT/copies.out"
      bad=$((bad + 1))
    fi
    if awk -v l="$longest" 'BEGIN { exit !(l > 1000) }'; then
      echo "FAIL copies round $i (${names[$mode]}): a step of the playing copy waited ${longest} ms on the other copy" >>"$OUT/copies.out"
      bad=$((bad + 1))
    fi
    worst=$(awk -v a="$worst" -v b="$longest" 'BEGIN { print (b > a ? b : a) }')
  done
  echo "copies=$rounds lost_or_frozen=$bad longest_step_ms=$worst" >>"$OUT/copies.out"
  [ "$bad" -eq 0 ]
  echo $? >"$OUT/copies.rc"
}
: >"$OUT/copies.out"
[ "$COPIES" -gt 0 ] && copies_worker "$COPIES"

# ---------------------------------------------------------------- bad command lines and scripts

# Each must print exactly one line on stderr, nothing on stdout, and exit with 2.
tools/bad_command_lines.sh "$GAME" "$OUT/work/cli" >"$OUT/cli.out" 2>"$OUT/cli.err"
CLI_RUNS=$(sed -n 's/^cli_runs=\([0-9]*\) .*/\1/p' "$OUT/cli.out")
CLI_BAD=$(sed -n 's/^cli_runs=[0-9]* failed=\([0-9]*\)/\1/p' "$OUT/cli.out")
CLI_RUNS=${CLI_RUNS:-0} CLI_BAD=${CLI_BAD:-1}

# ---------------------------------------------------------------- a broken environment

# Each plays on (exit 0, at most one line) or stops with one clear line (exit 1), never a crash.
ENV_RUNS=0 ENV_BAD=0
: >"$OUT/env.out"
TAPS=$OUT/work/taps.txt
for ((s = 2000; s < 3400; s += 15)); do printf '%d touch-down 600 320\n%d touch-up 600 320\n' $s $((s + 1)); done >"$TAPS"
MATCH=(--headless --seed 5 --room rmEagle --autoplay --until-room rmLevelSelect --input "$TAPS")
# env_case NAME WANT_RC MAX_LINES [VAR=VALUE...] -- ARGS...
env_case() {
  local name=$1 want=$2 max=$3
  shift 3
  local envs=()
  while [ "$1" != "--" ]; do envs+=("$1"); shift; done
  shift
  ENV_RUNS=$((ENV_RUNS + 1))
  env "${envs[@]}" timeout -k 5 300 "$@" >"$OUT/env_$name.out" 2>"$OUT/env_$name.err" </dev/null
  local rc=$?
  local lines
  lines=$(grep -cv '^$' "$OUT/env_$name.err")
  if [ "$rc" -ne "$want" ] || [ "$lines" -gt "$max" ] || grep -qE 'Sanitizer|runtime error' "$OUT/env_$name.err"; then
    ENV_BAD=$((ENV_BAD + 1))
    echo "FAIL env $name: exit $rc (want $want), $lines lines: $(head -c 300 "$OUT/env_$name.err" | tr '\n' '|')" >>"$OUT/env.out"
  fi
}
W=$OUT/work/env
rm -rf "$W"
mkdir -p "$W/ok" "$W/ro" "$W/full"
echo "not a folder" >"$W/file"
# no display: the window cannot open
env_case no_display 1 3 ASAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=x11 DISPLAY= WAYLAND_DISPLAY= -- "$GAME" --steps 30 --save-dir "$W/ok"
# no fonts: fontconfig finds none; the window refuses to start, headless screenshots say so once
printf '<?xml version="1.0"?><fontconfig><dir>/nonexistent</dir><cachedir>%s/fc</cachedir></fontconfig>\n' "$W" >"$W/fonts.conf"
env_case no_fonts_screenshot 0 1 FONTCONFIG_FILE="$W/fonts.conf" -- "$GAME" --headless --seed 1 --steps 5 --save-dir "$W/ok" --screenshot "2:$W/shot.png"
if command -v xvfb-run >/dev/null; then
  # SDL loads and unloads the X11 and D-Bus libraries itself, which keep memory to the end: leaks
  # are not looked for in a window (every other sanitizer check stays on)
  WIN=ASAN_OPTIONS=detect_leaks=0
  env_case no_fonts_window 1 3 "$WIN" FONTCONFIG_FILE="$W/fonts.conf" SDL_VIDEODRIVER=x11 -- xvfb-run -a "$GAME" --steps 30 --save-dir "$W/ok"
  # no sound device: the game plays on
  env_case no_sound 0 3 "$WIN" SDL_AUDIODRIVER=nonexistent SDL_VIDEODRIVER=x11 -- xvfb-run -a "$GAME" --steps 60 --save-dir "$W/ok"
fi
# missing and damaged art: one line naming the file
rm -rf "$W/art1" "$W/art2"
cp -r assets "$W/art1"
cp -r assets "$W/art2"
rm -f "$W/art1/sprites/chicken/chicken_stand_0.svg"
printf '<svg width="nan" height="1e30"><rect' >"$W/art2/sprites/chicken/chicken_stand_0.svg"
env_case missing_art 1 1 -- "$GAME" --headless --steps 5 --assets "$W/art1" --save-dir "$W/ok"
env_case damaged_art 1 1 -- "$GAME" --headless --steps 5 --assets "$W/art2" --save-dir "$W/ok"
env_case no_assets 1 1 -- "$GAME" --headless --steps 5 --assets /nonexistent --save-dir "$W/ok"
# save folders: missing, a file, read-only, full; each plays the whole match without saving
env_case save_missing 0 1 -- "$GAME" "${MATCH[@]}" --save-dir "$W/missing/deeper"
env_case save_is_a_file 0 1 -- "$GAME" "${MATCH[@]}" --save-dir "$W/file"
cp tests/saves/plain.ini "$W/ro/Grimbeak.ini"
if mount --bind "$W/ro" "$W/ro" 2>/dev/null && mount -o remount,ro,bind "$W/ro" 2>/dev/null; then
  MOUNTED+=("$W/ro")
  env_case save_read_only 0 1 -- "$GAME" "${MATCH[@]}" --save-dir "$W/ro"
  cp "$W/ro/Grimbeak.ini" "$W/ro.kept"
else
  umount "$W/ro" 2>/dev/null
  echo "soak: cannot mount a read-only folder here; /proc/self stands in (it takes no new files, even from root)" >>"$OUT/env.out"
  env_case save_read_only 0 1 -- "$GAME" "${MATCH[@]}" --save-dir /proc/self
fi
if mount -t tmpfs -o size=16k tmpfs "$W/full" 2>/dev/null; then
  MOUNTED+=("$W/full")
  cp tests/saves/plain.ini "$W/full/Grimbeak.ini"
  head -c 65536 /dev/zero >"$W/full/filler" 2>/dev/null
  env_case save_disk_full 0 1 -- "$GAME" "${MATCH[@]}" --save-dir "$W/full"
  cp "$W/full/Grimbeak.ini" "$W/full.kept"
else
  echo "soak: cannot mount a small tmpfs here; a file size limit of 0 stands in for the full disk" >>"$OUT/env.out"
  env_case save_disk_full 0 1 -- bash -c 'trap "" XFSZ; ulimit -f 0; exec "$@"' _ "$GAME" "${MATCH[@]}" --save-dir "$W/full"
fi
for m in "${MOUNTED[@]}"; do umount "$m" 2>/dev/null; done
MOUNTED=()
# a read-only folder and a full disk leave the save that was there as it was
for d in ro full; do
  if [ -f "$W/$d.kept" ] && ! cmp -s "$ROOT/tests/saves/plain.ini" "$W/$d.kept"; then
    ENV_BAD=$((ENV_BAD + 1))
    echo "FAIL env save_$d: the save file there changed" >>"$OUT/env.out"
  fi
done

# art cut short, a view box out of bounds, a pipe for an art file: one line naming it, exit 1
rm -rf "$W/art3" "$W/art4" "$W/art5"
for a in art3 art4 art5; do cp -r assets "$W/$a"; done
ART=sprites/chicken/chicken_stand_0.svg
head -c 700 "assets/$ART" >"$W/art3/$ART"
sed 's/viewBox="[^"]*"/viewBox="0 0 1e30 1e30"/' "assets/$ART" >"$W/art4/$ART"
grep -q 1e30 "$W/art4/$ART" || sed -i 's/<svg /<svg viewBox="0 0 1e30 1e30" /' "$W/art4/$ART"
rm -f "$W/art5/$ART"
mkfifo "$W/art5/$ART"
env_case art_cut_short 1 1 -- "$GAME" --headless --steps 5 --assets "$W/art3" --save-dir "$W/ok"
env_case art_view_box_out_of_bounds 1 1 -- "$GAME" --headless --steps 5 --assets "$W/art4" --save-dir "$W/ok"
env_case art_a_pipe 1 1 -- "$GAME" --headless --steps 5 --assets "$W/art5" --save-dir "$W/ok"
for c in art_cut_short art_view_box_out_of_bounds art_a_pipe; do
  if ! grep -q "$ART" "$OUT/env_$c.err"; then
    ENV_BAD=$((ENV_BAD + 1))
    echo "FAIL env $c: the one line does not name $ART" >>"$OUT/env.out"
  fi
done
rm -rf "$W/art3" "$W/art4" "$W/art5"

# the save file's own cases: a won match on each
# save_case NAME CHECK -- VAR=VALUE...: plays the match with a fresh save folder set up by the
# caller in $W/s_NAME, then runs CHECK (a shell test), which must hold
save_case() {
  local name=$1 check=$2
  shift 3
  env_case "save_$name" 0 1 "$@" -- "$GAME" "${MATCH[@]}" --save-dir "$W/s_$name"
  if ! bash -c "$check"; then
    ENV_BAD=$((ENV_BAD + 1))
    echo "FAIL env save_$name: $check does not hold" >>"$OUT/env.out"
  fi
}
WON=$(printf '[scores]\ncutscene=1\ntutorial=0\nmusic=1\neagle=1\n')
# a save of 0600 stays 0600 after the win
mkdir -p "$W/s_private" && echo "$WON" >"$W/s_private/Grimbeak.ini" && chmod 600 "$W/s_private/Grimbeak.ini"
save_case private "[ \$(stat -c %a '$W/s_private/Grimbeak.ini') = 600 ] && ! grep -q '^eagle=1\$' '$W/s_private/Grimbeak.ini'" --
# a save that is a link into a synced folder stays a link, and its target gets the win
mkdir -p "$W/s_link" "$W/synced" && echo "$WON" >"$W/synced/real.ini" && ln -sf ../synced/real.ini "$W/s_link/Grimbeak.ini"
save_case link "[ -L '$W/s_link/Grimbeak.ini' ] && ! grep -q '^eagle=1\$' '$W/synced/real.ini' && [ \$(ls '$W/synced' | wc -l) = 1 ]" --
# a save with 200,000 keys of another program's: the match plays through in good time, once read
mkdir -p "$W/s_big" && { echo "$WON"; seq 1 200000 | sed 's/^/other_key_/; s/$/=1/'; } >"$W/s_big/Grimbeak.ini"
T_BIG=$(date +%s%N)
save_case big "! grep -q '^eagle=1\$' '$W/s_big/Grimbeak.ini' && [ \$(grep -c '^other_key_' '$W/s_big/Grimbeak.ini') = 200000 ]" --
BIG_S=$(awk -v a="$T_BIG" -v b="$(date +%s%N)" 'BEGIN { printf "%.1f", (b - a) / 1e9 }')
if awk -v s="$BIG_S" 'BEGIN { exit !(s > 60) }'; then
  ENV_BAD=$((ENV_BAD + 1))
  echo "FAIL env save_big: a match on a save of 200,000 keys took $BIG_S s" >>"$OUT/env.out"
fi
echo "soak: a match on a save of 200,000 extra keys (3 MB) took $BIG_S s" >>"$OUT/env.out"
# a temporary of a copy that is stopped in the middle of its save, an hour old: kept at start-up
mkdir -p "$W/s_stopped" && echo "$WON" >"$W/s_stopped/Grimbeak.ini"
sleep 600 &
SLEEPER=$!
disown "$SLEEPER"  # its end is no news
kill -STOP "$SLEEPER"
echo "$WON" >"$W/s_stopped/Grimbeak.ini.tmp.$SLEEPER.0" && touch -d '1 hour ago' "$W/s_stopped/Grimbeak.ini.tmp.$SLEEPER.0"
save_case stopped "[ -f '$W/s_stopped/Grimbeak.ini.tmp.$SLEEPER.0' ]" --
kill -9 "$SLEEPER" 2>/dev/null
# an empty XDG_DATA_HOME reads as unset: the save goes under the home folder, not under /
mkdir -p "$W/home" "$W/s_xdg"
env_case save_xdg_empty 0 1 XDG_DATA_HOME= HOME="$W/home" -- "$GAME" "${MATCH[@]}"
if [ ! -f "$W/home/.local/share/Grimbeak/Grimbeak/Grimbeak.ini" ]; then
  ENV_BAD=$((ENV_BAD + 1))
  echo "FAIL env save_xdg_empty: the save is not under the home folder" >>"$OUT/env.out"
fi
# no home folder: one line, the game plays on, and no save turns up in the current folder
mkdir -p "$W/cwd"
env_case save_no_home 0 1 -- bash -c 'cd "$1" && shift && exec env -u HOME -u XDG_DATA_HOME "$@"' _ "$W/cwd" "$GAME" "${MATCH[@]}"
if [ -n "$(ls -A "$W/cwd")" ] || ! grep -q 'without saving' "$OUT/env_save_no_home.err"; then
  ENV_BAD=$((ENV_BAD + 1))
  echo "FAIL env save_no_home: a save turned up in the current folder, or nothing was said" >>"$OUT/env.out"
fi
# collision shapes from the cache with their bits zeroed behind good headers: rebuilt, so the
# match plays exactly as with a fresh cache (a copy of the program, so that no shapes shipped
# beside it stand in for the cache)
mkdir -p "$W/bin" "$W/xdgcache"
cp "$GAME" "$W/bin/grimbeak"
rm -rf "$W/s_c1" "$W/s_c2"
env_case mask_cache_fresh 0 1 XDG_CACHE_HOME="$W/xdgcache" GRIMBEAK_NO_CACHE= -- "$W/bin/grimbeak" "${MATCH[@]}" --save-dir "$W/s_c1"
for f in "$W"/xdgcache/grimbeak/masks/*; do
  [ -f "$f" ] || continue
  sz=$(stat -c %s "$f")
  [ "$sz" -gt 40 ] && dd if=/dev/zero of="$f" bs=1 seek=40 count=$((sz - 40)) conv=notrunc status=none
done
env_case mask_cache_zeroed 0 1 XDG_CACHE_HOME="$W/xdgcache" GRIMBEAK_NO_CACHE= -- "$W/bin/grimbeak" "${MATCH[@]}" --save-dir "$W/s_c2"
strip() { sed 's/ steps_per_second=[0-9.]*//' "$1"; }
if [ -z "$(ls "$W"/xdgcache/grimbeak/masks 2>/dev/null)" ] || [ "$(strip "$OUT/env_mask_cache_fresh.out")" != "$(strip "$OUT/env_mask_cache_zeroed.out")" ]; then
  ENV_BAD=$((ENV_BAD + 1))
  echo "FAIL env mask_cache_zeroed: '$(strip "$OUT/env_mask_cache_zeroed.out")', not '$(strip "$OUT/env_mask_cache_fresh.out")' (or no cache was made)" >>"$OUT/env.out"
fi

# ---------------------------------------------------------------- counts

T1=$(date +%s)
runs=0 crashes=0 reports=0 hangs=0 damaged=0 failed=0
for rc in "$OUT"/*.rc; do
  [ -e "$rc" ] || continue
  name=${rc%.rc}
  code=$(cat "$rc")
  runs=$((runs + 1))
  if grep -qE 'ERROR: (Address|Leak)Sanitizer|runtime error:' "$name.err" 2>/dev/null; then
    reports=$((reports + 1))
  elif [ "$code" -eq 124 ] || [ "$code" -eq 137 ]; then
    hangs=$((hangs + 1))
  elif [ "$code" -ge 128 ] || { [ "$code" -ne 0 ] && ! grep -q '^FAIL' "$name.out"; }; then
    crashes=$((crashes + 1))
  fi
done
grep -h '^FAIL' "$OUT"/*.out >"$OUT/failures.txt" 2>/dev/null
damaged=$(grep -cE 'save file|kill:|at the start|after the match' "$OUT/failures.txt")
hung_rooms=$(grep -cE 'never (reached|left)' "$OUT/failures.txt")
failed=$(wc -l <"$OUT/failures.txt")
total() { awk -F= '{ s += $NF } END { print s + 0 }'; }
m_ok=$(cat "$OUT"/matches_*.out 2>/dev/null | grep -o '^matches=[0-9]* ok=[0-9]*' | sed 's/.*ok/ok/' | total)
g_ok=$(cat "$OUT"/games_*.out 2>/dev/null | grep -o '^games=[0-9]* ok=[0-9]*' | sed 's/.*ok/ok/' | total)
restarts=$(cat "$OUT"/games_*.out 2>/dev/null | grep -o 'restarts=[0-9]*' | total)
rooms=$(cat "$OUT"/games_*.out 2>/dev/null | grep -o 'rooms_entered=[0-9]*' | total)
fi_ok=$(cat "$OUT"/fuzz_ini_*.out 2>/dev/null | grep -o '^fuzz_ini=[0-9]* ok=[0-9]*' | sed 's/.*ok/ok/' | total)
fs_ok=$(cat "$OUT"/fuzz_script_*.out 2>/dev/null | grep -o '^fuzz_script=[0-9]* ok=[0-9]*' | sed 's/.*ok/ok/' | total)
k_runs=$(cat "$OUT"/kill_*.out 2>/dev/null | grep -o '^kills=[0-9]*' | total)
k_bad=$(cat "$OUT"/kill_*.out 2>/dev/null | grep -o 'damaged=[0-9]*' | total)
k_tmp=$(cat "$OUT"/kill_*.out 2>/dev/null | grep -o 'temporaries_left_by_kills=[0-9]*' | total)
k_reports=$(cat "$OUT"/kill_*.err 2>/dev/null | grep -cE 'ERROR: (Address|Leak)Sanitizer|runtime error:')
reports=$((reports + k_reports))
{
  echo "soak $SIZE finished in $((T1 - T0)) s (logs in $OUT)"
  echo "  matches:  ${m_ok:-0} of $MATCHES ended in the weigh-in with the right save file"
  echo "  games:    ${g_ok:-0} of $GAMES whole games of $GAME_STEPS steps held (${rooms:-0} rooms entered, ${restarts:-0} quits and restarts)"
  echo "  copies:   $(sed -n 's/^copies=\([0-9]*\) lost_or_frozen=\([0-9]*\) longest_step_ms=\(.*\)/\1 rounds of two copies on one save (running, stopped, slow), \2 lost saves or frozen steps, longest step \3 ms/p' "$OUT/copies.out")"
  echo "  kills:    ${k_runs:-0} kills during writes, ${k_bad:-0} damaged files, ${k_tmp:-0} temporaries left by kills (all removed at the next start)"
  echo "  fuzz:     ${fi_ok:-0} of $(( (FUZZ + 3) / 4 * 4 )) save-file inputs and ${fs_ok:-0} of $(( (FUZZ + 3) / 4 * 4 )) script inputs held"
  echo "  cli:      $((CLI_RUNS - CLI_BAD)) of $CLI_RUNS bad command lines and scripts gave one line and exit 2"
  echo "  env:      $((ENV_RUNS - ENV_BAD)) of $ENV_RUNS broken environments gave one clear line or played on"
  grep -h '^soak:' "$OUT/env.out" | sed 's/^/  /'
  echo "runs=$((runs + CLI_RUNS + ENV_RUNS + ${k_runs:-0})) crashes=$crashes reports=$reports hangs=$((hangs + hung_rooms)) damaged_files=$((damaged + ${k_bad:-0})) failures=$((failed + CLI_BAD + ENV_BAD))"
} | tee "$OUT/summary.txt"
if grep -qh "^FAIL" "$OUT/failures.txt" "$OUT/cli.out" "$OUT/env.out" 2>/dev/null; then
  echo "first faults:"
  cat "$OUT/failures.txt" "$OUT/cli.out" "$OUT/env.out" | grep '^FAIL' | head -20
fi
[ $((crashes + reports + hangs + hung_rooms + failed + CLI_BAD + ENV_BAD + ${k_bad:-0})) -eq 0 ]
