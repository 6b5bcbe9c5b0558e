"""The level objects under the level manager: one per career level, in level order, laid out on the world
of world.py (tracks, pads, the tunnel). Levels 2 and 3 are in level_tunnel.py, 4 to 8 in level_loading.py.

Every place a level sends the player to is a trigger volume with its map marker and a pad on the ground;
the missions remove the markers as the places are done. Children whose index the missions rely on stay at
that index (see each level's comment).
"""
import math

from .common import obj, comp
from .looks import part, renderer
from . import world as W
from .level_places import (on_ground, heading, CAR_START, CAR_HEADING, PLAYER_START, BLAST, ROCKS, effect,  # noqa: F401
                           trigger, vehiclepos, dumperpos, stone_parts, stone_row)
from .level_tunnel import driller_level, tractor_level
from .level_loading import delivery_level, loading_level, dumping_level, accident_level, load_and_dump_level


# ------------------------------------------------------------------------------------------ level 1

def blasting():
    """The engineer's blasting: park short of the rocks, plant the bomb on them, drive back to a safe
    distance and blast. Children: Parking, TimeBomb (the planting spot, off until the car is parked),
    BombTrigger (the safe-distance point, off until the bomb is planted), the rocks, the bomb on them, the
    blast, the blast camera, vehiclepos."""
    rx, rz = ROCKS
    rocks = obj("Rocks", pos=on_ground(rx, rz), children=[
        obj(f"Rock{i}", pos=(dx, s / 2 - 0.2, dz), rot=(7 * i, 23 * i, 5 * i), scale=(s * 1.3, s, s * 1.1),
            components=[renderer("box", "stone"), comp("BoxCollider", size=[1.0, 1.0, 1.0])])
        for i, (dx, dz, s) in enumerate([(-4.5, 0.5, 2.6), (-1.5, -0.5, 3.2), (1.8, 0.3, 2.9), (4.6, 0.8, 2.4),
                                          (-3.0, 2.6, 2.8), (0.5, 2.4, 3.4), (3.6, 2.9, 2.5)])])
    bomb_spot = (rx, rz - 4.5)
    fixed_bomb = obj("FixedTimeBomb", active=False, pos=on_ground(rx - 0.2, rz - 2.3, 0.6), children=[
        part("Charge", "box", "bomb", (0, 0, 0), (0.5, 0.35, 0.3)),
        part("Timer", "box", "bomb_light", (0, 0.2, -0.16), (0.2, 0.08, 0.02))])
    blast = obj("Blast", active=False, pos=on_ground(rx, rz, 1.5), components=[
        # Heard far off: at full loudness up the road where the blast camera stands (34 m off), and still
        # at two fifths of it from the safe point (about 100 m).
        comp("AudioSource", clip="blast", volume=1.0, playOnAwake=True, spatialBlend=1.0, minDistance=40.0,
             maxDistance=1500.0)], children=[
        effect("Flash", burst=80, rate=0.0, life=0.5, speed=18.0, spread=85.0, size=(5.0, 12.0),
               colors=("#fff6c8ff", "#ffb43200"), duration=0.2),
        effect("Fire", burst=120, rate=60.0, life=1.6, speed=8.0, spread=65.0, size=(3.5, 8.0),
               colors=("#ff8c1eff", "#c8320000"), gravity=1.5, duration=1.2),
        effect("Smoke", burst=60, rate=35.0, life=6.0, speed=4.0, spread=50.0, size=(5.0, 16.0),
               colors=("#5a5550e0", "#8c878000"), gravity=0.8, drag=0.4, duration=4.0),
    ])
    safe = (163.0, 262.0)  # back on the site road, about 100 m from the rocks
    # The view of the blast site: from up the road, a little above it.
    cam_at = (ROCKS[0] - 6.0, ROCKS[1] - 34.0)
    blast_camera = obj("BlastCamera", active=False, pos=on_ground(cam_at[0], cam_at[1], 7.0),
                       rot=(9, heading(cam_at, ROCKS), 0), components=[comp("Camera", depth=2, fieldOfView=50.0)])
    return [
        trigger("Parking", "parking", (BLAST[0] - 1.0, BLAST[1] - 10.0), size=(7.0, 4.0, 7.0)),
        # Off until the car is parked: the level goes parking, planting, the safe point.
        trigger("TimeBomb", "timebomb", bomb_spot, size=(4.0, 3.0, 3.0), active=False),
        trigger("BombTrigger", "bombtrigger", safe, size=(8.0, 4.0, 8.0), active=False),
        rocks,
        fixed_bomb,
        blast,
        blast_camera,
        vehiclepos(CAR_START, (104, 125)),
    ]


def crushed_stones():
    """What the blast leaves: loose stones where the rocks stood. Outside the level objects, so they stay
    when the combined level moves on."""
    rx, rz = ROCKS
    stones = []
    for i in range(12):
        a = i * 2.4
        x, z = rx + math.cos(a) * (1.5 + 0.45 * i), rz + math.sin(a) * (1.0 + 0.3 * i)
        s = 0.6 + 0.07 * (i % 4)
        stones.append(obj(f"Crushed{i + 1}", pos=on_ground(x, z, s / 2 + 0.05), rot=(0, 37 * i, 0),
                          scale=(s, s * 0.8, s * 1.1),
                          components=[comp("RigidBody", mass=60.0 * s, drag=0.1, angularDrag=0.5),
                                      comp("BoxCollider", size=[1.0, 1.0, 1.0]), renderer("box", "stone")]))
    dust = effect("BlastDust", burst=60, rate=20.0, life=6.0, speed=3.0, spread=70.0, size=(4.0, 12.0),
                  colors=("#b4a58cb0", "#c8bca800"), gravity=0.2, drag=0.5, duration=5.0, active=False,
                  pos=on_ground(rx, rz, 1.0))
    return obj("BlastRemains", children=[obj("CrushedStones", active=False, children=stones), dust])


# ------------------------------------------------------------------------------------------ level 10

INSPECTION = [(150.0, 238.0), (215.0, 311.0), (262.0, 372.0), (320.0, 284.0)]
INSPECTION_END = (350.0, 184.0)


def inspection():
    """Drive round the tunnel area: four inspection points along the site road, the tunnel road, the
    apron and the north link, in any order, then the end point at the loading area, which opens once they
    are all passed."""
    kids = [trigger(f"InspectArea{i + 1}", "inspectarea", p, size=(8.0, 4.0, 8.0)) for i, p in enumerate(INSPECTION)]
    # The end point opens once the four are passed.
    kids.append(trigger("InspectEnd", "inspectend", INSPECTION_END, size=(8.0, 4.0, 8.0), active=False))
    kids.append(vehiclepos(CAR_START, (104, 125)))
    return kids


# ------------------------------------------------------------------------------------ all levels

def level_objects():
    levels = [
        # 1: the engineer's blasting
        blasting(),
        # 2 and 3: the tunnel (level_tunnel.py); 4 to 8: the dumper and the excavator (level_loading.py)
        driller_level(),
        tractor_level(),
        delivery_level(),
        loading_level(),
        dumping_level(),
        accident_level(),
        load_and_dump_level(),
        # 9: the combined level plays the stages of 1, 2, 3, 5 and 6 on their own level objects
        [vehiclepos(CAR_START, (104, 125))],
        # 10: inspection
        inspection(),
    ]
    # What a level puts on the site keeps still until a mission moves it: drawn merged, a draw a material.
    return [obj(f"Level{i + 1}", active=False, components=[comp("StaticBatch")], children=kids)
            for i, kids in enumerate(levels)]

