"""The built parts of the world the missions need: the tunnel's shell in its cut through the hill, the
ponds in their basins, and the rock face at the blasting site.

The tunnel is driven through: walls, a roof and the working face at its far end are solid; its floor is
the terrain (levelled in the cut); the roof is covered with rock up to the hillside around it, so from
outside it reads as a bore into the hill. Lamps along the walls light the way in: the lining and the face are
drawn as the lamps show them, not shaded by the sun.
"""
from .common import obj, comp
from .looks import box, part, renderer
from . import world as W

WALL = 2.0       # metres thick
ROOF = 1.5


def solid(name, mat, centre, size, rot=None):
    """A block of the world that vehicles and the player run into."""
    return obj(name, pos=centre, rot=rot, scale=size, components=[
        renderer("box", mat), comp("BoxCollider", size=[1.0, 1.0, 1.0])])


def tunnel():
    x, z0, z1 = W.TUNNEL_X, W.TUNNEL_PORTAL_Z, W.TUNNEL_FACE_Z
    floor = W.BASE
    length = z1 - z0
    mid = (z0 + z1) / 2
    hw, h = W.TUNNEL_HALF_WIDTH, W.TUNNEL_HEIGHT
    side = hw + WALL / 2
    parts = [
        solid("WallWest", "tunnel_lining", (x - side, floor + (h + ROOF) / 2, mid), (WALL, h + ROOF, length)),
        solid("WallEast", "tunnel_lining", (x + side, floor + (h + ROOF) / 2, mid), (WALL, h + ROOF, length)),
        solid("Roof", "tunnel_lining", (x, floor + h + ROOF / 2, mid), (2 * (hw + WALL), ROOF, length)),
        solid("WorkingFace", "tunnel_face", (x, floor + h / 2, z1 + 1.0), (2 * hw, h, 2.0)),
        # The portal's concrete frame, a little proud of the hillside.
        box("PortalLeft", "concrete", (x - hw - 0.6, floor + h / 2, z0 - 0.4), (1.2, h, 0.8)),
        box("PortalRight", "concrete", (x + hw + 0.6, floor + h / 2, z0 - 0.4), (1.2, h, 0.8)),
        box("PortalTop", "concrete", (x, floor + h + 0.6, z0 - 0.4), (2 * hw + 2.4, 1.2, 0.8)),
    ]
    # Rock over the roof, up to the hillside either side of the cut, in 6 m steps.
    top = floor + h + ROOF
    step = 6.0
    zz = z0
    i = 0
    while zz < z1 + 2:
        zc = min(zz + step, z1 + 2)
        hill = max(W.world().ground(x - W.TUNNEL_CUT_HALF_WIDTH - 2, (zz + zc) / 2),
                   W.world().ground(x + W.TUNNEL_CUT_HALF_WIDTH + 2, (zz + zc) / 2))
        if hill > top + 0.3:
            parts.append(solid(f"Cover{i}", "hill_rock", (x, (top + hill) / 2, (zz + zc) / 2),
                               (2 * W.TUNNEL_CUT_HALF_WIDTH + 3, hill - top, zc - zz)))
        zz, i = zc, i + 1
    # Lamps on both walls every 12 m: they glow, so the bore reads lit from inside.
    for k, lz in enumerate(range(int(z0 + 6), int(z1), 12)):
        for sx, nm in ((-1, "W"), (1, "E")):
            parts.append(box(f"Lamp{k}{nm}", "lamp", (x + sx * (hw - 0.05), floor + h - 1.2, lz), (0.1, 0.25, 1.2)))
    return obj("Tunnel", children=parts)


def pond(b):
    """Standing water in a basin: a flowing sheet, and a trigger that fails whoever drives or walks in."""
    cx, cz = b.centre
    r = b.radius
    return obj(b.name, pos=(cx, b.water, cz), children=[
        obj("Water", scale=(2.2 * r / 10.0, 1.0, 2.2 * r / 10.0), components=[
            renderer("plane", "water"), comp("WaterMovement", water="water")]),
        obj("WaterTrigger", tag="water", components=[
            comp("BoxCollider", isTrigger=True, center=[0.0, -0.6, 0.0], size=[2.0 * r, 2.6, 2.0 * r])]),
    ])


def ponds():
    return obj("Ponds", children=[pond(b) for b in W.BASINS])


def blast_rock_face():
    """The cliff behind the rocks the engineer blasts (the rocks themselves belong to level 1)."""
    cx, cz = W.pad("BlastSite").centre
    base = W.ground(cx, cz + 26)
    return obj("RockFace", children=[
        solid("Cliff", "rock_face", (cx, base + 4.0, cz + 28), (40.0, 10.0, 6.0)),
        solid("CliffWest", "rock_face", (cx - 19, base + 3.0, cz + 18), (6.0, 8.0, 18.0), rot=(0, 12, 0)),
        solid("CliffEast", "rock_face", (cx + 19, base + 3.0, cz + 18), (6.0, 8.0, 18.0), rot=(0, -12, 0)),
    ])


def world_objects():
    return [obj("World", components=[comp("StaticBatch")], children=[tunnel(), ponds(), blast_rock_face()])]
