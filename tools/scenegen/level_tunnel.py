"""Levels 2 and 3: the tunnel driller and the tractor's plow, both in the tunnel bored into the hill
(level_world.py) and on its apron.

Level 2: the driller comes up the tunnel road, passes the tunnel's objective point before the portal and
meets a row of boulders that closes the bore from wall to wall; it drills them and parks near the face.
Level 3: loose stones lie on the track in the tunnel and on its approach; the tractor pushes them into the
collection area drawn on the apron beside the track, then parks.
"""
import math

from .common import obj, comp
from .looks import box, part, renderer
from . import world as W
from .level_places import on_ground, effect, trigger, vehiclepos

TX, PORTAL, FACE = W.TUNNEL_X, W.TUNNEL_PORTAL_Z, W.TUNNEL_FACE_Z


def tunnel_inside():
    """The bore from just inside the portal to the face: entering it lowers the camera."""
    return trigger("TunnelEnter", "tunnelenter", (TX, (PORTAL + FACE) / 2 + 1),
                   size=(2 * W.TUNNEL_HALF_WIDTH - 0.5, 6.0, FACE - PORTAL - 2), marker=False)


# ------------------------------------------------------------------------------------------- level 2

# The boulders across the bore: (offset from the tunnel's axis, offset along it, width, height, depth, yaw).
# Each overlaps its neighbours and the outer ones nearly touch the walls, so the bore is closed.
BOULDERS = [(-5.1, 0.4, 3.1, 2.6, 2.8, 8), (-2.5, -0.5, 2.9, 3.1, 2.6, -6), (0.0, 0.3, 3.0, 2.8, 3.0, 4),
            (2.6, -0.4, 2.9, 3.2, 2.7, -9), (5.1, 0.5, 3.1, 2.7, 2.9, 5)]
BOULDER_ROW_Z = PORTAL + 26


def boulder(i, dx, dz, w, h, d, yaw):
    """A stone that blocks the bore: solid and still. Child 0 the dust of drilling (on the face the driller
    comes from), child 1 the rubble left when it is gone, then what it looks like."""
    x, z = TX + dx, BOULDER_ROW_Z + dz
    dust = effect("Dust", burst=0, rate=45.0, life=1.8, speed=2.2, spread=55.0, size=(0.6, 2.6),
                  colors=("#b7aa94e0", "#c9bfae00"), duration=1.0, gravity=0.6, drag=0.8, active=False,
                  pos=(0.0, 1.2, -d / 2 - 0.3))
    # Loops while shown (the drill keeps biting).
    dust["components"][0].update(loop=True)
    rubble = obj("Rubble", active=False, children=[
        box(f"Piece{k}", "rubble", (px, py, pz), size, rot=(0, ry, rz))
        for k, (px, py, pz, size, ry, rz) in enumerate([
            (-0.8, 0.12, -0.5, (1.1, 0.25, 0.8), 20, 4), (0.6, 0.15, 0.3, (0.9, 0.3, 1.0), -35, -6),
            (0.1, 0.1, -1.0, (0.7, 0.2, 0.6), 50, 3), (-0.3, 0.18, 0.8, (1.0, 0.35, 0.7), 10, 8),
            (1.1, 0.1, -0.9, (0.5, 0.2, 0.5), -15, 0), (-1.2, 0.1, 0.6, (0.6, 0.2, 0.5), 65, -5)])])
    return obj(f"Stone{i + 1}", tag="stone", pos=on_ground(x, z), rot=(0, yaw, 0), components=[
        comp("BoxCollider", center=[0.0, h / 2, 0.0], size=[w, h, d])], children=[
        dust,
        rubble,
        box("Rock", "stone", (0, h / 2, 0), (w, h, d)),
        box("Knob", "stone", (0.2 * w, h * 0.82, -0.1 * d), (0.55 * w, 0.5 * h, 0.7 * d), rot=(8, 25, 12)),
    ])


def driller_level():
    """Level 2; child 0 holds the stones to drill, one child each."""
    return [
        obj("DrillStones", children=[boulder(i, *b) for i, b in enumerate(BOULDERS)]),
        trigger("TunnelObjective", "tunnelobj", (TX, PORTAL - 12), size=(10.0, 4.0, 6.0)),
        tunnel_inside(),
        trigger("Parking", "parking", (TX, FACE - 10), size=(7.0, 4.0, 9.0)),
        # At the site, on the tunnel road below the apron.
        vehiclepos((204, 300), (238, 332)),
    ]


# ------------------------------------------------------------------------------------------- level 3

# The collection area, on the apron east of the track, and the tractor's parking place west of it.
AREA = (270.0, 378.0)
AREA_SIZE = 12.0


def _approach_stones():
    """Eight on the approach, strewn along the track on an arc round the area: each has its own clear way in."""
    out = []
    for k, bearing in enumerate(range(160, 245, 12)):
        a = math.radians(bearing)
        out.append((round(AREA[0] + 20.0 * math.cos(a), 1), round(AREA[1] + 20.0 * math.sin(a), 1),
                    (1.0, 0.95, 1.05, 0.9)[k % 4], (-12, 28, 5, -40, 15, -25, 40, 10)[k]))
    return out


# Loose stones on the track, two in the bore and eight on its approach (x, z, size, yaw).
PLOW_STONES = [(251.5, 398.0, 1.0, 10), (248.5, 405.0, 0.95, -20)] + _approach_stones()
TRACTOR_PARKING = (234.0, 372.0)


def loose_stone(i, x, z, s, yaw):
    # A block of broken rock light enough for the tractor's blade to shove along; rough, so it slides only
    # while it is pushed (and tumbles when it is struck high).
    return obj(f"Stone{i + 1}", tag="stone", pos=on_ground(x, z, s / 2 + 0.02), rot=(0, yaw, 0), components=[
        comp("RigidBody", mass=round(170.0 * s ** 3, 1), drag=0.6, angularDrag=0.8, friction=1.2),
        comp("BoxCollider", size=[s, s * 0.9, s]), renderer("box", "stone")], children=[
        box("Chip", "stone", (0.15 * s, 0.42 * s, 0.1 * s), (0.5 * s, 0.25 * s, 0.6 * s), rot=(10, 30, 8))])


def corner_post(name, x, z):
    """A marker pole at a corner of the collection area: seen, not in the way of the stones."""
    return obj(name, pos=on_ground(x, z), children=[
        part("Pole", "cylinder", "paint_white", (0, 0.8, 0), (0.12, 1.6, 0.12)),
        box("Flag", "cone", (0.2, 1.45, 0), (0.4, 0.25, 0.02))])


def collection_area():
    """The area the stones are pushed into: a trigger over a yellow pad framed by painted lines, with its map
    marker. It counts the stones and goes when the last is in."""
    half = AREA_SIZE / 2
    lines = [box(f"Line{k}", "paint_line", (lx, 0.06, lz), size) for k, (lx, lz, size) in enumerate([
        (0, -half, (AREA_SIZE, 0.02, 0.3)), (0, half, (AREA_SIZE, 0.02, 0.3)),
        (-half, 0, (0.3, 0.02, AREA_SIZE)), (half, 0, (0.3, 0.02, AREA_SIZE))])]
    area = trigger("CollectionArea", "Untagged", AREA, size=(AREA_SIZE, 3.0, AREA_SIZE), marker=True,
                   children=lines)
    area["components"].append(comp("StoneCollection"))
    return area


def tractor_level():
    """Level 3; child 0 the tractor's parking place (off until the last stone is in), child 1 the stones
    and the four corner posts of the collection area."""
    ax, az = AREA
    half = AREA_SIZE / 2 + 0.6
    posts = [corner_post(f"Post{k + 1}", ax + sx * half, az + sz * half)
             for k, (sx, sz) in enumerate([(-1, -1), (1, -1), (-1, 1), (1, 1)])]
    return [
        trigger("TractorParking", "parking", TRACTOR_PARKING, size=(7.0, 4.0, 8.0), active=False),
        obj("PlowStones", children=[loose_stone(i, *s) for i, s in enumerate(PLOW_STONES)] + posts),
        collection_area(),
        tunnel_inside(),
        # The apron in front of the portal, where the plowing starts: the plow is made ready on it.
        trigger("PlowerActivate", "ploweractivate", (TX + 2, (PORTAL + 350) / 2 - 0.5),
                size=(54.0, 4.0, PORTAL - 350 - 1.0), marker=False),
        vehiclepos((226, 322), (246, 352)),
    ]
