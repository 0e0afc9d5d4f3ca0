#!/usr/bin/env python3
"""Finds contestants that walk in place: they steer (the movement step's `steer` field is not 0,
with a speed cap above 0), are visible, and their x stays the same from one step to the next for
longer than a short moment.

Check traces you already have:

    tools/walk_in_place.py TRACE.jsonl...

or let it play seeded autoplay matches itself and also print the autoplayer's win rate per level:

    tools/walk_in_place.py --sweep --seeds 1-100 [--rooms rmPenguin,rmMonkey] [-j 6]

Traces must hold every step (no --trace-every). The exit status is 1 when any run was found.
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

LEVEL_ROOMS = ["rmEagle", "rmShark", "rmCamel", "rmPenguin", "rmKangaroo",
               "rmElephant", "rmPanda", "rmMonkey", "rmBull", "rmLion"]


def runs_in_trace(path, min_steps):
    """Every run of at least min_steps steps in which one contestant steered without moving.

    A contestant steers in a step when its movement step ran with a steering flag and a speed cap
    above 0 (the cap it moved with is the one the previous step left; an elephant crouching under
    swords has a cap of 0 and stands still on purpose)."""
    found = []
    state = {}  # id -> dict(step, x, cap, start, length, kind, sprite, steer)

    def close(run):
        if run["length"] >= min_steps:
            found.append((run["kind"], run["start"], run["length"], run["x"], run["sprite"], run["steer"]))

    with open(path) as f:
        for line in f:
            rec = json.loads(line)
            step = rec["step"]
            seen = set()
            for inst in rec["instances"]:
                fields = inst.get("fields", {})
                if "steer" not in fields:
                    continue
                iid = inst["id"]
                seen.add(iid)
                prev = state.get(iid)
                follows = prev is not None and prev["step"] == step - 1
                steering = inst["visible"] and fields["steer"] != 0 and follows and prev["cap"] > 0
                if steering and prev["x"] == inst["x"]:
                    start, length = prev["start"], prev["length"] + 1
                else:
                    if prev is not None:
                        close(prev)
                    start, length = step, 0
                state[iid] = {"step": step, "x": inst["x"], "cap": fields.get("max_speed_walking", 1),
                              "start": start, "length": length, "kind": inst["kind"], "sprite": inst["sprite"],
                              "steer": fields["steer"]}
            for iid in [i for i in state if i not in seen]:
                close(state.pop(iid))
    for run in state.values():
        close(run)
    return found


def describe(where, run):
    kind, start, length, x, sprite, steer = run
    side = "right" if steer > 0 else "left"
    return f"{where}: {kind} walks in place for {length} steps from step {start} at x {x:g} ({sprite}, steering {side})"


def play(grimbeak, room, seed, min_steps, tmp):
    trace = os.path.join(tmp, f"{room}-{seed}.jsonl")
    out = subprocess.run([grimbeak, "--headless", "--autoplay", "--seed", str(seed), "--room", room,
                          "--until-room", "rmScales", "--trace", trace],
                         capture_output=True, text=True, check=True).stdout
    summary = dict(kv.split("=", 1) for kv in out.split())
    try:
        runs = runs_in_trace(trace, min_steps)
    finally:
        os.unlink(trace)
    return room, seed, float(summary["player_score"]), float(summary["cpu_score"]), runs


def parse_seeds(text):
    if "-" in text:
        a, b = text.split("-", 1)
        return list(range(int(a), int(b) + 1))
    return [int(s) for s in text.split(",")]


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("traces", nargs="*")
    ap.add_argument("--min-steps", type=int, default=10,
                    help="report runs at least this long (default 10 steps, half a second)")
    ap.add_argument("--sweep", action="store_true", help="play seeded autoplay matches instead of reading traces")
    ap.add_argument("--seeds", default="1-20")
    ap.add_argument("--rooms", default=",".join(LEVEL_ROOMS))
    ap.add_argument("--grimbeak", default="build/grimbeak")
    ap.add_argument("-j", type=int, default=4)
    ap.add_argument("--quiet", action="store_true", help="only the summary lines")
    a = ap.parse_args()

    total = []
    if not a.sweep:
        if not a.traces:
            ap.error("give trace files, or --sweep")
        for t in a.traces:
            for r in runs_in_trace(t, a.min_steps):
                total.append(r)
                if not a.quiet:
                    print(describe(t, r))
        print(f"runs={len(total)} longest={max((r[2] for r in total), default=0)}")
        return 1 if total else 0

    rooms = a.rooms.split(",")
    seeds = parse_seeds(a.seeds)
    jobs = [(room, seed) for room in rooms for seed in seeds]
    per_room = {room: {"played": 0, "wins": 0, "runs": 0, "stuck_steps": 0, "longest": 0} for room in rooms}
    with tempfile.TemporaryDirectory() as tmp, ThreadPoolExecutor(max_workers=a.j) as pool:
        for room, seed, ps, cs, runs in pool.map(lambda j: play(a.grimbeak, j[0], j[1], a.min_steps, tmp), jobs):
            r = per_room[room]
            r["played"] += 1
            r["wins"] += ps > cs
            for run in runs:
                total.append(run)
                r["runs"] += 1
                r["stuck_steps"] += run[2]
                r["longest"] = max(r["longest"], run[2])
                if not a.quiet:
                    print(describe(f"{room} seed {seed}", run))
    print(f"{'room':<12} {'matches':>7} {'win_rate':>8} {'runs':>5} {'steps':>6} {'longest':>7}")
    for room in rooms:
        r = per_room[room]
        print(f"{room:<12} {r['played']:>7} {r['wins'] / max(1, r['played']):>8.2f} {r['runs']:>5} "
              f"{r['stuck_steps']:>6} {r['longest']:>7}")
    print(f"runs={len(total)} longest={max((r[2] for r in total), default=0)}")
    return 1 if total else 0


if __name__ == "__main__":
    sys.exit(main())
