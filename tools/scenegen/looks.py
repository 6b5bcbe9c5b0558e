"""What the level's things look like: shared materials and mesh parts.

Meshes: "box" is a 1 m cube, "cylinder" 2 m tall along y and 1 m across, "sphere" 1 m across, "plane" 10 m x
10 m facing up; a part's scale sizes it. Materials are shared by name: every part that names one gets the
same settings, written out in full each time so that any part can be read on its own.
"""
from .common import obj, comp

MATERIALS = {
    "paint_white": {"color": "#e2e5e8"},
    "paint_yellow": {"color": "#e6ae1e"},
    "paint_red": {"color": "#b5352b"},
    "paint_orange": {"color": "#e27a22"},
    "glass": {"color": "#2a3846"},
    "steel": {"color": "#8a9096"},
    "dark_steel": {"color": "#40464b"},
    "rubber": {"color": "#1e1e20"},
    "beacon": {"color": "#ff8c1a", "unlit": True},
    # The objective beacon: a glowing marker and a shaft of light down to the place.
    "objective_marker": {"color": "#ffd21e", "unlit": True},
    "objective_shaft": {"color": "#ffd21e50", "unlit": True},
    # Crawler tracks: the shoes run along the texture's v, which the boxes' sides lay along their length.
    "tracks": {"texture": "tracks", "color": "#ffffff", "mainTextureScale": [1.0, 5.0]},
    "sand": {"texture": "dirt", "color": "#b08a5a"},
    "stone": {"texture": "rock", "color": "#a89c8c"},
    # What a drilled stone leaves on the floor.
    "rubble": {"texture": "rock", "color": "#8a7f70", "mainTextureScale": [0.5, 0.5]},
    "rock_face": {"texture": "rock", "color": "#8f8476", "mainTextureScale": [6.0, 3.0]},
    "concrete": {"texture": "ground", "color": "#c8c4bc", "mainTextureScale": [1.0, 1.0]},
    # Inside the bore the lamps light the lining and the working face evenly, whichever way the sun falls.
    "tunnel_lining": {"texture": "rock", "color": "#aaa498", "mainTextureScale": [18.0, 2.5], "unlit": True},
    "tunnel_face": {"texture": "rock", "color": "#7c7266", "mainTextureScale": [3.0, 1.5], "unlit": True},
    # Rock over the tunnel's roof, weathered to the hill's grass.
    "hill_rock": {"texture": "rock", "color": "#7e8660", "mainTextureScale": [3.0, 3.0]},
    "lamp": {"color": "#fff1c4", "unlit": True},
    "bomb": {"color": "#b8322a"},
    "bomb_light": {"color": "#40ff40", "unlit": True},
    "water": {"texture": "water", "color": "#ffffffd8", "mainTextureScale": [4.0, 3.0]},
    # Task places on the ground: a see-through yellow pad.
    "marking": {"color": "#ffd2004c", "unlit": True},
    # Lines painted on the ground round an area.
    "paint_line": {"color": "#f4ecd0"},
    "hi_vis": {"color": "#f07818"},
    "reflective": {"color": "#e8e8d8", "unlit": True},
    "work_trousers": {"color": "#2f3a4c"},
    "boot": {"color": "#3a2a1e"},
    "skin": {"color": "#d8a47f"},
    "helmet": {"color": "#f4d020"},
    "cone": {"color": "#f05a14"},
    "reflective": {"color": "#f2f2ee"},
    "paint_silver": {"color": "#b8bdc2"},
    "headlight": {"color": "#fff4cc", "unlit": True},
    "taillight": {"color": "#c8281e", "unlit": True},
    "hazard": {"color": "#222222"},
    "exhaust_smoke": {"color": "#ffffff"},
    # The dressing of the site and the land round it.
    "bark": {"color": "#5a4434"},
    # The menus' backdrop hills: grass over their rounded tops.
    "hill_grass": {"texture": "grass", "color": "#a0a78c", "mainTextureScale": [14.0, 7.0]},
    "foliage": {"texture": "grass", "color": "#7f9a6a", "mainTextureScale": [2.0, 2.0]},
    "sand_heap": {"texture": "ground", "color": "#d8bf8c", "mainTextureScale": [2.0, 2.0]},
    "gravel_heap": {"texture": "gravel", "color": "#b3ada2", "mainTextureScale": [3.0, 3.0]},
    "paint_blue": {"color": "#2f6db5"},
    "wood": {"color": "#a57c4f"},
    "blocks": {"texture": "ground", "color": "#b8b4ac", "mainTextureScale": [2.0, 2.0]},
    # The site's boundary fence: painted boards.
    "hoarding": {"texture": "road", "color": "#3f6e4a", "mainTextureScale": [4.0, 0.5]},
}


def glazed(name, mat, centre, size, sides=True, front=True, back=True, glass="glass", rot=None):
    """A cab of paint with dark glass set a hair proud of its faces: a windscreen, side windows and a rear
    window, each inset from the edges so that the paint frames them as pillars."""
    x, y, z = centre
    w, h, d = size
    gy, gh = y + h * 0.12, h * 0.58
    kids = [box(name, mat, centre, size, rot)]
    if front:
        kids.append(box(name + "Windscreen", glass, (x, gy, z + d / 2 + 0.01), (w * 0.86, gh, 0.02), rot))
    if back:
        kids.append(box(name + "RearWindow", glass, (x, gy, z - d / 2 - 0.01), (w * 0.8, gh * 0.9, 0.02), rot))
    if sides:
        for sx in (-1, 1):
            kids.append(box(name + ("WindowL" if sx < 0 else "WindowR"), glass, (x + sx * (w / 2 + 0.01), gy, z),
                            (0.02, gh, d * 0.82), rot))
    return kids


def lights(z_front, z_back, y, half, size=(0.3, 0.16), tail=True):
    """Headlights at the front face and tail lights at the back, each pair `half` metres either side."""
    out = []
    for sx, side in ((-1, "L"), (1, "R")):
        out.append(box("Headlight" + side, "headlight", (sx * half, y, z_front + 0.012), (size[0], size[1], 0.02)))
        if tail:
            out.append(box("TailLight" + side, "taillight", (sx * half, y, z_back - 0.012),
                           (size[0] * 0.7, size[1], 0.02)))
    return out


def material(name):
    return dict({"name": name}, **MATERIALS[name])


def renderer(mesh, mat):
    return comp("MeshRenderer", mesh=mesh, material=material(mat))


def part(name, mesh, mat, pos, size, rot=None, children=None):
    """A visible piece: `size` in metres (for a cylinder: across, length, across)."""
    scale = size
    if mesh == "cylinder":
        scale = (size[0], size[1] / 2.0, size[2])
    return obj(name, pos=pos, rot=rot, scale=scale, components=[renderer(mesh, mat)], children=children)


def box(name, mat, pos, size, rot=None):
    return part(name, "box", mat, pos, size, rot)
