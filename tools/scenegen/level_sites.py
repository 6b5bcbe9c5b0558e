"""The level objects under the level manager: one per career level, in level order, laid out on the world
of world.py (tracks, pads, the tunnel).

Every place a level sends the player to is a trigger volume with its map marker and a pad on the ground;
the missions remove the markers as the places are done. Children whose index the missions rely on stay at
that index (see each level's comment).
"""
import math

from .common import obj, comp
from .looks import part, renderer
from . import world as W


def on_ground(x, z, y=0.0):
    return (float(x), W.ground(x, z) + y, float(z))


def heading(a, b):
    """Degrees from +z towards +x of the way from a to b."""
    return math.degrees(math.atan2(b[0] - a[0], b[1] - a[1]))


# Where the engineer's car waits by the site office in levels 1, 9 and 10, and the engineer beside it.
CAR_START = (96.0, 112.0)
CAR_HEADING = 25.0
PLAYER_START = (89.0, 107.0)

BLAST = W.pad("BlastSite").centre           # the level-1 rocks stand at its north end
ROCKS = (BLAST[0] + 1.0, BLAST[1] + 13.0)


def effect(name, burst, rate, life, speed, spread, size, colors, duration, gravity=0.0, drag=0.0, active=None,
           pos=None):
    """A one-off burst of particles thrown upwards (its object is turned so that forward points up)."""
    return obj(name, active=active, pos=pos, rot=(-90, 0, 0), components=[comp(
        "ParticleSystem", burst=burst, emissionRate=rate, lifetime=life, lifetimeRandom=0.4, startSpeed=speed,
        speedRandom=0.6, spread=spread, startSize=size[0], endSize=size[1], startColor=colors[0],
        endColor=colors[1], gravity=[0.0, gravity, 0.0], drag=drag, duration=duration, loop=False)])


def trigger(name, tag, at, size=(6.0, 4.0, 6.0), active=None, marker=None, rot=None, children=None):
    """A volume standing on the ground; task places show on the minimap and as a pad on the ground
    (`marker` None: every tagged place has one)."""
    x, z = at
    components = [comp("BoxCollider", isTrigger=True, center=[0.0, size[1] / 2, 0.0], size=list(size))]
    kids = list(children or [])
    if marker or (marker is None and tag != "Untagged"):
        components.append(comp("MapItem", icon="target", color="#ffd200"))
        kids.insert(0, part("Marking", "plane", "marking", (0, 0.05, 0), (size[0] / 10.0, 1.0, size[2] / 10.0)))
    return obj(name, tag=tag, pos=on_ground(x, z), rot=rot, active=active, components=components,
               children=kids or None)


def vehiclepos(at, towards):
    return obj("vehiclepos", pos=on_ground(at[0], at[1], 0.1), rot=(0, heading(at, towards), 0))


def dumperpos(at, towards):
    return obj("dumperpos", pos=on_ground(at[0], at[1], 0.1), rot=(0, heading(at, towards), 0))


def stone_parts(loose, size=1.0, mass=150.0):
    # Loose stones are pushed, picked and dropped; the ones that block the tunnel stand still.
    parts = [comp("BoxCollider", size=[size] * 3), renderer("box", "stone")]
    return ([comp("RigidBody", mass=mass, drag=0.1, angularDrag=0.5)] if loose else []) + parts


def stone_row(prefix, count, centre, spacing=2.5, per_row=5, loose=True, tag="stone"):
    cx, cz = centre
    out = []
    for i in range(count):
        x = cx + (i % per_row - (per_row - 1) / 2) * spacing
        z = cz + (i // per_row) * spacing
        out.append(obj(f"{prefix}{i + 1}", tag=tag, pos=on_ground(x, z, 0.5), components=stone_parts(loose)))
    return out


# ------------------------------------------------------------------------------------------ level 1

def blasting():
    """The engineer's blasting: park short of the rocks, plant the bomb on them, drive back to a safe
    distance and blast. Children: Parking, TimeBomb, BombTrigger (the safe-distance point, off until the
    bomb is planted), the rocks, the bomb on them, the blast, the blast camera, vehiclepos."""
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
        comp("AudioSource", clip="blast", volume=1.0, playOnAwake=True)], children=[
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
        trigger("TimeBomb", "timebomb", bomb_spot, size=(4.0, 3.0, 3.0)),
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
    apron and the north link, ending at the loading area."""
    kids = [trigger(f"InspectArea{i + 1}", "inspectarea", p, size=(8.0, 4.0, 8.0)) for i, p in enumerate(INSPECTION)]
    kids.append(trigger("InspectEnd", "inspectend", INSPECTION_END, size=(8.0, 4.0, 8.0)))
    kids.append(vehiclepos(CAR_START, (104, 125)))
    return kids


# ------------------------------------------------------------------------------------ levels 2 to 8

def level_objects():
    tx, portal, face = W.TUNNEL_X, W.TUNNEL_PORTAL_Z, W.TUNNEL_FACE_Z
    loading = W.pad("LoadingArea").centre
    dump = W.pad("DumpSite").centre
    apron = W.pad("TunnelApron").centre

    def border(name, x, z):
        return obj(name, pos=on_ground(x, z, 0.5), components=[comp("BoxCollider", size=[1.0, 1.0, 1.0]),
                                                               renderer("box", "concrete")])

    tunnel_inside = trigger("TunnelEnter", "tunnelenter", (tx, (portal + face) / 2 + 2),
                            size=(2 * W.TUNNEL_HALF_WIDTH - 0.5, 6.0, face - portal - 2), marker=False)
    levels = [
        # 1: the engineer's blasting
        blasting(),
        # 2: the driller; child 0 holds the stones to drill
        [obj("DrillStones", children=stone_row("Stone", 5, (tx, portal + 24), spacing=2.8, loose=False)),
         trigger("TunnelObjective", "tunnelobj", (tx, portal - 12)),
         dict(tunnel_inside),
         trigger("Parking", "parking", (tx, face - 8)),
         vehiclepos((238, 332), (tx, portal))],
        # 3: the tractor; child 0 its parking place, child 1 the stones and four further pieces
        [trigger("TractorParking", "parking", (apron[0] - 20, apron[1] - 6), active=False),
         obj("PlowStones", children=stone_row("Stone", 10, (tx, portal - 12), spacing=3.0) + [
             border("Border1", tx + 18, apron[1] - 6), border("Border2", tx + 30, apron[1] - 6),
             border("Border3", tx + 18, apron[1] + 6), border("Border4", tx + 30, apron[1] + 6)]),
         trigger("CollectionArea", "Untagged", (tx + 24, apron[1]), size=(10.0, 3.0, 10.0), marker=True),
         dict(tunnel_inside),
         vehiclepos((232, 330), (tx, portal))],
        # 4: the dumper's delivery from the site yard to the tunnel
        [trigger("Parking", "parking", (apron[0] - 12, apron[1])), vehiclepos((118, 98), (160, 108))],
        # 5: the excavator loads the dumper; child 0 the excavator's parking place
        [trigger("ExcavatorParking", "parking", (loading[0] - 16, loading[1] - 12), active=False),
         trigger("StonePickPoint", "stonepickpoint", (loading[0] - 14, loading[1])),
         trigger("Operations", "excavatoroperations", (loading[0], loading[1])),
         obj("LoadStones", children=stone_row("Stone", 10, (loading[0] - 3, loading[1] + 6), spacing=1.6)),
         vehiclepos((loading[0] - 40, loading[1] - 6), loading),
         dumperpos((loading[0] + 7, loading[1] + 1), (loading[0] + 7, loading[1] + 20))],
        # 6: the loaded dumper drives to the dump site and tips; child 0 shows where the load goes
        [obj("DumpMark", active=False, pos=on_ground(dump[0] + 6, dump[1] + 6)),
         trigger("Parking", "parking", dump),
         vehiclepos((loading[0] + 4, loading[1] + 2), (382, 212))],
        # 7: the accident; child 0 the tractor's parking, child 1 the dumper's, child 2 the spilled stones
        [trigger("TractorParking", "parking", (206, 104), active=False),
         trigger("DumperParking", "parking", (238, 138), active=False),
         obj("SpilledStones", children=stone_row("Stone", 10, (244, 140), spacing=2.2)),
         trigger("CollectionArea", "Untagged", (252, 122), size=(10.0, 3.0, 10.0), marker=True),
         vehiclepos((190, 110), (244, 140)),
         dumperpos((150, 100), (200, 114))],
        # 8: loading, then the excavator parks and the dumper drives to the dump site and tips;
        # child 0 the excavator's parking, child 1 the dumper's at the dump site
        [trigger("ExcavatorParking", "parking", (loading[0] - 16, loading[1] - 12), active=False),
         trigger("DumperParking", "parking", dump, active=False),
         trigger("StonePickPoint", "stonepickpoint", (loading[0] - 14, loading[1])),
         trigger("Operations", "excavatoroperations", (loading[0], loading[1])),
         obj("LoadStones", children=stone_row("Stone", 10, (loading[0] - 3, loading[1] + 6), spacing=1.6)),
         vehiclepos((loading[0] - 40, loading[1] - 6), loading),
         dumperpos((loading[0] + 7, loading[1] + 1), (loading[0] + 7, loading[1] + 20))],
        # 9: the combined level plays the stages of 1, 2, 3, 5 and 6 on their own level objects
        [vehiclepos(CAR_START, (104, 125))],
        # 10: inspection
        inspection(),
    ]
    return [obj(f"Level{i + 1}", active=False, children=kids) for i, kids in enumerate(levels)]

