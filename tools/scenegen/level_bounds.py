"""The invisible fence round the level's terrain: walls of colliders a few metres inside its edge, so that
nothing driven or walked can leave the map where the visible bank does not stop it. Nothing draws them."""
from .common import obj, comp, TERRAIN_SIZE

# Metres inside the terrain's edge, clear of the level's own content, which keeps further in.
INSET = 4.0
THICKNESS = 2.0
# From well under the lowest ground the excavator can dig to well over the highest hill.
BOTTOM, TOP = -20.0, TERRAIN_SIZE[1] + 40.0


def level_bounds():
    width, _, length = TERRAIN_SIZE
    height = TOP - BOTTOM
    mid_y = (TOP + BOTTOM) / 2
    near, far_x, far_z = INSET - THICKNESS / 2, width - INSET + THICKNESS / 2, length - INSET + THICKNESS / 2
    walls = [
        ("West", (near, mid_y, length / 2), (THICKNESS, height, length)),
        ("East", (far_x, mid_y, length / 2), (THICKNESS, height, length)),
        ("South", (width / 2, mid_y, near), (width, height, THICKNESS)),
        ("North", (width / 2, mid_y, far_z), (width, height, THICKNESS)),
    ]
    return obj("LevelBounds", children=[
        obj(name, pos=pos, components=[comp("BoxCollider", size=[float(v) for v in size])])
        for name, pos, size in walls])
