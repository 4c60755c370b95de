#!/usr/bin/env python3
"""scripts/check-layers on small source trees: each upward include is caught, with its file and
line, and the includes the layers allow pass.

Usage: check_layers_test.py CHECK_LAYERS
"""
import os
import subprocess
import sys
import tempfile

CHECK = sys.argv[1]
failures = []

# (file, its include, the fragment expected in the report or None when the include is allowed)
CASES = [
    ("gameplay/Level.cpp", "screens/GameScreen.h", "play may not include interface"),
    ("progress/LevelsManager.cpp", "content/UiKit.h", "play may not include content"),
    ("core/GameManager.cpp", "progress/LevelsManager.h", "foundation may not include play"),
    ("shop/Shop.cpp", "shop/ui/ShopPopup.h", "play may not include interface"),
    ("content/LevelSession.cpp", "devtools/LevelBot.h", "only the application root includes the developer tools"),
    ("screens/GameScreen.cpp", "app/Application.h", "interface may not include root"),
    ("platform/ui/Canvas.cpp", "ui/UiManager.h", "the engine includes no game header"),
    ("newfolder/Thing.cpp", "core/Enums.h", "its folder has no layer"),
    ("screens/GameScreen.cpp", "gameplay/Level.h", None),
    ("shop/ui/ShopPopup.cpp", "ui/BaseScreen.h", None),
    ("shop/preview/UiCannon.cpp", "shop/Shop.h", None),
    ("content/GameScreens.cpp", "screens/GameScreen.h", None),
    ("app/Application.cpp", "devtools/LevelBot.h", None),
    ("devtools/CheatScreen.cpp", "screens/GameScreen.h", None),
    ("gameplay/Level.cpp", "platform/core/Event.h", None),
    ("gameplay/Level.cpp", "glm/glm.hpp", None),
]


def run(tree, cmake=None):
    """Writes `tree` under a temporary src/ (and `cmake` as the CMakeLists.txt beside it) and checks it."""
    with tempfile.TemporaryDirectory(prefix="layers-check-") as top:
        root = os.path.join(top, "src")
        for path, text in tree.items():
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "w") as f:
                f.write(text)
        if cmake is not None:
            with open(os.path.join(top, "CMakeLists.txt"), "w") as f:
                f.write(cmake)
        proc = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True, timeout=60)
        return proc.returncode, proc.stdout


for path, target, fragment in CASES:
    status, out = run({path: f'#include "{path.rsplit(".", 1)[0]}.h"\n\n#include "{target}"\n'})
    if fragment is None:
        if status != 0:
            failures.append(f"{path} -> {target}: refused but allowed:\n{out}")
    elif status != 1 or fragment not in out or not (f"{path}:3: includes {target}" in out or f"{path}: " in out):
        failures.append(f"{path} -> {target}: expected status 1 and '{fragment}', got {status}:\n{out}")

# The libraries must build the folders of their layer and link the one below.
GOOD_CMAKE = """
rc_library(rc_foundation DIRS core util pool tween DEPS rc_app)
rc_library(rc_play DIRS analytics gameplay destruction progress shop EXCLUDE shop/ui shop/preview
  DEPS rc_foundation)
rc_library(rc_interface DIRS ui screens shop/ui shop/preview sound DEPS rc_play)
rc_library(rc_content DIRS content DEPS rc_interface)
rc_library(rc_devtools DIRS devtools DEPS rc_game)
rc_library(rc_root DIRS app DEPS rc_game rc_devtools)
"""
CMAKE_CASES = [
    (GOOD_CMAKE, None),
    (GOOD_CMAKE.replace(" EXCLUDE shop/ui shop/preview", ""), "rc_play builds shop/ui (of interface): add it to EXCLUDE"),
    (GOOD_CMAKE.replace("DIRS ui screens", "DIRS ui"), "rc_interface builds"),
    (GOOD_CMAKE.replace("DIRS content DEPS rc_interface", "DIRS content DEPS rc_play"),
     "rc_content does not link rc_interface, the layer below it"),
    (GOOD_CMAKE.replace("DEPS rc_foundation)", "DEPS rc_foundation rc_content)"), "rc_play links rc_content, a layer above"),
]
for cmake, fragment in CMAKE_CASES:
    status, out = run({"core/Enums.h": "#pragma once\n"}, cmake)
    if (status, fragment is None or fragment in out) != ((0 if fragment is None else 1), True):
        failures.append(f"CMakeLists.txt case '{fragment}': got {status}:\n{out}")
CASES += CMAKE_CASES  # counted below

# The real tree passes (the suite's layer_includes test runs it too; here its status is checked
# to be 0 with nothing printed, so a report without faults cannot pass as a failure).
src = os.path.join(os.path.dirname(os.path.abspath(CHECK)), "..", "src")
proc = subprocess.run([sys.executable, CHECK, src], capture_output=True, text=True, timeout=60)
if proc.returncode != 0 or proc.stdout:
    failures.append(f"src: status {proc.returncode}:\n{proc.stdout}")

for failure in failures:
    print("FAIL", failure)
print(f"{len(CASES) + 1 - len(failures)} of {len(CASES) + 1} passed")
sys.exit(1 if failures else 0)
