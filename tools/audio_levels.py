#!/usr/bin/env python3
"""Listen by numbers: the levels of a recorded run of the game.

    SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=run.raw build/grimbeak --room rmEagle --autoplay --log 2> run.log
    build/render_music wav/
    tools/audio_levels.py run.raw run.log wav/

run.raw is what SDL's disk driver wrote (44100 Hz, 16-bit stereo), run.log the game's --log lines
"sound NAME at MS ms", wav/ the rendered sounds. Prints the recording's peak, RMS and the samples
at full scale, then for each effect: its own RMS over its sounding part (within 20 dB of its
loudest 20 ms), the RMS of the music around it (the 2 s on either side where no effect sounds)
and how far the mix rises above that music while the effect sounds. Needs python3-numpy.
"""
import collections
import re
import sys
import wave

import numpy as np

RATE = 44100
MUSIC = {"sndMenu", "sndGame", "sndFinale", "sndCutscene"}


def db(v):
    return 20 * np.log10(max(v, 1e-12))


def rms(a):
    return float(np.sqrt(np.mean(a ** 2))) if a.size else 0.0


def main(raw, log, wavdir):
    x = np.fromfile(raw, dtype="<i2").astype(np.float64).reshape(-1, 2)
    print(f"length {len(x) / RATE:.1f} s  peak {db(np.abs(x).max() / 32768):.2f} dBFS  "
          f"rms {db(rms(x) / 32768):.2f} dBFS  samples at full scale {int(np.sum(np.abs(x) >= 32767))}")
    events = [(m.group(1), int(m.group(2)) / 1000) for m in re.finditer(r"sound (\w+) at (\d+) ms", open(log).read())]
    fx = [(n, t) for n, t in events if n not in MUSIC]
    cache = {}

    def load(name):
        if name not in cache:
            w = wave.open(f"{wavdir}/{name}.wav")
            cache[name] = np.frombuffer(w.readframes(w.getnframes()), "<i2").astype(np.float64).reshape(-1, 2)
        return cache[name]

    active = {}  # name -> (start s, end s, own rms dB)
    win = int(0.02 * RATE)
    for n in {n for n, _ in fx}:
        a = load(n)
        e = np.array([rms(a[i:i + win]) for i in range(0, len(a) - win, win)])
        on = np.where(e >= e.max() * 0.1)[0]
        active[n] = (on[0] * win / RATE, (on[-1] + 1) * win / RATE, db(rms(a[on[0] * win:(on[-1] + 1) * win]) / 32768))

    # The disk driver paces itself with sleeps, so its clock drifts from the game's by a few ms a
    # second: find effects in the recording by normalised correlation and fit a line through them.
    def find(n, t):
        a = load(n)[: int(0.12 * RATE), 0]
        c0 = int((t - 0.8) * RATE)
        seg = x[max(0, c0): c0 + int(1.6 * RATE), 0]
        if c0 < 0 or len(seg) < len(a) + 10:
            return None
        cor = np.correlate(seg, a, "valid")
        energy = np.sqrt(np.convolve(seg ** 2, np.ones(len(a)), "valid")) + 1
        return (np.argmax(np.abs(cor) / energy) + c0) / RATE - t

    pts = np.array([(t, o) for t, o in ((t, find(n, t)) for n, t in fx[::2]) if o is not None])
    inliers, fit = 0, (0.0, 0.0)
    for i in range(len(pts)):
        for j in range(i + 1, len(pts)):
            if pts[j, 0] - pts[i, 0] < 5:
                continue
            slope = (pts[j, 1] - pts[i, 1]) / (pts[j, 0] - pts[i, 0])
            near = np.abs(pts[:, 1] - (pts[i, 1] + slope * (pts[:, 0] - pts[i, 0]))) < 0.02
            if near.sum() > inliers:
                inliers, fit = near.sum(), np.polyfit(pts[near, 0], pts[near, 1], 1)[::-1]
    print(f"clock drift {fit[1] * 1000:.1f} ms/s, offset {fit[0] * 1000:.0f} ms "
          f"({inliers} of {len(pts)} effects found on that line)")
    fx = [(n, t + fit[0] + fit[1] * t) for n, t in fx]

    busy = np.zeros(len(x), bool)  # where an effect (or its release) sounds
    for n, t in fx:
        busy[max(0, int(t * RATE)): int((t + len(load(n)) / RATE + 0.15) * RATE)] = True
    rows = collections.defaultdict(list)
    for n, t in fx:
        s, e, _ = active[n]
        a0, a1 = int((t + s) * RATE), int((t + e) * RATE)
        if a1 >= len(x):
            continue
        b0, b1 = max(0, a0 - 2 * RATE), min(len(x), a1 + 2 * RATE)
        around = x[b0:b1][~busy[b0:b1]]
        if len(around) < 0.3 * RATE:
            continue
        rows[n].append((db(rms(x[a0:a1])) - db(rms(around)), db(rms(around) / 32768),
                        db(np.abs(x[a0:a1]).max() / 32768)))
    print(f"{'effect':14} {'n':>3} {'own rms':>8} {'music':>7} {'mix over music dB (min / median)':>33} {'mix peak':>9}")
    for n in sorted(rows):
        v = np.array(rows[n])
        print(f"{n:14} {len(v):3d} {active[n][2]:8.2f} {np.median(v[:, 1]):7.2f} "
              f"{v[:, 0].min():19.2f} / {np.median(v[:, 0]):6.2f} {v[:, 2].max():9.2f}")
    alone = sorted({n for n, _ in fx} - set(rows))
    if alone:
        print("no music alone around:", ", ".join(alone))


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
