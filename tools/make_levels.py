#!/usr/bin/env python3
"""Writes the shipped levels (content/levels/NN.json) and their sequence
(content/settings/LevelsManager.json). Run from anywhere; then check them:

    ricochet --check-levels --plot docs/level-curve.png

The JSON files are what ships and what a designer edits by hand; this script only saves typing
the shared arena and the shapes. tools/level_tuning.json holds each level's health scale, as
tools/tune_levels.py measured it against the curve's target win rates.
"""
import json
import math
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
OUT = os.path.join(ROOT, "content", "levels")
TUNING = os.path.join(ROOT, "tools", "level_tuning.json")

HALF_W = 4.5
NEAR_Z = -7.0
FAR_Z = 14.0
SIZE = {"Small": 0.8, "Medium": 1.1, "Large": 1.5, "Extra": 2.0}


def box(center, size, angle=0):
    b = {"center": [round(v, 3) for v in center], "size": list(size)}
    if angle:
        b["angle"] = angle
    return b


def arena_walls(extra=()):
    mid = (NEAR_Z + FAR_Z) / 2
    length = FAR_Z - NEAR_Z
    return [
        box((-HALF_W - 0.25, 0, mid), (0.5, 2, length)),
        box((HALF_W + 0.25, 0, mid), (0.5, 2, length)),
        box((0, 0, FAR_Z + 0.25), (2 * HALF_W + 1, 2, 0.5)),
    ] + list(extra)


def scaled(h, scale):
    return max(1, int(round(h * scale)))


def level(name, blocks, turtles=(), ammo=(), coins=(), walls=(), non_stop=False, speed=1.0, bonus=False,
          hint=None, scale=1.0):
    mid = (NEAR_Z + FAR_Z) / 2
    out = {
        "$schema": "../../docs/level.schema.json",
        "name": name,
        "isNonStop": non_stop,
        "speed": speed,
        "overrideCameraFOV": False,
        "cameraFOV": 55,
        "cannonSpawn": [0, 0, -5.5],
    }
    if bonus:
        out["style"] = "bonus"
    if hint:
        out["hint"] = hint
    out.update({
        "walls": arena_walls(walls),
        "blocks": [dict({"type": t, "health": scaled(h, scale), "position": [round(x, 3), 0, round(z, 3)]},
                        **({"angle": a} if a else {}))
                   for (t, h, x, z, *rest) in blocks for a in [rest[0] if rest else 0]],
        "turtles": [{"health": scaled(h, scale), "position": [round(x, 3), 0, round(z, 3)]} for (h, x, z) in turtles],
        "ammo": [{"position": [round(x, 3), 0, round(z, 3)]} for (x, z) in ammo],
        "coins": [{"position": [round(x, 3), 0, round(z, 3)]} for (x, z) in coins],
        "deathLine": box((0, 0, -4.25), (2 * HALF_W, 2, 0.5)),
        "preDeathZone": box((0, 0, -2.5), (2 * HALF_W, 2, 3)),
        "arena": box((0, 0, mid), (2 * HALF_W + 1, 4, FAR_Z - NEAR_Z + 1)),
    })
    return out


# Shapes: lists of (x, z) points, turned into blocks of one type and health.
def row(z, xs):
    return [(x, z) for x in xs]


def grid(z0, rows, xs, dz):
    return [(x, z0 + r * dz) for r in range(rows) for x in xs]


def ring(cx, cz, r, n, start=0):
    return [(cx + r * math.cos(start + 2 * math.pi * i / n), cz + r * math.sin(start + 2 * math.pi * i / n))
            for i in range(n)]


def arc(cx, cz, r, n, a0, a1):
    return [(cx + r * math.cos(math.radians(a0 + (a1 - a0) * i / (n - 1))),
             cz + r * math.sin(math.radians(a0 + (a1 - a0) * i / (n - 1)))) for i in range(n)]


def diamond(cx, cz, r):
    return [(cx, cz + r), (cx - r, cz), (cx + r, cz), (cx, cz - r)]


def chevron(cz, n, dx, dz, up=True):
    pts = [(0, cz)]
    for i in range(1, n):
        pts += [(-dx * i, cz + (dz * i if up else -dz * i)), (dx * i, cz + (dz * i if up else -dz * i))]
    return pts


def zigzag(z0, n, amp, dz):
    return [((amp if i % 2 else -amp), z0 + i * dz) for i in range(n)]


def wave(z, n, amp, x0, x1, phase=0):
    return [(x0 + (x1 - x0) * i / (n - 1), z + amp * math.sin(phase + math.pi * 2 * i / (n - 1))) for i in range(n)]


def spiral(cx, cz, n, r0, r1, turns):
    return [(cx + (r0 + (r1 - r0) * i / (n - 1)) * math.cos(turns * 2 * math.pi * i / (n - 1)),
             cz + (r0 + (r1 - r0) * i / (n - 1)) * math.sin(turns * 2 * math.pi * i / (n - 1))) for i in range(n)]


def cross(cx, cz, arm, step):
    pts = [(cx, cz)]
    for k in range(1, arm + 1):
        pts += [(cx + k * step, cz), (cx - k * step, cz), (cx, cz + k * step), (cx, cz - k * step)]
    return pts


def xshape(cx, cz, arm, step):
    pts = [(cx, cz)]
    for k in range(1, arm + 1):
        pts += [(cx + k * step, cz + k * step), (cx - k * step, cz + k * step), (cx + k * step, cz - k * step),
                (cx - k * step, cz - k * step)]
    return pts


def triangle(z0, rows, step):
    return [(-(r * step) / 2 + i * step, z0 + (rows - 1 - r) * step * 0.9) for r in range(rows) for i in range(r + 1)]


def B(kind, health, pts, angle=0):
    return [(kind, health, x, z, angle) for (x, z) in pts]


def T(health, pts):
    return [(health, x, z) for (x, z) in pts]


# Obstacles sit where nothing lies behind them, so no block or pickup slides through one.
def deflectors(z, angle=35, x=4.0, length=1.2):
    return [box((-x, 0, z), (length, 2, 0.35), angle), box((x, 0, z), (length, 2, 0.35), -angle)]


def pillar(x, z, w=0.6, d=0.6, angle=0):
    return [box((x, 0, z), (w, 2, d), angle)]


COIN_ROW = [(-3, 1.5), (-1, 1.5), (1, 1.5), (3, 1.5)]

# The sequence: 12 chunks of 5 (families blue, green, red in turn), each with a bonus level in
# fourth place. Within a chunk difficulty rises; each chunk opens a little easier than the last
# ended. Each entry: a function of the health scale that gives the level.
LEVELS = [
    # Chunk 1: one idea per level.
    lambda s: level("01 First Shots", B("Small", 1, row(7, [-2, 0, 2])), coins=[(0, 3)], scale=s),
    lambda s: level("02 Bank Shot", B("Small", 2, [(-3.6, 9), (3.6, 9), (-3.6, 11), (3.6, 11)]) +
                    B("Small", 2, [(0, 12)]), coins=[(0, 4)], scale=s),
    lambda s: level("03 Splits", B("Medium", 2, row(8, [-2.5, 2.5])) + B("Large", 2, [(0, 10.5)]),
                    ammo=[(0, 4)], scale=s),
    lambda s: level("04 Coin Shower", B("Small", 1, arc(0, 6, 3, 5, 20, 160)), coins=COIN_ROW + [(0, 4)],
                    bonus=True, scale=s),
    lambda s: level("05 Turtles", B("Small", 2, row(7, [-3, 3])), turtles=T(3, [(-1.2, 9), (1.2, 9)]),
                    coins=[(0, 3)], scale=s),
    # Chunk 2: pickups, fire balls, a gentle non-stop.
    lambda s: level("06 Ammo Belt", B("Medium", 2, row(9, [-3, -1, 1, 3])), ammo=[(-2, 4), (2, 4)], scale=s),
    lambda s: level("07 Fire Starter", B("Small", 1, grid(8, 3, [-3, -1.5, 0, 1.5, 3], 1.2)), scale=s),
    lambda s: level("08 Diamond", B("Medium", 3, diamond(0, 9, 2.4)) + B("Small", 2, [(0, 9)]),
                    walls=deflectors(2.5), ammo=[(-3, 5)], coins=[(3, 5)], scale=s),
    lambda s: level("09 Golden Arc", B("Small", 2, arc(0, 5, 3.5, 7, 15, 165)), coins=COIN_ROW + [(0, 6.5), (0, 3)],
                    bonus=True, scale=s),
    lambda s: level("10 Non Stop", B("Small", 1, row(8, [-3, -1, 1, 3]) + row(10, [-2, 0, 2])), non_stop=True,
                    speed=0.12, hint="Non-stop: hold your finger down\nand the cannon keeps firing", scale=s),
    # Chunk 3: shapes and turtles together.
    lambda s: level("11 Chevron", B("Small", 2, chevron(7, 4, 1.1, 1.0)), ammo=[(0, 4)], scale=s),
    lambda s: level("12 Turtle Parade", B("Small", 3, row(7, [-3, 0, 3])), turtles=T(4, row(10, [-3, -1, 1, 3])),
                    ammo=[(0, 4)], scale=s),
    lambda s: level("13 Twin Towers", B("Medium", 3, [(-2.5, 8), (-2.5, 9.3), (-2.5, 10.6), (2.5, 8), (2.5, 9.3),
                                                       (2.5, 10.6)]),
                    walls=pillar(0, 3, 0.8, 0.8, 45), coins=[(0, 1.2)], ammo=[(-2.5, 4)], scale=s),
    lambda s: level("14 Treasure Ring", B("Small", 2, ring(0, 8, 2.6, 8)), coins=ring(0, 8, 1.1, 4) + [(0, 3)],
                    bonus=True, scale=s),
    lambda s: level("15 Big One", B("Extra", 3, [(0, 9)]) + B("Small", 3, row(11.8, [-3, 3])),
                    turtles=T(3, [(-3, 7), (3, 7)]), coins=[(0, 4)], speed=0.8, scale=s),
    # Chunk 4: walls to bank from; non-stop again.
    lambda s: level("16 Angled Walls", B("Small", 3, row(9, [-2, -0.7, 0.7, 2])) + B("Large", 3, [(0, 11.5)]),
                    walls=deflectors(3, 40), ammo=[(0, 5)], scale=s),
    lambda s: level("17 Zigzag", B("Medium", 3, zigzag(6, 6, 2.2, 1.3)), ammo=[(0, 4)], coins=[(3.6, 9)], scale=s),
    lambda s: level("18 Fast Lane", B("Small", 2, row(8, [-3, -1, 1, 3])) + B("Medium", 3, row(10.5, [-2, 2])),
                    turtles=T(3, [(0, 12)]), non_stop=True, speed=0.15, scale=s),
    lambda s: level("19 Gold Cross", B("Small", 2, cross(0, 8.5, 2, 1.2)), coins=[(-2.5, 6), (2.5, 6), (-2.5, 11),
                                                                                  (2.5, 11), (0, 4)],
                    bonus=True, scale=s),
    lambda s: level("20 Fortress", B("Large", 3, row(10, [-2.4, 0, 2.4])) + B("Small", 3, row(7.5, [-2.9, -1.2, 1.2, 2.9])),
                    turtles=T(3, [(-2.9, 12.5), (2.9, 12.5)]), walls=deflectors(3.5, 25),
                    ammo=[(0, 5)], scale=s),
    # Chunk 5
    lambda s: level("21 Spiral", B("Small", 3, spiral(0, 8.5, 9, 1.3, 3.2, 1.1)), ammo=[(-3.6, 4)], scale=s),
    lambda s: level("22 Shell Line", B("Medium", 3, row(11, [-3, -1, 1, 3])), turtles=T(4, row(8, [-3, -1, 1, 3])),
                    ammo=[(0, 4.5)], scale=s),
    lambda s: level("23 Pyramid", B("Small", 3, triangle(7, 4, 1.3)) + B("Large", 3, [(0, 12.3)]),
                    coins=[(-3.6, 5)], ammo=[(3.6, 5)], scale=s),
    lambda s: level("24 Jackpot", B("Medium", 2, xshape(0, 8.5, 2, 1.3)), coins=COIN_ROW + [(-3.6, 8.5), (3.6, 8.5)],
                    bonus=True, scale=s),
    lambda s: level("25 Rush Hour", B("Small", 3, wave(8, 7, 0.8, -3.5, 3.5)) + B("Medium", 3, row(11, [-2, 0, 2])),
                    non_stop=True, speed=0.18, ammo=[(0, 4)], scale=s),
    # Chunk 6
    lambda s: level("26 Heavy Wall", B("Large", 4, row(9, [-3, -1, 1, 3])), ammo=[(-2, 4.5), (2, 4.5)], scale=s),
    lambda s: level("27 Crossfire", B("Small", 3, xshape(0, 8, 2, 1.1)), turtles=T(3, [(-2.9, 12.3), (2.9, 12.3)]),
                    walls=deflectors(2.5), ammo=[(-3, 4)], scale=s),
    lambda s: level("28 Stampede", B("Small", 3, row(7, [-3.5, 3.5])), turtles=T(4, grid(9, 2, [-3, -1, 1, 3], 1.5)),
                    ammo=[(0, 4)], scale=s),
    lambda s: level("29 Gold Rain", B("Small", 3, grid(9, 2, [-3, -1, 1, 3], 2)), coins=COIN_ROW + [(-2, 6), (2, 6)],
                    bonus=True, scale=s),
    lambda s: level("30 Bastion", B("Extra", 3, [(0, 10)]) + B("Medium", 3, row(7, [-2.8, -1.2, 1.2, 2.8])),
                    turtles=T(4, [(-2.9, 11), (2.9, 11)]), walls=deflectors(3, 30), ammo=[(0, 4.5)], scale=s),
    # Chunk 7
    lambda s: level("31 Halo", B("Medium", 3, ring(0, 9, 3, 10)), ammo=[(0, 9)], scale=s),
    lambda s: level("32 Snake", B("Small", 4, wave(9, 9, 1.5, -3.6, 3.6)), turtles=T(4, [(0, 12.5)]), ammo=[(0, 4)],
                    scale=s),
    lambda s: level("33 Red Tide", B("Small", 3, grid(8, 2, [-3, -1, 1, 3], 1.4)) + B("Large", 3, row(11.5, [-2, 2])),
                    non_stop=True, speed=0.18, ammo=[(0, 5)], scale=s),
    lambda s: level("34 Treasure Vault", B("Medium", 3, [(-2, 9), (2, 9), (0, 11)]), coins=ring(0, 9.5, 3.3, 8),
                    bonus=True, scale=s),
    lambda s: level("35 Twin Diamonds", B("Medium", 4, diamond(-2.2, 9, 1.5) + diamond(2.2, 9, 1.5)),
                    turtles=T(4, [(0, 12.5)]), ammo=[(0, 5)], scale=s),
    # Chunk 8
    lambda s: level("36 Arrowhead", B("Small", 4, chevron(6.5, 5, 0.95, 1.1)), ammo=[(-3.6, 5)], scale=s),
    lambda s: level("37 Pillars", B("Large", 4, row(10, [-3, 3])) + B("Medium", 4, row(12.3, [-1.2, 1.2])),
                    turtles=T(4, [(-3, 7.5), (3, 7.5)]), walls=pillar(0, 4, 0.8, 0.8, 45), ammo=[(-3, 4.5)], scale=s),
    lambda s: level("38 Last Stand", B("Small", 4, row(8, [-3.5, -1.75, 0, 1.75, 3.5])) + B("Medium", 4, row(10.5, [-2, 0, 2])),
                    turtles=T(4, [(-3.5, 12.5), (3.5, 12.5)]), non_stop=True, speed=0.18, ammo=[(0, 5)], scale=s),
    lambda s: level("39 Coin Spiral", B("Small", 3, spiral(0, 9, 8, 0.8, 3, 1)), coins=COIN_ROW + [(-3.6, 6), (3.6, 6)],
                    bonus=True, scale=s),
    lambda s: level("40 Citadel", B("Extra", 4, [(0, 10.5)]) + B("Medium", 4, ring(0, 10.5, 2.7, 6, math.pi / 6)),
                    walls=deflectors(3, 35), ammo=[(0, 5)], scale=s),
    # Chunk 9
    lambda s: level("41 Checkerboard", B("Small", 4, [(x, 8 + r * 1.2) for r in range(4) for x in
                                                      ([-3, -1, 1, 3] if r % 2 else [-2, 0, 2])]),
                    ammo=[(0, 5)], scale=s),
    lambda s: level("42 Turtle Ring", B("Medium", 4, [(0, 9.5)]), turtles=T(4, ring(0, 9.5, 2.6, 6)), ammo=[(0, 5)],
                    scale=s),
    lambda s: level("43 Switchback", B("Medium", 4, zigzag(6.5, 6, 2.4, 1.2)) + B("Small", 4, [(0, 7.1 + 1.2 * k) for k in range(5)]),
                    walls=deflectors(2.5), ammo=[(-3, 4)], scale=s),
    lambda s: level("44 Gold Chevron", B("Small", 4, chevron(9, 4, 1.2, -1.0)), coins=COIN_ROW + [(0, 10.5), (-3.6, 10),
                                                                                                  (3.6, 10)],
                    bonus=True, scale=s),
    lambda s: level("45 Flood", B("Small", 4, grid(8, 3, [-3.2, -1.6, 0, 1.6, 3.2], 1.3)), non_stop=True, speed=0.2,
                    ammo=[(0, 5)], scale=s),
    # Chunk 10
    lambda s: level("46 Bulwark", B("Large", 4, row(9.5, [-2.55, -0.85, 0.85, 2.55])) + B("Small", 4, row(12, [-2, 0, 2])),
                    walls=deflectors(3, 30), ammo=[(0, 5)], scale=s),
    lambda s: level("47 Crescent", B("Medium", 4, arc(0, 6, 4, 7, 25, 155)), turtles=T(4, [(0, 8)]),
                    ammo=[(-3.6, 4)], scale=s),
    lambda s: level("48 Herd", B("Medium", 4, row(12, [-2.5, 0, 2.5])), turtles=T(5, grid(8, 2, [-3, -1, 1, 3], 1.6)),
                    ammo=[(0, 5)], scale=s),
    lambda s: level("49 Gold Halo", B("Medium", 4, ring(0, 9, 2.8, 6)), coins=ring(0, 9, 1.2, 5) + COIN_ROW,
                    bonus=True, scale=s),
    lambda s: level("50 Storm", B("Small", 4, wave(8, 8, 0.9, -3.5, 3.5)) + B("Large", 4, row(11.5, [-2.2, 2.2])),
                    turtles=T(4, [(0, 12.8)]), non_stop=True, speed=0.2, ammo=[(0, 5)], scale=s),
    # Chunk 11
    lambda s: level("51 Keep", B("Extra", 4, [(-2, 10), (2, 10)]) + B("Small", 4, row(7.5, [-3.5, 3.5])),
                    walls=pillar(0, 3, 0.7, 0.7, 45), ammo=[(-2, 4.5)], scale=s),
    lambda s: level("52 Maze Runner", B("Small", 4, zigzag(6, 8, 2.8, 0.9)) + B("Medium", 4, [(0, 12)]),
                    turtles=T(4, [(0, 9)]), ammo=[(0, 4)], scale=s),
    lambda s: level("53 Phalanx", B("Medium", 5, grid(8.5, 2, [-3, -1, 1, 3], 1.5)), turtles=T(5, row(12, [-2, 2])),
                    ammo=[(0, 5)], scale=s),
    lambda s: level("54 Treasure Cross", B("Medium", 4, cross(0, 9, 2, 1.4)), coins=[(-2.5, 7), (2.5, 7), (-2.5, 11.5),
                                                                                     (2.5, 11.5)] + COIN_ROW,
                    bonus=True, scale=s),
    lambda s: level("55 Avalanche", B("Small", 4, grid(8, 3, [-3, -1, 1, 3], 1.3)) + B("Large", 4, [(0, 12.5)]),
                    non_stop=True, speed=0.2, ammo=[(0, 5)], scale=s),
    # Chunk 12
    lambda s: level("56 Great Wall", B("Large", 5, row(10, [-2.55, -0.85, 0.85, 2.55])) + B("Medium", 5, row(12.5, [-2, 0, 2])),
                    walls=deflectors(3, 30), ammo=[(0, 5)], scale=s),
    lambda s: level("57 Vortex", B("Medium", 5, spiral(0, 9, 8, 1.5, 3.3, 1.2)), turtles=T(5, [(0, 9)]),
                    ammo=[(-3.6, 4.5)], scale=s),
    lambda s: level("58 Onslaught", B("Medium", 5, row(9, [-3, -1, 1, 3])), turtles=T(5, row(11.5, [-3, -1, 1, 3])),
                    non_stop=True, speed=0.2, ammo=[(0, 5)], scale=s),
    lambda s: level("59 Grand Jackpot", B("Large", 4, diamond(0, 9.5, 2.4)), coins=ring(0, 9.5, 1.1, 4) + COIN_ROW +
                    [(-3.6, 7), (3.6, 7)], bonus=True, scale=s),
    lambda s: level("60 Finale", B("Extra", 5, [(0, 10)]) + B("Medium", 5, ring(0, 10, 2.7, 6, math.pi / 6)) +
                    B("Small", 5, row(6.2, [-3, -1, 1, 3])), turtles=T(5, [(-2.8, 13.2), (2.8, 13.2)]),
                    walls=deflectors(3, 30), ammo=[(0, 5)], scale=s),
]

FAMILIES = ["Blue", "Green", "Red"]
CHUNK = 5
BONUS_PLACE = 4  # the bonus level is the fourth of each chunk


def sequence(levels):
    chunks = []
    for c in range(len(levels) // CHUNK):
        first = c * CHUNK + 1
        chunks.append({"levelChunkType": FAMILIES[c % 3], "chunkLevels": [first, first + CHUNK - 1],
                       "bonusLevels": [first + BONUS_PLACE - 1], "chunkImage": FAMILIES[c % 3].lower()})
    return {"levels": [lv["name"] for lv in levels], "chunks": chunks}


def build(tuning):
    return [make(tuning.get(str(i + 1), 1.0)) for i, make in enumerate(LEVELS)]


def main():
    tuning = json.load(open(TUNING)) if os.path.exists(TUNING) else {}
    levels = build(tuning)
    os.makedirs(OUT, exist_ok=True)
    for name in os.listdir(OUT):
        if name.endswith(".json"):
            os.remove(os.path.join(OUT, name))
    for i, lv in enumerate(levels, 1):
        with open(os.path.join(OUT, "%02d.json" % i), "w") as f:
            json.dump(lv, f, indent=1)
            f.write("\n")
    with open(os.path.join(ROOT, "content", "settings", "LevelsManager.json"), "w") as f:
        json.dump(sequence(levels), f, indent=1)
        f.write("\n")
    print("wrote %d levels in %d chunks" % (len(levels), len(levels) // CHUNK))


if __name__ == "__main__":
    main()
