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


def cone(name, x, z):
    """A traffic cone standing on the ground: its orange body and white band."""
    return obj(name, pos=(x, ground(x, z), z), children=[
        obj("Body", components=[renderer("cone", "cone")]),
        obj("Band", components=[renderer("cone_band", "reflective")])])


def cones():
    # Either side of the way to the tunnel's mouth.
    out = []
    for i in range(6):
        for side in (-1, 1):
            cx, cz = TUNNEL_X + side * 9.0, TUNNEL_PORTAL_Z - 8 - i * 8
            out.append(cone(f"Cone{i}{'L' if side < 0 else 'R'}", cx, cz))
    return obj("Cones", children=out)


def yard():
    """Behind the site office, clear of the site yard and its roads: stacked containers, a stone pile and
    a fence along the yard's back."""
    kids = []
    for i, (x, z, level, mat) in enumerate([(40, 102, 0, "paint_orange"), (40, 109, 0, "dark_steel"),
                                            (40, 105.5, 1, "paint_white"), (44, 124, 0, "paint_red")]):
        g = min(ground(x, z - 3), ground(x, z + 3))
        kids.append(solid(f"Container{i}", mat, (x, g + 1.3 + level * 2.6, z), (2.5, 2.6, 6.0)))
    for i, (dx, dz, s) in enumerate([(0, 0, 1.6), (1.4, 0.8, 1.1), (-1.2, 1.0, 1.3), (0.3, 1.9, 0.9), (1.9, -0.9, 0.8)]):
        x, z = 58 + dx, 140 + dz
        kids.append(obj(f"Stone{i}", pos=(x, ground(x, z) + 0.3 * s, z), scale=(s, s, s),
                        components=[renderer(f"rock{i % 3}", "stone")]))
    for i in range(9):
        x, z = 35.5, 96 + i * 4.0
        g = ground(x, z)
        kids.append(part(f"FencePost{i}", "cylinder", "dark_steel", (x, g + 0.9, z), (0.08, 1.8, 0.08)))
        if i < 8:
            zm = z + 2.0
            kids.append(box(f"FencePanel{i}", "dark_steel", (x, ground(x, zm) + 1.0, zm), (0.03, 1.6, 3.9)))
    return obj("Yard", children=kids)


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
    return [sun(), obj("Site", children=[cones(), office(), yard()])]
