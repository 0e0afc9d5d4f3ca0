#!/bin/sh
# Frame times of a whole first session (the story, the menus, the level select, the eagle match,
# the weigh-in, the orb award and back) in a real window under Xvfb, measured from outside the
# game by tools/frames/frame_probe.c, so that any two builds are measured the same way.
#   tools/frames/measure_frames.sh [-s WxH,WxH...] BINARY[=ASSETS] [OTHER_BINARY[=ASSETS]]
# With two binaries they take turns at each size (an older build may need its own art folder). Per run it prints the median and 95th percentile
# of the frame cost (the time between two presented frames less the sleep in it), the frames
# costing over 33 ms, the frames shown longer than 34 and 50 ms (the pacing itself is 33.3), the longest, the longest gap around the weigh-in's entry
# (step 3048), the peak resident memory and when the first frame was shown after the start. Takes
# about 2.5 minutes a run.
set -eu
sizes="1280x720,2400x1080,3840x2160"
if [ "${1:-}" = "-s" ]; then sizes=$2; shift 2; fi
[ $# -ge 1 ] || { echo "usage: $0 [-s WxH,...] BINARY [OTHER_BINARY]" >&2; exit 2; }
here=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
gcc -O2 -shared -fPIC -o "$work/probe.so" "$here/tools/frames/frame_probe.c" -ldl
steps=${FRAMES_STEPS:-4300}
for size in $(echo "$sizes" | tr ',' ' '); do
  for arg in "$@"; do
    bin=${arg%%=*}
    assets="$here/assets"
    case "$arg" in *=*) assets=${arg#*=} ;; esac
    save="$work/save.$$"
    rm -rf "$save"; mkdir -p "$save"
    out="$work/frames.txt"
    SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 ${size}x24" \
      env FRAME_PROBE_OUT="$out" LD_PRELOAD="$work/probe.so" "$bin" --seed 3 --room rmInit --autoplay \
        --input "$here/tools/web/session_script.txt" --steps "$steps" --display "$size" \
        --save-dir "$save" --assets "$assets" >/dev/null 2>&1 || true
    python3 - "$out" "$size" "$bin" <<'PY'
import sys
rows = [l.split() for l in open(sys.argv[1])]
peak = next(int(r[1]) for r in rows if r[0] == "peak_kb")
first = next((float(r[1]) for r in rows if r[0] == "first_ms"), -1)
fr = [(float(a), float(b)) for a, b in (r for r in rows if r[0] not in ("peak_kb", "first_ms"))]
gaps = [g for g, _ in fr]
cost = sorted(g - s for g, s in fr)
med = cost[len(cost) // 2]
p95 = cost[int(len(cost) * 0.95)]
# frames count about as steps; the weigh-in begins near step 3048 (a held frame shifts it a little)
held = sum(gaps[:3048]) / 33.33 - 3048
around = gaps[2990:3110]
print(f"{sys.argv[2]:>9} {sys.argv[3][-28:]:>28}  frames {len(fr):5d}  cost median {med:5.1f} ms  p95 {p95:5.1f}"
      f"  cost >33 ms {sum(c > 33 for c in cost):4d}  shown >34 ms {sum(g > 34 for g in gaps):4d}  >50 ms {sum(g > 50 for g in gaps):4d}"
      f"  longest {max(gaps):6.0f} ms  weigh-in entry {max(around) if around else 0:5.0f} ms  peak {peak / 1024:5.0f} MB"
      f"  first frame {first:5.0f} ms")
PY
  done
done
