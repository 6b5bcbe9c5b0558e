"""The site around the levels: the site office, cones, and the sun. The tunnel and the ponds are part of
the world (level_world.py); the ground's shape is world.py's.

The office is solid; the cones and the markings are only seen.
"""
from .common import obj, comp
from .world import ground, TUNNEL_X, TUNNEL_PORTAL_Z
from .looks import part, box, renderer


def solid(name, mat, centre, size):
    """A block of the site that vehicles run into."""
    return obj(name, pos=centre, scale=size, components=[
        renderer("box", mat), comp("BoxCollider", size=[1.0, 1.0, 1.0])])


def cones():
    # Either side of the way to the tunnel's mouth.
    out = []
    for i in range(6):
        for side in (-1, 1):
            cx, cz = TUNNEL_X + side * 9.0, TUNNEL_PORTAL_Z - 8 - i * 8
            out.append(part(f"Cone{i}{'L' if side < 0 else 'R'}", "cylinder", "cone",
                            (cx, ground(cx, cz) + 0.35, cz), (0.35, 0.7, 0.35)))
    return obj("Cones", children=out)


def office():
    x, z = 50.0, 116.0
    g = ground(x, z)
    return obj("SiteOffice", children=[
        solid("Container", "paint_white", (x, g + 1.4, z), (3.0, 2.8, 7.0)),
        box("Door", "dark_steel", (x + 1.51, g + 1.1, z + 1.5), (0.02, 2.0, 0.9)),
        box("Window", "glass", (x + 1.51, g + 1.7, z - 1.5), (0.02, 0.9, 2.0)),
    ])


def sun():
    # Late morning from the south-east: shines north-west and down.
    return obj("Sun", rot=(50, -35, 0), components=[comp("Light", color="#fff4e0", intensity=1.0,
                                                         ambient="#5a6270")])


def site():
    return [sun(), obj("Site", children=[cones(), office()])]
