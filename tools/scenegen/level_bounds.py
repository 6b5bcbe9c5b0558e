"""The fence round the level: a site hoarding a few metres inside the terrain's edge, on the banks that rise
there, so that nothing driven or walked leaves the map, and a player sees what stopped them."""
from .common import obj, comp
from .looks import renderer
from . import world as W

# Metres inside the terrain's edge, clear of the level's own content, which keeps further in.
INSET = 4.0
THICKNESS = 0.4
# Boards stand this high over the highest ground along their run, and reach this far into the lowest.
HEIGHT = 2.4
FOOTING = 1.5
# The length of one run of boards, in metres: each follows the ground under it.
RUN = 20.0


def _panel(name, a, b):
    """Boards from (x, z) point a to point b, standing on the ground between them."""
    (ax, az), (bx, bz) = a, b
    samples = [W.ground(ax + (bx - ax) * t / 8, az + (bz - az) * t / 8) for t in range(9)]
    top, bottom = max(samples) + HEIGHT, min(samples) - FOOTING
    length = max(abs(bx - ax), abs(bz - az))
    size = (length, top - bottom, THICKNESS) if az == bz else (THICKNESS, top - bottom, length)
    centre = ((ax + bx) / 2, (top + bottom) / 2, (az + bz) / 2)
    return obj(name, pos=centre, scale=size, components=[
        renderer("box", "hoarding"), comp("BoxCollider", size=[1.0, 1.0, 1.0])])


def level_bounds():
    width, _, length = W.SIZE
    lo, hi_x, hi_z = INSET, width - INSET, length - INSET
    sides = [("South", (lo, lo), (hi_x, lo)), ("North", (lo, hi_z), (hi_x, hi_z)),
             ("West", (lo, lo), (lo, hi_z)), ("East", (hi_x, lo), (hi_x, hi_z))]
    panels = []
    for side, (ax, az), (bx, bz) in sides:
        span = max(bx - ax, bz - az)
        n = int(round(span / RUN))
        for i in range(n):
            t0, t1 = i / n, (i + 1) / n
            panels.append(_panel(f"{side}{i}", (ax + (bx - ax) * t0, az + (bz - az) * t0),
                                 (ax + (bx - ax) * t1, az + (bz - az) * t1)))
    return obj("LevelBounds", components=[comp("StaticBatch")], children=panels)
