#!/usr/bin/env python3
"""Writes the scene files under assets/scenes from the layouts below.

The JSON files are what the game reads; this script is how we keep their structure consistent.
Edit the layout here, run `python3 tools/gen_scenes.py`, and commit both.
"""
import json
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SCENES = os.path.join(ROOT, "assets", "scenes")

BUILD_ORDER = ["startup", "main_menu", "mode_selection", "level_selection", "garage", "level"]


def obj(name, children=None, components=None, active=None, tag=None, pos=None, rot=None, scale=None):
    o = {"name": name}
    if tag is not None:
        o["tag"] = tag
    if active is not None:
        o["active"] = active
    if pos is not None:
        o["position"] = list(pos)
    if rot is not None:
        o["rotation"] = list(rot)
    if scale is not None:
        o["scale"] = list(scale)
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def comp(type_, **fields):
    c = {"type": type_}
    c.update(fields)
    return c


# ----------------------------------------------------------------------------- level scene

# Where each level's site lies on the 500 m x 500 m terrain (its corner is the world origin).
SITES = {
    1: (120, 0, 80), 2: (250, 0, 400), 3: (250, 0, 380), 4: (300, 0, 120), 5: (380, 0, 200),
    6: (400, 0, 300), 7: (200, 0, 260), 8: (380, 0, 200), 9: (120, 0, 80), 10: (120, 0, 80),
}


def at(level, dx=0.0, dz=0.0, y=0.0):
    x, _, z = SITES[level]
    return (x + dx, y, z + dz)


def stones(prefix, count, level, tag="stone", dz=20.0):
    return [obj(f"{prefix}{i + 1}", tag=tag, pos=at(level, -4 + (i % 5) * 2, dz + (i // 5) * 2, 0.5))
            for i in range(count)]


def level_objects():
    def vehiclepos(level, dz=-30.0):
        return obj("vehiclepos", pos=at(level, 0, dz, 0.6))

    def dumperpos(level):
        return obj("dumperpos", pos=at(level, 8, 4, 0.6), rot=(0, 90, 0))

    def trigger(name, tag, level, dx=0, dz=0, active=None):
        return obj(name, tag=tag, pos=at(level, dx, dz), active=active)

    levels = [
        # 1: the engineer's blasting
        [trigger("Parking", "parking", 1, 0, 30), trigger("TimeBomb", "timebomb", 1, 5, 40),
         trigger("BombTrigger", "bombtrigger", 1, -20, 0, active=False), vehiclepos(1)],
        # 2: the driller; child 0 holds the stones to drill
        [obj("DrillStones", children=stones("Stone", 5, 2)), trigger("TunnelObjective", "tunnelobj", 2, 0, 5),
         trigger("TunnelEnter", "tunnelenter", 2, 0, 12), trigger("Parking", "parking", 2, 10, -10),
         vehiclepos(2)],
        # 3: the tractor; child 0 its parking place, child 1 the stones and four further pieces
        [trigger("TractorParking", "parking", 3, -10, -10, active=False),
         obj("PlowStones", children=stones("Stone", 10, 3) + [
             obj("Border1", pos=at(3, -8, 18)), obj("Border2", pos=at(3, 8, 18)),
             obj("Border3", pos=at(3, -8, 30)), obj("Border4", pos=at(3, 8, 30))]),
         trigger("CollectionArea", "Untagged", 3, 0, 40), vehiclepos(3)],
        # 4: the dumper's delivery
        [trigger("Parking", "parking", 4, 0, 40), vehiclepos(4)],
        # 5: the excavator loads the dumper; child 0 the excavator's parking place
        [trigger("ExcavatorParking", "parking", 5, -12, -12, active=False),
         trigger("StonePickPoint", "stonepickpoint", 5, 0, -10), trigger("Operations", "excavatoroperations", 5, 0, 0),
         obj("LoadStones", children=stones("Stone", 10, 5, dz=4)), vehiclepos(5), dumperpos(5)],
        # 6: the dumper dumps
        [trigger("DumpSite", "parking", 6, 0, 20, active=False), trigger("Parking", "parking", 6, 0, 30),
         vehiclepos(6)],
        # 7: the accident; child 0 the tractor's parking, child 1 the dumper's, child 2 the spilled stones
        [trigger("TractorParking", "parking", 7, -10, -10, active=False),
         trigger("DumperParking", "parking", 7, 10, 30, active=False),
         obj("SpilledStones", children=stones("Stone", 10, 7)), trigger("CollectionArea", "Untagged", 7, 0, 40),
         vehiclepos(7), dumperpos(7)],
        # 8: loading, then driving and dumping
        [trigger("ExcavatorParking", "parking", 8, -12, -12, active=False),
         trigger("StonePickPoint", "stonepickpoint", 8, 0, -10), trigger("Operations", "excavatoroperations", 8, 0, 0),
         obj("LoadStones", children=stones("Stone", 10, 8, dz=4)), vehiclepos(8), dumperpos(8)],
        # 9: the combined level plays the stages of 1, 2, 3, 5 and 6 on their own level objects
        [vehiclepos(9)],
        # 10: inspection
        [trigger("InspectArea1", "inspectarea", 10, 0, 30), trigger("InspectArea2", "inspectarea", 10, 20, 50),
         trigger("InspectEnd", "inspectend", 10, 40, 70), vehiclepos(10)],
    ]
    return [obj(f"Level{i + 1}", active=False, children=kids) for i, kids in enumerate(levels)]


VEHICLES = [
    # name, free-mode spot, mass (kg)
    ("EngineerCar", (60, 0.6, 60), 1200),
    ("TunnelDriller", (70, 0.6, 60), 9000),
    ("Tractor", (80, 0.6, 60), 4000),
    ("DumperTruck", (90, 0.6, 60), 12000),
    ("Excavator", (100, 0.6, 60), 15000),
]


def vehicle(name, pos, mass):
    return obj(name, active=False, tag="Untagged", pos=pos, components=[
        comp("RigidBody", mass=mass),
        comp("VehicleController"),
    ], children=[
        # child 0: the camera anchors (chase, close); its child 0 is also the orbit look-at point
        obj("CameraPoints", children=[obj("ChaseAnchor", pos=(0, 2, -6)), obj("CloseAnchor", pos=(0, 1.6, 0.5))]),
        obj("VMapPoint", children=[obj("Marker", active=False)]),
    ])


def hud():
    tool_panels = [obj(f"{n}Tools") for n in ("EngineerCar", "TunnelDriller", "Tractor", "DumperTruck", "Excavator")]
    canvas = obj("Canvas", children=[
        obj("TaskBar", components=[comp("Slider", minValue=0, maxValue=1, value=0)]),
        obj("SwitchControlsBtn", active=False),
        obj("GetOutTheCarBtn", active=False),
        obj("DrillerBtn", active=False, children=[obj("DrillerOnBtn"), obj("DrillerOffBtn", active=False)]),
        obj("VehicleControls"),
        obj("VehicleToolControls", active=False, children=tool_panels),
    ])
    c = "HUD/Canvas/"
    return obj("HUD", components=[comp(
        "UIManager",
        taskBar=c + "TaskBar",
        switchControlsBtn=c + "SwitchControlsBtn",
        GetOutTheCarBtn=c + "GetOutTheCarBtn",
        drillerOnBtn=c + "DrillerBtn/DrillerOnBtn",
        drillerOffBtn=c + "DrillerBtn/DrillerOffBtn",
        VehicleControls=c + "VehicleControls",
        VehicleToolControls=c + "VehicleToolControls",
    )], children=[canvas])


def level_scene():
    return {
        "name": "level",
        "objects": [
            obj("GameManager", components=[comp("Constants")]),
            hud(),
            obj("LevelManager", components=[comp("LevelManager", DrillerBtn="HUD/Canvas/DrillerBtn")],
                children=level_objects()),
            obj("Vehicles", components=[comp("VehicleManager", chracterPlayer="Player")],
                children=[vehicle(*v) for v in VEHICLES]),
            obj("Player", active=False, tag="Untagged", pos=(110, 0.9, 50), components=[comp("RigidBody", mass=70)],
                children=[obj("Model"), obj("VMapPoint", children=[obj("Marker", active=False)]),
                          obj("CameraTarget", pos=(0, 1.6, 0))]),
        ],
    }


def empty_scene(name):
    return {"name": name, "objects": []}


def main():
    os.makedirs(SCENES, exist_ok=True)
    scenes = {name: empty_scene(name) for name in BUILD_ORDER}
    scenes["level"] = level_scene()
    out = {os.path.join(SCENES, "build.json"): {"scenes": BUILD_ORDER}}
    for name, doc in scenes.items():
        out[os.path.join(SCENES, name + ".json")] = doc
    check = "--check" in sys.argv
    stale = []
    for path, doc in out.items():
        text = json.dumps(doc, indent=1) + "\n"
        if check:
            if not os.path.exists(path) or open(path).read() != text:
                stale.append(path)
        else:
            with open(path, "w") as f:
                f.write(text)
    if stale:
        print("scene files differ from tools/gen_scenes.py; run it again:", *stale, sep="\n  ")
        sys.exit(1)


if __name__ == "__main__":
    main()
