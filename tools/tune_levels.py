#!/usr/bin/env python3
"""Tunes each shipped level's health scale toward the curve's target win rate.

    tools/tune_levels.py [--rounds N] [--seeds N] [--jobs N] [--ricochet PATH]

Each round writes the levels (tools/make_levels.py with tools/level_tuning.json), plays them
with the checker, and moves every level whose bot win rate is off its target by more than the
tolerance: a bisection on the health scale (up when the bot wins too often, down when it loses).
The result is kept in tools/level_tuning.json; the JSON levels stay what ships.
"""
import argparse
import json
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..")
sys.path.insert(0, HERE)
import make_levels  # noqa: E402

# The curve: chunk by chunk from every level won toward 70%, rising within a chunk (its first
# level easier, its last harder), the bonus level (fourth) easy.
CHUNK_TARGET = [1.0, 0.97, 0.94, 0.91, 0.88, 0.85, 0.83, 0.81, 0.79, 0.77, 0.75, 0.74]
PLACE_OFFSET = [0.05, 0.02, -0.02, 0.08, -0.05]
TOLERANCE = 0.09


# Levels that introduce an idea are for learning it: every attempt should win.
TEACHING = {10}  # the first non-stop level


def target(number):
    c, p = (number - 1) // 5, (number - 1) % 5
    if c == 0 or number in TEACHING:
        return 1.0
    return max(0.68, min(1.0, CHUNK_TARGET[c] + PLACE_OFFSET[p]))


def measure(ricochet, seeds, jobs):
    out = subprocess.run([ricochet, "--check-levels", "--seeds", str(seeds), "--jobs", str(jobs)],
                         capture_output=True, text=True, cwd=ROOT).stdout
    rates = {}
    for line in out.splitlines():
        m = re.match(r"\| (\d+) \| [^|]+ \| [^|]+ \| [^|]+ \| (\d+)% \|", line)
        if m:
            rates[int(m.group(1))] = int(m.group(2)) / 100.0
    return rates, out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--rounds", type=int, default=5)
    ap.add_argument("--seeds", type=int, default=16)
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--ricochet", default=os.path.join(ROOT, "build", "default", "ricochet"))
    args = ap.parse_args()
    tuning = json.load(open(make_levels.TUNING)) if os.path.exists(make_levels.TUNING) else {}
    # What the bisection has learnt so far: per level, the largest scale the bot found too easy
    # and the smallest it found too hard.
    bounds_file = os.path.join(HERE, "level_tuning_bounds.json")
    bounds = {k: tuple(v) for k, v in json.load(open(bounds_file)).items()} if os.path.exists(bounds_file) else {}
    for rnd in range(args.rounds):
        json.dump(tuning, open(make_levels.TUNING, "w"), indent=1, sort_keys=True)
        make_levels.main()
        rates, _ = measure(args.ricochet, args.seeds, args.jobs)
        moved = 0
        for n in range(1, len(make_levels.LEVELS) + 1):
            key = str(n)
            scale = tuning.get(key, 1.0)
            lo, hi = bounds.get(key, (None, None))
            rate, want = rates.get(n, 0.0), target(n)
            if rate > want + TOLERANCE and want < 1.0:
                lo = scale
                scale = (lo * hi) ** 0.5 if hi else scale * 1.8
            elif rate < want - TOLERANCE:
                hi = scale
                scale = (lo * hi) ** 0.5 if lo else scale / 1.8
            else:
                continue
            bounds[key] = (lo, hi)
            tuning[key] = round(scale, 3)
            moved += 1
        json.dump(bounds, open(bounds_file, "w"), indent=1, sort_keys=True)
        print("round %d: %d levels moved" % (rnd + 1, moved), flush=True)
        if moved == 0:
            break
    json.dump(tuning, open(make_levels.TUNING, "w"), indent=1, sort_keys=True)
    make_levels.main()


if __name__ == "__main__":
    main()
