"""Helpers for writing scene objects."""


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
