#!/usr/bin/env python3
"""Writes the shipped levels into content/levels/ (run from the repository root).

The levels are plain JSON (docs/levels.md); this script only saves typing the shared arena.
Edit it and run it again, or edit the JSON files by hand.
"""
import json
import math
import os

OUT = os.path.join(os.path.dirname(__file__), "..", "content", "levels")

HALF_W = 4.5
NEAR_Z = -7.0
FAR_Z = 14.0


def box(center, size, angle=0):
    b = {"center": list(center), "size": list(size)}
    if angle:
        b["angle"] = angle
    return b


def arena_walls(extra=()):
    mid = (NEAR_Z + FAR_Z) / 2
    length = FAR_Z - NEAR_Z
    walls = [
        box((-HALF_W - 0.25, 0, mid), (0.5, 2, length)),
        box((HALF_W + 0.25, 0, mid), (0.5, 2, length)),
        box((0, 0, FAR_Z + 0.25), (2 * HALF_W + 1, 2, 0.5)),
    ]
    walls.extend(extra)
    return walls


def level(name, blocks, turtles=(), ammo=(), coins=(), walls=(), non_stop=False, speed=1.0, fov=None):
    mid = (NEAR_Z + FAR_Z) / 2
    return {
        "name": name,
        "isNonStop": non_stop,
        "speed": speed,
        "overrideCameraFOV": fov is not None,
        "cameraFOV": fov if fov is not None else 55,
        "cannonSpawn": [0, 0, -5.5],
        "walls": arena_walls(walls),
        "blocks": [{"type": t, "health": h, "position": [x, 0, z]} for (t, h, x, z) in blocks],
        "turtles": [{"health": h, "position": [x, 0, z]} for (h, x, z) in turtles],
        "ammo": [{"position": [x, 0, z]} for (x, z) in ammo],
        "coins": [{"position": [x, 0, z]} for (x, z) in coins],
        "deathLine": box((0, 0, -4.25), (2 * HALF_W, 2, 0.5)),
        "preDeathZone": box((0, 0, -2.5), (2 * HALF_W, 2, 3)),
        "arena": box((0, 0, mid), (2 * HALF_W + 1, 4, FAR_Z - NEAR_Z + 1)),
    }


def row(kind, health, z, xs):
    return [(kind, health, x, z) for x in xs]


LEVELS = [
    level("01 First Shots",
          row("Small", 2, 6, [-2, 0, 2]) + row("Small", 3, 8, [-1, 1]),
          coins=[(0, 3)]),
    level("02 Medium Rows",
          row("Medium", 3, 7, [-2.5, 0, 2.5]) + row("Small", 4, 9.5, [-3, -1, 1, 3]),
          ammo=[(-2, 3)], coins=[(2, 4)]),
    level("03 Turtles",
          row("Small", 3, 6, [-3, 3]) + [("Medium", 4, 0, 8)],
          turtles=[(4, -2, 9), (4, 2, 9)],
          coins=[(0, 3)]),
    level("04 Angled Walls",
          row("Small", 4, 9, [-3, -1.5, 0, 1.5, 3]) + [("Large", 3, 0, 5.5)],
          walls=[box((-3.2, 0, 2), (2.5, 2, 0.4), 30), box((3.2, 0, 2), (2.5, 2, 0.4), -30)],
          ammo=[(0, 2.5)]),
    level("05 Big One",
          [("Extra", 2, 0, 8)] + row("Small", 2, 11, [-2.5, 2.5]),
          turtles=[(3, 0, 12)], coins=[(-3, 5), (3, 5)], speed=0.6),
    level("06 Non Stop",
          row("Small", 3, 8, [-3, -1, 1, 3]) + row("Medium", 3, 11, [-2, 2]),
          non_stop=True, speed=0.15, ammo=[(0, 4)]),
    level("07 Diamond",
          [("Medium", 5, 0, 10), ("Small", 4, -2, 8), ("Small", 4, 2, 8), ("Small", 4, -2, 12),
           ("Small", 4, 2, 12), ("Large", 4, 0, 6)],
          walls=[box((0, 0, 3), (1.2, 2, 0.4), 45)],
          coins=[(-3.5, 3), (3.5, 3)], ammo=[(-3.5, 10)]),
    level("08 Turtle Parade",
          row("Small", 5, 7, [-3, 0, 3]),
          turtles=[(5, -3, 10), (5, -1, 10.5), (5, 1, 10.5), (5, 3, 10)],
          ammo=[(0, 4)], fov=58),
    level("09 Fast Lane",
          row("Medium", 4, 9, [-2.5, 0, 2.5]) + row("Small", 5, 12, [-3, -1, 1, 3]),
          turtles=[(6, 0, 6)],
          non_stop=True, speed=0.2,
          walls=[box((-3.8, 0, 5), (2, 2, 0.4), 60), box((3.8, 0, 5), (2, 2, 0.4), -60)],
          coins=[(0, 3)]),
    level("10 Fortress",
          [("Extra", 2, -2, 9), ("Large", 3, 2.5, 9)] + row("Medium", 2, 12.5, [-2.5, 0, 2.5]) +
          row("Small", 3, 6, [-3.5, 0, 3.5]),
          turtles=[(3, -3.5, 12), (3, 3.5, 12)],
          walls=[box((-2, 0, 3), (2, 2, 0.4), 20), box((2, 0, 3), (2, 2, 0.4), -20)],
          ammo=[(0, 4.5), (-3.8, 8)], coins=[(3.8, 7), (0, 1.5)], speed=0.5),
]


def main():
    os.makedirs(OUT, exist_ok=True)
    for i, lv in enumerate(LEVELS, 1):
        path = os.path.join(OUT, "%02d.json" % i)
        with open(path, "w") as f:
            json.dump(lv, f, indent=2)
            f.write("\n")
        print(path)


if __name__ == "__main__":
    main()
