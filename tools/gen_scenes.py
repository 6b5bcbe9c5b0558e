#!/usr/bin/env python3
"""Writes the scene, prefab and mesh files under assets/ from the layouts in tools/scenegen.

The JSON files are what the game reads; the layouts are how we keep their structure consistent.
Edit a layout, run `python3 tools/gen_scenes.py`, and commit both. `--check` only compares.
"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from scenegen.level import level_scene  # noqa: E402
from scenegen.meshes import meshes  # noqa: E402
from scenegen.menus import garage, level_selection, main_menu, mode_selection  # noqa: E402
from scenegen.services import prefabs as service_prefabs  # noqa: E402
from scenegen.startup import startup_scene  # noqa: E402
from scenegen.world import terrain_files  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ASSETS = os.path.join(ROOT, "assets")

BUILD_ORDER = ["startup", "main_menu", "mode_selection", "level_selection", "garage", "level"]


def empty_scene(name):
    return {"name": name, "objects": []}


def documents():
    scenes = {name: empty_scene(name) for name in BUILD_ORDER}
    scenes["startup"] = startup_scene()
    scenes["level"] = level_scene()
    scenes["main_menu"] = main_menu()
    scenes["mode_selection"] = mode_selection()
    scenes["level_selection"] = level_selection()
    scenes["garage"] = garage()
    out = {os.path.join(ASSETS, "scenes", "build.json"): {"scenes": BUILD_ORDER}}
    for name, doc in scenes.items():
        out[os.path.join(ASSETS, "scenes", name + ".json")] = doc
    prefabs = {}
    prefabs.update(service_prefabs())
    for name, doc in prefabs.items():
        out[os.path.join(ASSETS, "prefabs", name + ".json")] = doc
    for name, doc in meshes().items():
        out[os.path.join(ASSETS, "meshes", name + ".json")] = doc
    for name, data in terrain_files().items():
        out[os.path.join(ASSETS, "terrain", name)] = data
    return out


def main():
    check = "--check" in sys.argv
    stale = []
    for path, doc in documents().items():
        # Scenes and prefabs are JSON; the terrain's maps are bytes already.
        data = doc if isinstance(doc, bytes) else (json.dumps(doc, indent=1) + "\n").encode()
        if check:
            if not os.path.exists(path) or open(path, "rb").read() != data:
                stale.append(path)
        else:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(data)
    if stale:
        print("scene files differ from tools/scenegen; run tools/gen_scenes.py:", *stale, sep="\n  ")
        sys.exit(1)


if __name__ == "__main__":
    main()
