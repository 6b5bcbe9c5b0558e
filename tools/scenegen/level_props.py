"""The site around the levels: the site office, cones, and the sun. The tunnel and the ponds are part of
the world (level_world.py); the ground's shape is world.py's.

The office, the containers, the barriers and the yard's stores are solid; the cones, the heaps, the trees
and the markings are only seen. Trees stand on the grassy banks and the hill, clear of the tracks and the
places the levels use.
"""
import math
import random

from .common import obj, comp
from . import world as W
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


def barriers():
    """Concrete road barriers along the yard's south edge, in 3 m lengths with gaps between."""
    kids = []
    for i, x in enumerate(range(52, 128, 4)):
        z = 53.0
        kids.append(obj(f"Barrier{i}", pos=(float(x), ground(x, z), z), scale=(3.0, 1.0, 1.0), components=[
            renderer("barrier", "concrete"), comp("BoxCollider", center=[0.0, 0.4, 0.0], size=[1.0, 0.8, 0.6])]))
    return obj("Barriers", children=kids)


def light_tower(name, x, z, facing):
    """A mobile light tower: a trailer, a mast and a bar of lamps turned towards the yard."""
    g = ground(x, z)
    return obj(name, pos=(x, g, z), rot=(0, facing, 0), children=[
        obj("Trailer", pos=(0, 0.6, 0), scale=(1.4, 1.0, 2.4), components=[
            renderer("box", "paint_yellow"), comp("BoxCollider", size=[1.0, 1.0, 1.0])]),
        part("Mast", "cylinder", "steel", (0, 5.0, -0.6), (0.18, 8.0, 0.18)),
        box("LampBar", "dark_steel", (0, 9.0, -0.5), (2.2, 0.5, 0.25)),
        *[box(f"Lamp{k}", "lamp", (-0.75 + k * 0.5, 9.0, -0.36), (0.4, 0.36, 0.02)) for k in range(4)],
    ])


def stores():
    """What a site keeps by its office: a fuel tank on its saddles, toilets, pallets of blocks and a stack
    of concrete pipes, each where no level drives."""
    kids = []
    x, z = 47.0, 66.0
    g = ground(x, z)
    kids.append(obj("FuelTank", pos=(x, g, z), children=[
        part("Tank", "cylinder", "paint_white", (0, 1.25, 0), (1.6, 3.6, 1.6), rot=(90, 0, 0)),
        box("SaddleA", "dark_steel", (0, 0.3, -1.1), (1.5, 0.6, 0.3)),
        box("SaddleB", "dark_steel", (0, 0.3, 1.1), (1.5, 0.6, 0.3)),
        box("Band", "hi_vis", (0, 1.25, 0), (1.64, 1.64, 0.2)),
    ], components=[comp("BoxCollider", center=[0.0, 1.0, 0.0], size=[1.6, 2.0, 3.6])]))
    for i in range(2):
        x, z = 56.0 + i * 1.4, 104.0
        g = ground(x, z)
        kids.append(obj(f"Toilet{i}", pos=(x, g, z), children=[
            box("Cabin", "paint_blue", (0, 1.15, 0), (1.2, 2.3, 1.2)),
            box("Roof", "paint_white", (0, 2.35, 0), (1.3, 0.1, 1.3)),
            box("Door", "dark_steel", (0, 1.05, 0.61), (0.8, 1.9, 0.02)),
        ], components=[comp("BoxCollider", center=[0.0, 1.2, 0.0], size=[1.2, 2.4, 1.2])]))
    for i in range(4):
        x, z = 64.0 + i * 1.6, 123.0
        g = ground(x, z)
        height = 0.8 if i % 3 else 1.4
        kids.append(obj(f"Pallet{i}", pos=(x, g, z), children=[
            box("Boards", "wood", (0, 0.075, 0), (1.2, 0.15, 1.0)),
            box("Load", "blocks", (0, 0.15 + height / 2, 0), (1.1, height, 0.9)),
        ], components=[comp("BoxCollider", center=[0.0, (0.15 + height) / 2, 0.0], size=[1.2, 0.15 + height, 1.0])]))
    x, z = 124.0, 117.0
    g = ground(x, z)
    pipes = []
    for row, count in enumerate((3, 2, 1)):
        for k in range(count):
            px = (k - (count - 1) / 2) * 1.05
            pipes.append(part(f"Pipe{row}{k}", "cylinder", "concrete", (px, 0.5 + row * 0.9, 0), (1.0, 2.4, 1.0),
                              rot=(90, 0, 0)))
    kids.append(obj("Pipes", pos=(x, g, z), children=pipes,
                    components=[comp("BoxCollider", center=[0.0, 1.2, 0.0], size=[3.2, 2.4, 2.4])]))
    return obj("Stores", children=kids)


def heaps():
    """Heaps of sand and gravel tipped beyond the yard's north edge."""
    out = []
    for i, (x, z, w, h, mesh, mat) in enumerate([(62, 138, 4.0, 2.6, "mound0", "sand_heap"),
                                                 (74, 141, 3.2, 2.0, "mound1", "gravel_heap"),
                                                 (84, 140, 2.4, 1.5, "mound0", "sand_heap")]):
        out.append(obj(f"Heap{i}", pos=(x, ground(x, z) - 0.15, z), rot=(0, i * 47, 0), scale=(w, h, w * 0.85),
                       components=[renderer(mesh, mat)]))
    return obj("Heaps", children=out)


def _clear_of_the_works(x, z):
    """Whether a tree at (x, z) keeps off the tracks, the levelled places, the ponds and the tunnel."""
    for tr in W.TRACKS:
        reach = tr.half_width + tr.shoulder + 6.0
        if any(abs(px - x) < reach and abs(pz - z) < reach and math.hypot(px - x, pz - z) < reach
               for px, pz in tr.points[::2]):
            return False
    for p in W.PADS:
        if abs(x - p.centre[0]) < p.half[0] + p.blend + 4 and abs(z - p.centre[1]) < p.half[1] + p.blend + 4:
            return False
    for b in W.BASINS:
        if math.hypot(x - b.centre[0], z - b.centre[1]) < b.radius * 1.4 + 6:
            return False
    if abs(x - W.TUNNEL_X) < W.TUNNEL_CUT_HALF_WIDTH + 14 and z > W.TUNNEL_PORTAL_Z - 30:
        return False
    return True


_tree_places = None


def tree_places(count=60):
    """Where the conifers stand on the banks and the hill's flanks, where the ground rises above the site:
    (x, ground, z, size, yaw) each."""
    global _tree_places
    if _tree_places is not None:
        return _tree_places
    rnd = random.Random(21)
    out = []
    tries = 0
    while len(out) < count and tries < 5000:
        tries += 1
        x, z = rnd.uniform(10.0, 490.0), rnd.uniform(10.0, 490.0)
        g = ground(x, z)
        if g - W.BASE < 2.5 or g - W.BASE > 20.0 or not _clear_of_the_works(x, z):
            continue
        # Not on a cliff: the ground a few metres round is within a couple of metres.
        if max(abs(ground(x + dx, z + dz) - g) for dx, dz in ((3, 0), (-3, 0), (0, 3), (0, -3))) > 2.2:
            continue
        if any(math.hypot(x - t[0], z - t[2]) < 9.0 for t in out):
            continue
        out.append((round(x, 2), round(g - 0.1, 3), round(z, 2), round(rnd.uniform(0.75, 1.3), 3),
                    round(rnd.uniform(0, 360), 1)))
    _tree_places = out
    return out


def trees():
    """The trees, drawn as two baked meshes (meshes.py). Like the cones and the heaps they are only seen: a
    vehicle driven to the fence at the map's edge gets there through the banks' woods."""
    return obj("Trees", components=[renderer("trees_crowns", "foliage")], children=[
        obj("Trunks", components=[renderer("trees_trunks", "bark")])])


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
    return [sun(), obj("Site", components=[comp("StaticBatch")], children=[cones(), office(), yard(), barriers(), light_tower("LightTowerSW", 50.0, 60.0, 45),
                                         light_tower("LightTowerNE", 128.0, 124.0, -135), stores(), heaps(),
                                         trees()])]
