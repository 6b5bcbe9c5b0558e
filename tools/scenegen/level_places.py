"""What the levels' objects are made of: places on the ground (trigger volumes with their map markers),
the vehicles' start points, stones, particle bursts; and where the engineer's car starts."""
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


