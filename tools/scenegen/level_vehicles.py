"""The vehicle container and the player character of the level scene."""
from .common import obj, comp

VEHICLES = [
    # name, free-mode spot, mass (kg)
    ("EngineerCar", (60, 0.6, 60), 1200),
    ("TunnelDriller", (70, 0.6, 60), 9000),
    ("Tractor", (80, 0.6, 60), 4000),
    ("DumperTruck", (90, 0.6, 60), 12000),
    ("Excavator", (100, 0.6, 60), 15000),
]


def vehicle(name, pos, mass):
    return obj(name, active=False, tag="Untagged", pos=pos, components=[
        comp("RigidBody", mass=mass),
        comp("VehicleController"),
    ], children=[
        # child 0: the camera anchors (chase, close); its child 0 is also the orbit look-at point
        obj("CameraPoints", children=[obj("ChaseAnchor", pos=(0, 2, -6)), obj("CloseAnchor", pos=(0, 1.6, 0.5))]),
        obj("VMapPoint", children=[obj("Marker", active=False, components=[comp("MapItem", icon="vehicle")])]),
    ])


def vehicles_root():
    return obj("Vehicles", components=[comp("VehicleManager", chracterPlayer="Player")],
               children=[vehicle(*v) for v in VEHICLES])


def player():
    return obj("Player", active=False, tag="Untagged", pos=(110, 0.9, 50), components=[comp("RigidBody", mass=70)],
               children=[obj("Model"),
                         obj("VMapPoint", children=[obj("Marker", active=False,
                                                        components=[comp("MapItem", icon="player")])]),
                         obj("CameraTarget", pos=(0, 1.6, 0))])
