"""The site around the levels: the tunnel in the hillside, the site office, a pond, cones, and the sun.

The tunnel's mouth faces the levels 2 and 3 on the south; its passage (14 m wide, 7 m high) runs north
from z = 412 between the rock to either side, so the driller's stones and the tractor's collection area lie
inside it. The rock and the office are solid; the pond, the cones and the markings are only seen.
"""
from .common import obj, comp, GROUND
from .looks import part, box, renderer

TUNNEL_X, TUNNEL_MOUTH, TUNNEL_END = 250.0, 412.0, 462.0
PASSAGE_HALF_WIDTH, PASSAGE_HEIGHT = 7.0, 7.0
HILL_HEIGHT, HILL_HALF_WIDTH = 24.0, 45.0


def solid(name, mat, centre, size):
    """A block of the site that vehicles run into."""
    return obj(name, pos=centre, scale=size, components=[
        renderer("box", mat), comp("BoxCollider", size=[1.0, 1.0, 1.0])])


def tunnel():
    length = TUNNEL_END - TUNNEL_MOUTH
    mid_z = (TUNNEL_MOUTH + TUNNEL_END) / 2
    side_w = HILL_HALF_WIDTH - PASSAGE_HALF_WIDTH
    side_x = PASSAGE_HALF_WIDTH + side_w / 2
    roof_h = HILL_HEIGHT - PASSAGE_HEIGHT
    return obj("Tunnel", children=[
        solid("HillWest", "rock_face", (TUNNEL_X - side_x, GROUND + HILL_HEIGHT / 2, mid_z), (side_w, HILL_HEIGHT, length)),
        solid("HillEast", "rock_face", (TUNNEL_X + side_x, GROUND + HILL_HEIGHT / 2, mid_z), (side_w, HILL_HEIGHT, length)),
        solid("Roof", "rock_face", (TUNNEL_X, GROUND + PASSAGE_HEIGHT + roof_h / 2, mid_z),
              (2 * PASSAGE_HALF_WIDTH, roof_h, length)),
        solid("HillBack", "rock_face", (TUNNEL_X, GROUND + HILL_HEIGHT / 2, TUNNEL_END + 5),
              (2 * HILL_HALF_WIDTH, HILL_HEIGHT, 10)),
        # The concrete frame of the mouth, a little proud of the rock.
        box("PortalLeft", "concrete", (TUNNEL_X - PASSAGE_HALF_WIDTH - 0.5, GROUND + PASSAGE_HEIGHT / 2,
                                       TUNNEL_MOUTH - 0.3), (1.0, PASSAGE_HEIGHT, 0.8)),
        box("PortalRight", "concrete", (TUNNEL_X + PASSAGE_HALF_WIDTH + 0.5, GROUND + PASSAGE_HEIGHT / 2,
                                        TUNNEL_MOUTH - 0.3), (1.0, PASSAGE_HEIGHT, 0.8)),
        box("PortalTop", "concrete", (TUNNEL_X, GROUND + PASSAGE_HEIGHT + 0.5, TUNNEL_MOUTH - 0.3),
            (2 * PASSAGE_HALF_WIDTH + 2.0, 1.0, 0.8)),
    ])


def cones():
    # Either side of the way to the tunnel's mouth.
    out = []
    for i in range(6):
        for side in (-1, 1):
            out.append(part(f"Cone{i}{'L' if side < 0 else 'R'}", "cylinder", "cone",
                            (TUNNEL_X + side * 9.0, GROUND + 0.35, TUNNEL_MOUTH - 8 - i * 8), (0.35, 0.7, 0.35)))
    return obj("Cones", children=out)


def office():
    x, z = 32.0, 75.0
    return obj("SiteOffice", children=[
        solid("Container", "paint_white", (x, GROUND + 1.4, z), (3.0, 2.8, 7.0)),
        box("Door", "dark_steel", (x + 1.51, GROUND + 1.1, z + 1.5), (0.02, 2.0, 0.9)),
        box("Window", "glass", (x + 1.51, GROUND + 1.7, z - 1.5), (0.02, 0.9, 2.0)),
    ])


def pond():
    # Shallow standing water: a flat sheet whose ripples the water movement keeps flowing.
    return obj("Pond", pos=(165, GROUND + 0.04, 170), scale=(2.4, 1.0, 1.6), components=[
        renderer("plane", "water"), comp("WaterMovement", water="water")])


def sun():
    # Late morning from the south-east: shines north-west and down.
    return obj("Sun", rot=(50, -35, 0), components=[comp("Light", color="#fff4e0", intensity=1.0,
                                                         ambient="#5a6270")])


def site():
    return [sun(), obj("Site", children=[tunnel(), cones(), office(), pond()])]
