#!/usr/bin/env python3
"""The level checker on the fixture folder (tests/levels/fixtures): exit status and messages.

Usage: level_check_test.py RICOCHET REPO_ROOT
"""
import os
import subprocess
import sys
import tempfile

RICOCHET, ROOT = sys.argv[1], sys.argv[2]
FIXTURES = os.path.join(ROOT, "tests", "levels", "fixtures")
failures = []


def check(args):
    proc = subprocess.run([RICOCHET, "--check-levels", *args, "--seeds", "2", "--jobs", "2",
                           "--content", os.path.join(ROOT, "content")], capture_output=True, text=True, timeout=600)
    return proc.returncode, proc.stdout, proc.stderr


def rel(name):
    return os.path.join(FIXTURES, name)


# Every fault of the folder, each with its file and field, and nothing else.
status, out, err = check([FIXTURES])
expected = {
    f"error: {rel('broken.json')}: blocks[1].health: must be at least 1",
    f"error: {rel('broken.json')}: (file): the loader refuses the level",
    f"error: {rel('obstacle.json')}: blocks[0]: its path toward the death line crosses walls[3]",
    f"error: {rel('obstacle.json')}: turtles[1]: its path toward the death line crosses walls[3]",
    f"error: {rel('outside.json')}: coins[0]: at (7.00, 5.00) is not wholly inside the arena",
    f"error: {rel('overlap.json')}: blocks[2]: overlaps blocks[0]",
    f"error: {rel('unwinnable.json')}: (bot): the bot won none of its 2 runs",
}
found = {line for line in out.splitlines() if line.startswith(("error:", "warning:"))}
if status != 1:
    failures.append(f"the fixture folder: exit status {status}, expected 1")
for line in sorted(expected - found):
    failures.append(f"missing: {line}")
for line in sorted(found - expected):
    failures.append(f"unexpected: {line}")
if "| fixture good | - | turn | 100% |" not in out:
    failures.append("the table has no row for the good fixture won in both runs:\n" + out)
if "[  6/6]" in err or "[  5/5] " not in err:
    failures.append("progress: one line per level played (5 of the 6 parse):\n" + err)

# A clean level passes, and the curve is drawn.
with tempfile.TemporaryDirectory(prefix="level-check-") as tmp:
    plot = os.path.join(tmp, "curve.png")
    status, out, err = check([rel("good.json"), "--plot", plot])
    if status != 0:
        failures.append(f"good.json: exit status {status}, expected 0\n{out}\n{err}")
    if "0 errors" not in out:
        failures.append("good.json: expected no errors:\n" + out)
    if not os.path.exists(plot) or open(plot, "rb").read(8) != b"\x89PNG\r\n\x1a\n":
        failures.append("--plot wrote no PNG:\n" + err)

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("checker: fixture faults reported with file and field; a clean level passes and is plotted")
