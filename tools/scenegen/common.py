"""Helpers for writing scene objects."""

# The level terrain: 500 m x 500 m from the world origin, flat at GROUND metres (0.25 of its 40 m range,
# so that the excavator can dig down into it).
TERRAIN_SIZE = (500.0, 40.0, 500.0)
TERRAIN_FLAT = 0.25
GROUND = TERRAIN_SIZE[1] * TERRAIN_FLAT


def obj(name, children=None, components=None, active=None, tag=None, pos=None, rot=None, scale=None):
    o = {"name": name}
    if tag is not None:
        o["tag"] = tag
    if active is not None:
        o["active"] = active
    if pos is not None:
        o["position"] = [float(v) for v in pos]
    if rot is not None:
        o["rotation"] = [float(v) for v in rot]
    if scale is not None:
        o["scale"] = [float(v) for v in scale]
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def comp(type_, **fields):
    c = {"type": type_}
    c.update(fields)
    return c
