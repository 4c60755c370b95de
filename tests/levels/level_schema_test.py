#!/usr/bin/env python3
"""docs/level.schema.json against the shipped levels and against the game's own loader.

Usage: level_schema_test.py RICOCHET REPO_ROOT

Every file in content/levels/ must be valid. Then each case of a table of faulty files (a good
level with one fault) must be judged alike by the schema and by `ricochet --level FILE`: a fault
that the loader refuses is invalid to the schema, an unknown field draws the loader's warning
and the schema's refusal, and a good file passes both.
"""
import copy
import glob
import json
import os
import subprocess
import sys
import tempfile

import jsonschema

RICOCHET, ROOT = sys.argv[1], sys.argv[2]
SCHEMA = json.load(open(os.path.join(ROOT, "docs", "level.schema.json")))
jsonschema.Draft202012Validator.check_schema(SCHEMA)
VALIDATOR = jsonschema.Draft202012Validator(SCHEMA)
failures = []

levels = sorted(glob.glob(os.path.join(ROOT, "content", "levels", "*.json")))
if not levels:
    failures.append("no shipped levels found")
for path in levels:
    for error in VALIDATOR.iter_errors(json.load(open(path))):
        failures.append(f"{os.path.relpath(path, ROOT)}: {error.json_path}: {error.message}")

GOOD = {
    "name": "schema probe", "isNonStop": False, "speed": 1, "overrideCameraFOV": False, "cameraFOV": 55,
    "cannonSpawn": [0, 0, -5.5],
    "walls": [{"center": [-4.75, 0, 3.5], "size": [0.5, 2, 21]}, {"center": [4.75, 0, 3.5], "size": [0.5, 2, 21]}],
    "blocks": [{"type": "Medium", "health": 3, "position": [0, 0, 8], "angle": 15}],
    "turtles": [{"health": 2, "position": [2, 0, 6]}],
    "ammo": [{"position": [-2, 0, 4]}], "coins": [{"position": [2, 0, 4]}],
    "deathLine": {"center": [0, 0, -4.25], "size": [9, 2, 0.5]},
    "preDeathZone": {"center": [0, 0, -2.5], "size": [9, 2, 3]},
    "arena": {"center": [0, 0, 3.5], "size": [10, 4, 22]},
}


def setter(path, value):
    def apply(level):
        *parents, last = path
        node = level
        for key in parents:
            node = node[key]
        if value is DELETE:
            del node[last]
        else:
            node[last] = value
        return level
    return apply


DELETE = object()
# (case, change, verdict): "ok" accepted by both, "refused" refused by the loader and invalid to
# the schema, "warned" played by the loader with a warning naming the field and invalid to the schema.
CASES = [
    ("the good level", lambda l: l, "ok"),
    ("a whole number written 3.0", setter(["blocks", 0, "health"], 3.0), "ok"),
    ("an empty arena of blocks but turtles", setter(["blocks"], []), "ok"),
    ("name missing", setter(["name"], DELETE), "refused"),
    ("name empty", setter(["name"], ""), "refused"),
    ("isNonStop a string", setter(["isNonStop"], "yes"), "refused"),
    ("speed a string", setter(["speed"], "fast"), "refused"),
    ("speed above 100", setter(["speed"], 101), "refused"),
    ("speed below 0", setter(["speed"], -1), "refused"),
    ("cameraFOV at 1", setter(["cameraFOV"], 1), "refused"),
    ("cameraFOV at 179", setter(["cameraFOV"], 179), "refused"),
    ("cameraFOV below 1", setter(["cameraFOV"], 0.5), "refused"),
    ("cameraFOV above 179", setter(["cameraFOV"], 180), "refused"),
    ("a coordinate past 1000", setter(["blocks", 0, "position"], [0, 0, 1001]), "refused"),
    ("a block angle past 360", setter(["blocks", 0, "angle"], 400), "refused"),
    ("a style of its own", setter(["style"], "gold"), "refused"),
    ("a hint that is a number", setter(["hint"], 5), "refused"),
    ("the bonus style and a hint", lambda l: dict(l, style="bonus", hint="Aim here"), "ok"),
    ("an angle past a full turn", setter(["walls", 0, "angle"], 361), "refused"),
    ("an angle past a float", setter(["walls", 0, "angle"], 1e300), "refused"),
    ("cannonSpawn of two numbers", setter(["cannonSpawn"], [0, 0]), "refused"),
    ("cannonSpawn of four numbers", setter(["cannonSpawn"], [0, 0, 0, 1]), "refused"),
    ("walls not a list", setter(["walls"], {"center": [0, 0, 0], "size": [1, 1, 1]}), "refused"),
    ("a wall of zero width", setter(["walls", 0, "size"], [0, 2, 21]), "refused"),
    ("a wall without a centre", setter(["walls", 0, "center"], DELETE), "refused"),
    ("a wall angle as text", setter(["walls", 0, "angle"], "45"), "refused"),
    ("a block of an unknown type", setter(["blocks", 0, "type"], "Huge"), "refused"),
    ("a block of health 0", setter(["blocks", 0, "health"], 0), "refused"),
    ("a block of health 2.5", setter(["blocks", 0, "health"], 2.5), "refused"),
    ("a block of health above a million", setter(["blocks", 0, "health"], 1000001), "refused"),
    ("a block position of text", setter(["blocks", 0, "position"], ["a", 0, 0]), "refused"),
    ("a block that is a number", setter(["blocks", 0], 5), "refused"),
    ("turtles missing", setter(["turtles"], DELETE), "refused"),
    ("a turtle without health", setter(["turtles", 0, "health"], DELETE), "refused"),
    ("a coin that is a number", setter(["coins", 0], 5), "refused"),
    ("an ammo pickup without a position", setter(["ammo", 0, "position"], DELETE), "refused"),
    ("arena missing", setter(["arena"], DELETE), "refused"),
    ("a death line that is a list", setter(["deathLine"], [0, 0, 0]), "refused"),
    ("a misspelt block field", setter(["blocks", 0, "angel"], 30), "warned"),
    ("an unknown top-level field", setter(["bonus"], True), "warned"),
    ("an unknown box field", setter(["arena", "colour"], "red"), "warned"),
]


def run_loader(path, save):
    proc = subprocess.run([RICOCHET, "--headless", "--level", path, "--frames", "1", "--save", save,
                           "--content", os.path.join(ROOT, "content")], capture_output=True, text=True, timeout=60)
    return proc.returncode, proc.stdout + proc.stderr


with tempfile.TemporaryDirectory(prefix="level-schema-") as tmp:
    for i, (case, change, verdict) in enumerate(CASES):
        level = change(copy.deepcopy(GOOD))
        path = os.path.join(tmp, f"case{i}.json")
        with open(path, "w") as f:
            json.dump(level, f)
        schema_ok = VALIDATOR.is_valid(level)
        status, output = run_loader(path, os.path.join(tmp, "save"))
        loader_refused = status != 0
        loader_warned = "is not a level field" in output
        if verdict == "ok":
            good = schema_ok and not loader_refused and not loader_warned
        elif verdict == "refused":
            good = not schema_ok and loader_refused and "field '" in output
        else:
            good = not schema_ok and not loader_refused and loader_warned
        if not good:
            failures.append(f"{case}: expected {verdict}; schema {'valid' if schema_ok else 'invalid'}, loader "
                            f"{'refused' if loader_refused else 'played'}{' with a warning' if loader_warned else ''}"
                            f"\n{output}")

if failures:
    print("\n".join(failures))
    sys.exit(1)
print(f"{len(levels)} shipped levels valid; {len(CASES)} faulty files judged alike by the schema and the loader")
