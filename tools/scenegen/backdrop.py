"""The site as the menus show it behind their buttons: a camera over a stretch of the works under the
level's sky, with vehicles parked by a hill, containers and cones, in the sun's shadows."""
from .common import obj, comp
from .level_vehicles import display_model
from .looks import box, part, renderer

SKY_HORIZON, SKY_TOP = "#c4d3df", "#4a7fc0"


def sun():
    return obj("Sun", rot=(42, -35, 0), components=[comp("Light", color="#fff4e0", intensity=1.0, ambient="#5a6270")])


def camera(pos, look_rot, fov=50.0):
    return obj("Camera", tag="MainCamera", pos=pos, rot=look_rot, components=[
        comp("Camera", fieldOfView=fov, background=SKY_HORIZON, skyTop=SKY_TOP, shadowDistance=60.0)])


def ground():
    return obj("Ground", scale=(40.0, 1.0, 40.0), components=[
        comp("MeshRenderer", mesh="plane", material={"name": "backdrop_ground", "texture": "dirt",
                                                      "color": "#c9b08a", "mainTextureScale": [40.0, 40.0]})])


def cone(name, pos):
    return obj(name, pos=pos, children=[
        obj("Body", components=[renderer("cone", "cone")]),
        obj("Band", components=[renderer("cone_band", "reflective")])])


def site_backdrop(with_vehicles=True):
    """The menus' backdrop: everything under one root object, so that a scene names it once."""
    kids = [
        ground(),
        # A rocky hill behind the works.
        part("Hill", "sphere", "hill_grass", (-6, -8, 38), (70, 30, 30)),
        part("HillEast", "sphere", "hill_grass", (32, -10, 44), (60, 28, 34)),
        box("ContainerA", "paint_orange", (14, 1.3, 16), (2.5, 2.6, 6.0)),
        box("ContainerB", "paint_white", (14, 1.3, 8.5), (2.5, 2.6, 6.0)),
        box("ContainerC", "dark_steel", (14, 3.9, 12.0), (2.5, 2.6, 6.0)),
        part("StonePile", "sphere", "stone", (-9, 0, 14), (6, 3.2, 5)),
        obj("Rock0", pos=(-6, 0.4, 11), scale=(1.2, 1.2, 1.2), components=[renderer("rock0", "stone")]),
        obj("Rock1", pos=(-11.5, 0.3, 10), scale=(0.9, 0.9, 0.9), components=[renderer("rock1", "stone")]),
    ]
    kids += [cone(f"Cone{i}", (-3.5 + i * 2.2, 0, 2.0 + (i % 2) * 0.6)) for i in range(5)]
    if with_vehicles:
        kids += [display_model("Excavator", (-4, 0, 18), (0, 150, 0)),
                 display_model("DumperTruck", (5, 0, 14), (0, -140, 0)),
                 display_model("EngineerCar", (2.5, 0, 6), (0, 205, 0))]
    return obj("Site", components=[comp("StaticBatch")], children=kids)
