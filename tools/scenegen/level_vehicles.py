"""The vehicle container and the player character of the level scene.

Every vehicle's origin is on the ground under its middle: x to its right, y up, z forward. Its shape is a
few boxes; its wheels hang from the "Wheels" children (suspension and grip there), their models are the
"WheelModels" children; the vehicle controller drives them on the rigid body of the vehicle's object.
What is seen is the "Model" child (the body's parts, drawn only, with the exhaust, the dust and the
engine's sound) and a tyre on a rim under each wheel model.
"""
from .common import obj, comp
from .world import ground, LAYER_TRACK
from .level_sites import PLAYER_START
from .looks import box, glazed, lights, part, renderer
from .level_work_vehicles import excavator_model, excavator_missions, dumper_model, dumper_missions

# Suspension spring per kilogram of vehicle (the same value suits a car and a truck), N/m/kg.
SPRING = 35.0


class Rig:
    def __init__(self, name, spot, mass, boxes, axles, com, controller, trailer_axles=()):
        self.name, self.spot, self.mass = name, spot, mass
        self.boxes = boxes            # [(name, centre, size)] the first on the vehicle's own object
        self.axles = axles            # [(z, half track, wheel radius, motor, steering, steerCoeff)]
        self.trailer_axles = trailer_axles  # [(z, half track, wheel radius)]
        self.com = com
        self.controller = controller


VEHICLES = [
    Rig("EngineerCar", (62, 0, 70), 1200,
        boxes=[("Chassis", (0, 0.75, 0), (1.8, 0.6, 4.2)), ("Cabin", (0, 1.35, -0.2), (1.6, 0.6, 2.2))],
        axles=[(1.3, 0.78, 0.34, False, True, 1.0), (-1.3, 0.78, 0.34, True, False, 0.0)],
        com=(0, 0.5, 0.1),
        controller=dict(maxMotorTorque=200, maxBrakeTorque=900, maxSteeringAngle=32, maxSpeed=110,
                        finalDriveRatio=3.9)),
    Rig("TunnelDriller", (88, 0, 70), 9000,
        boxes=[("Chassis", (0, 1.4, 0), (2.6, 1.6, 7.0)), ("DrillHead", (0, 1.3, 4.0), (1.8, 1.8, 1.2)),
               # what the turning bit reaches: it meets the stones first
               ("DrillBit", (0, 1.3, 5.1), (1.0, 1.0, 1.0))],
        axles=[(2.4, 1.1, 0.6, True, True, 1.0), (-2.4, 1.1, 0.6, True, False, 0.0)],
        com=(0, 1.0, 0.3),
        controller=dict(maxMotorTorque=900, maxBrakeTorque=8000, maxSteeringAngle=30, maxSpeed=35,
                        finalDriveRatio=5.0, idleRpm=700, maxRpm=2800, shiftUpRpm=2400, shiftDownRpm=1100)),
    Rig("Tractor", (100, 0, 70), 4000,
        # The plow's blade is solid too: its boxes are on the "Plow" child (tractor_tools).
        boxes=[("Chassis", (0, 1.2, -0.2), (1.8, 1.0, 3.6)), ("Cab", (0, 2.2, -0.8), (1.6, 1.2, 1.6))],
        axles=[(1.4, 0.85, 0.5, False, True, 1.0), (-1.2, 0.9, 0.8, True, False, 0.0)],
        com=(0, 0.9, 0.0),
        controller=dict(maxMotorTorque=700, maxBrakeTorque=5000, maxSteeringAngle=35, maxSpeed=30,
                        finalDriveRatio=4.5, idleRpm=700, maxRpm=2600, shiftUpRpm=2200, shiftDownRpm=1000)),
    Rig("DumperTruck", (113, 0, 68), 12000,
        boxes=[("Chassis", (0, 1.3, 0), (2.5, 1.2, 7.5)), ("Cab", (0, 2.5, 2.6), (2.4, 1.4, 1.8))],
        axles=[(2.8, 1.15, 0.55, False, True, 1.0), (-1.6, 1.15, 0.55, True, False, 0.0)],
        trailer_axles=[(-3.0, 1.15, 0.55)],
        com=(0, 1.0, 0.0),
        controller=dict(maxMotorTorque=1400, maxBrakeTorque=7000, maxSteeringAngle=30, maxSpeed=60,
                        finalDriveRatio=5.5, idleRpm=700, maxRpm=2800, shiftUpRpm=2400, shiftDownRpm=1100)),
    Rig("Excavator", (127, 0, 68), 15000,
        # The house's collider turns with the turntable (level_work_vehicles.py).
        boxes=[("Undercarriage", (0, 0.9, 0), (2.8, 0.8, 4.0))],
         # Crawler tracks, as two axles that both drive and steer against each other: it turns on the spot.
        axles=[(1.6, 1.3, 0.45, True, True, 1.0), (-1.6, 1.3, 0.45, True, True, -1.0)],
        com=(0, 0.9, 0.0),
        controller=dict(maxMotorTorque=1600, maxBrakeTorque=9000, maxSteeringAngle=25, maxSpeed=12,
                        finalDriveRatio=8.0, idleRpm=700, maxRpm=2400, shiftUpRpm=2000, shiftDownRpm=900)),
]


# The visible parts of each vehicle, in its own space (boxes sized in metres): the body's paint, cabs with
# glass, lights, bumpers. The working parts (the excavator's arm and the dumper's body, jointed in
# level_work_vehicles.py; the driller's drill and the tractor's plow, tools of their own below) are the
# missions'.
def _car():
    return [
        box("Chassis", "paint_white", (0, 0.78, 0), (1.8, 0.62, 4.2)),
        *glazed("Cabin", "paint_white", (0, 1.38, -0.25), (1.62, 0.6, 2.1)),
        box("Bonnet", "paint_white", (0, 1.11, 1.45), (1.7, 0.06, 1.25)),
        box("Beacon", "beacon", (0, 1.73, -0.2), (0.8, 0.1, 0.2)),
        box("Bumper", "dark_steel", (0, 0.55, 2.14), (1.84, 0.2, 0.12)),
        box("RearBumper", "dark_steel", (0, 0.55, -2.14), (1.84, 0.2, 0.12)),
        box("Grille", "dark_steel", (0, 0.86, 2.11), (0.7, 0.24, 0.02)),
        box("StripeL", "hi_vis", (-0.905, 0.72, 0), (0.01, 0.1, 3.9)),
        box("StripeR", "hi_vis", (0.905, 0.72, 0), (0.01, 0.1, 3.9)),
        *lights(2.1, -2.1, 0.9, 0.62),
    ]


def _driller():
    return [
        box("Chassis", "paint_yellow", (0, 1.4, 0), (2.6, 1.6, 7.0)),
        box("DrillHead", "dark_steel", (0, 1.3, 4.0), (1.8, 1.8, 1.2)),
        *glazed("Cab", "paint_yellow", (0, 2.65, -2.3), (2.0, 0.9, 1.6)),
        box("CabRoof", "paint_yellow", (0, 3.13, -2.3), (2.15, 0.08, 1.75)),
        box("EngineCover", "dark_steel", (0, 2.3, 0.6), (2.2, 0.22, 3.0)),
        box("HazardFront", "hazard", (0, 0.75, 3.51), (2.4, 0.18, 0.02)),
        part("Stack", "cylinder", "dark_steel", (0.95, 2.8, -1.0), (0.16, 1.0, 0.16)),
        box("Beacon", "beacon", (0, 3.21, -2.3), (0.26, 0.1, 0.26)),  # inside the work lights' beacon
        *lights(3.5, -3.5, 2.0, 1.05, size=(0.28, 0.2)),
    ]


def _tractor():
    return [
        box("Chassis", "paint_red", (0, 1.15, -1.0), (1.8, 0.8, 1.8)),
        box("Hood", "paint_red", (0, 1.35, 0.8), (1.05, 0.85, 1.8)),
        box("Grille", "dark_steel", (0, 1.3, 1.71), (0.9, 0.6, 0.02)),
        box("FenderL", "paint_red", (-0.95, 1.72, -1.2), (0.55, 0.08, 1.5)),
        box("FenderR", "paint_red", (0.95, 1.72, -1.2), (0.55, 0.08, 1.5)),
        *glazed("Cab", "paint_red", (0, 2.3, -0.9), (1.5, 1.1, 1.5)),
        box("CabRoof", "paint_red", (0, 2.9, -0.9), (1.7, 0.1, 1.7)),
        part("Exhaust", "cylinder", "dark_steel", (0.4, 2.2, 0.9), (0.1, 1.1, 0.1)),
        *lights(1.7, -1.9, 1.5, 0.35, size=(0.18, 0.14)),
    ]


def _dumper():
    # The jointed truck (its tipping body and bar: level_work_vehicles.py) with its cab's roof, bumper,
    # grille, stack, mirrors and lights.
    return dumper_model() + [
        box("CabRoof", "paint_orange", (0, 3.24, 2.6), (2.5, 0.08, 1.9)),
        box("Bumper", "dark_steel", (0, 0.85, 3.8), (2.6, 0.3, 0.15)),
        box("Grille", "steel", (0, 1.5, 3.76), (1.4, 0.6, 0.02)),
        part("Stack", "cylinder", "dark_steel", (1.0, 3.1, 1.55), (0.18, 1.6, 0.18)),
        box("MirrorL", "dark_steel", (-1.35, 2.7, 3.3), (0.08, 0.35, 0.2)),
        box("MirrorR", "dark_steel", (1.35, 2.7, 3.3), (0.08, 0.35, 0.2)),
        *lights(3.76, -3.76, 1.1, 0.95, size=(0.3, 0.2)),
    ]


def _excavator():
    # The jointed excavator (its turntable, house and arm: level_work_vehicles.py) with lights on its
    # undercarriage.
    return excavator_model() + [*lights(2.01, -2.01, 0.9, 0.9, size=(0.16, 0.12), tail=False)]


MODELS = {"EngineerCar": _car(), "TunnelDriller": _driller(), "Tractor": _tractor(), "DumperTruck": _dumper(),
          "Excavator": _excavator()}

# Where each vehicle's exhaust comes out (pointing up, or back for the car), its engine's voice, its rims'
# paint, and where the close camera sits (over the bonnet or in front of the cab, looking down the road).
LOOKS = {
    "EngineerCar": dict(exhaust=((0.55, 0.42, -2.2), (0, 180, 0)), engine="engine_petrol", rim="paint_silver",
                        close=(0, 1.3, 1.05)),
    "TunnelDriller": dict(exhaust=((0.95, 3.35, -1.0), (-90, 0, 0)), engine="engine_diesel", rim="paint_yellow",
                          close=(0, 3.3, 2.4)),
    "Tractor": dict(exhaust=((0.4, 2.8, 0.9), (-90, 0, 0)), engine="engine_diesel", rim="paint_yellow",
                    close=(0, 2.0, 0.35)),
    "DumperTruck": dict(exhaust=((1.0, 3.95, 1.55), (-90, 0, 0)), engine="engine_diesel", rim="steel",
                        close=(0, 3.45, 3.7)),
    "Excavator": dict(exhaust=((0.8, 3.15, -1.2), (-90, 0, 0)), engine="engine_diesel", rim="steel",
                      close=(-0.7, 3.2, 1.15)),
}

# Crawlers hide their wheels in the tracks.
NO_TYRES = {"Excavator"}


def smoke(pos, rot):
    return obj("Smoke", pos=pos, rot=rot, components=[comp(
        "ParticleSystem", emissionRate=0.0, lifetime=1.6, lifetimeRandom=0.3, startSpeed=1.4, speedRandom=0.3,
        spread=12.0, startSize=0.22, endSize=1.3, startColor="#4a4a4ab0", endColor="#9a9a9a00",
        gravity=[0.0, 0.7, 0.0], drag=0.9, maxParticles=90, seed=5)])


def dust(name, pos):
    # Thrown back and up off the tyre, drifting down as it spreads.
    return obj(name, pos=pos, rot=(-20, 180, 0), components=[comp(
        "ParticleSystem", emissionRate=0.0, lifetime=1.4, lifetimeRandom=0.4, startSpeed=2.2, speedRandom=0.5,
        spread=28.0, radius=0.2, startSize=0.45, endSize=2.0, startColor="#d8c8aa90", endColor="#e4d6bc00",
        gravity=[0.0, -0.25, 0.0], drag=1.3, maxParticles=60, seed=9)])


def effects(rig, base):
    """The exhaust, the dust behind the rearmost wheels and the engine's sound, on the model."""
    look = LOOKS[rig.name]
    z, half, radius = min(((a[0], a[1], a[2]) for a in list(rig.axles) + list(rig.trailer_axles)), key=lambda a: a[0])
    kids = [smoke(*look["exhaust"]),
            dust("DustL", (-half, 0.15, z - radius * 0.9)), dust("DustR", (half, 0.15, z - radius * 0.9)),
            # Placed on the vehicle: at full loudness from the chase camera, quieter from afar (a vehicle
            # left idling); VehicleEffects sets its volume and pitch as it runs.
            obj("Engine", components=[comp("AudioSource", clip=look["engine"], loop=True, volume=0.3,
                                           playOnAwake=False, spatialBlend=1.0, minDistance=12.0,
                                           maxDistance=300.0)])]
    model = base + "Model/"
    component = comp("VehicleEffects", engineSound=model + "Engine", exhaust=model + "Smoke",
                     dust=[model + "DustL", model + "DustR"], roadLayer=LAYER_TRACK)
    return kids, component

def car_entry(base):
    """The driver's door on its hinge (at the door's front edge: it swings out 45 degrees), the seat, where
    the engineer stands to open the door (behind its swing, facing the car), and the door zone."""
    return [
        obj("Door", pos=(-0.92, 0.0, 0.62), children=[
            box("Panel", "paint_white", (0, 0.85, -0.6), (0.06, 0.6, 1.2)),
            box("DoorWindow", "glass", (0, 1.35, -0.6), (0.065, 0.4, 1.1)),
            box("DoorHandle", "dark_steel", (-0.04, 1.0, -1.05), (0.03, 0.05, 0.16))]),
        obj("Seat", pos=(-0.42, 0.2, -0.35)),
        obj("Handle", pos=(-1.3, 0.0, -0.95), rot=(0, 90, 0)),
        obj("DoorZone", tag="HandleTrigger", pos=(-1.7, 0.0, -0.3), components=[
            comp("BoxCollider", isTrigger=True, center=[0.0, 1.0, 0.0], size=[1.8, 2.0, 2.6])]),
    ]


# Vehicles the player climbs into, and the parts that takes.
ENTRY = {"EngineerCar": car_entry}


def driller_tools(base):
    """The drill on the driller's nose: its sound on "Drill", its turning, pushing head on child 0; the
    lights that come on in the tunnel ("DrillerPlower", child 0)."""
    teeth = [box(f"Tooth{k}", "dark_steel", (x, y, 0.95), (0.16, 0.16, 0.3))
             for k, (x, y) in enumerate([(0.0, 0.38), (0.33, -0.19), (-0.33, -0.19), (0.0, 0.0)])]
    head = obj("Head", components=[comp("AnimationPlayer", clip="drill", length=0.5, loop=True,
                                        spin=[0.0, 0.0, 720.0], travel=[0.0, 0.0, 0.22])], children=[
        part("Bit", "cylinder", "steel", (0, 0, 0.45), (1.0, 1.0, 1.0), rot=(90, 0, 0)),
        part("Cone", "cylinder", "steel", (0, 0, 0.85), (0.6, 0.3, 0.6), rot=(90, 0, 0)),
        box("Flute", "dark_steel", (0, 0, 0.45), (1.06, 0.14, 0.9)), *teeth])
    drill = obj("Drill", pos=(0, 1.3, 4.6), components=[
        # At full loudness from the chase camera behind the driller; heard from outside the tunnel too.
        comp("AudioSource", clip="drill", loop=True, volume=0.5, pitch=0.5, spatialBlend=1.0, minDistance=16.0,
             maxDistance=300.0)], children=[head])
    lights = obj("WorkLights", active=False, children=[
        box("LampL", "lamp", (-0.8, 3.15, -1.45), (0.35, 0.22, 0.1)),
        box("LampR", "lamp", (0.8, 3.15, -1.45), (0.35, 0.22, 0.1)),
        box("FrontLampL", "lamp", (-1.1, 2.0, 3.52), (0.3, 0.2, 0.05)),
        box("FrontLampR", "lamp", (1.1, 2.0, 3.52), (0.3, 0.2, 0.05)),
        box("Beacon", "beacon", (0, 3.2, -2.3), (0.3, 0.2, 0.3))])
    return [drill, obj("DrillerPlower", children=[lights])]


def tractor_tools(base):
    """The plow: a solid blade with wings angled forward at its ends, so a stone pushed in the middle stays
    there; its working part (child 0: the cutting edge and the lamps, shown while plowing); the dust it
    raises; and the sensor in front of it that feels the stones."""
    def solid_box(name, mat, pos, size, rot=None):
        return obj(name, pos=pos, rot=rot, components=[comp("BoxCollider", size=list(map(float, size)))],
                   children=[box("Look", mat, (0, 0, 0), size)])
    working = obj("WorkingPart", active=False, children=[
        box("Edge", "paint_yellow", (0, -0.38, 0.13), (2.6, 0.12, 0.1)),
        box("LampL", "beacon", (-1.1, 0.62, -0.1), (0.2, 0.16, 0.16)),
        box("LampR", "beacon", (1.1, 0.62, -0.1), (0.2, 0.16, 0.16))])
    plow = obj("Plow", pos=(0, 0.72, 2.7), children=[
        working,
        # Its look is the curved mouldboard (meshes.py), its collider the flat plate it stands in.
        obj("Blade", pos=(0, 0, 0), components=[comp("BoxCollider", size=[2.6, 0.9, 0.2])],
            children=[part("Look", "blade", "steel", (0, 0, 0.05), (2.6, 0.9, 0.35))]),
        solid_box("WingL", "steel", (-1.44, 0, 0.46), (0.15, 0.9, 0.8), rot=(0, -20, 0)),
        solid_box("WingR", "steel", (1.44, 0, 0.46), (0.15, 0.9, 0.8), rot=(0, 20, 0)),
        box("ArmL", "dark_steel", (-0.6, 0.1, -0.5), (0.15, 0.15, 0.9)),
        box("ArmR", "dark_steel", (0.6, 0.1, -0.5), (0.15, 0.15, 0.9))])
    dust = obj("PlowDust", active=False, pos=(0, 0.4, 3.6), rot=(-90, 0, 0), components=[comp(
        "ParticleSystem", burst=10, emissionRate=18.0, lifetime=2.2, lifetimeRandom=0.4, startSpeed=1.2,
        speedRandom=0.6, spread=60.0, startSize=0.5, endSize=2.2, startColor="#b8a88cc0", endColor="#c8bca800",
        gravity=[0.0, 0.4, 0.0], drag=0.6, duration=1.0, loop=True)])
    sensor = obj("PlowSensor", components=[comp("BoxCollider", isTrigger=True, center=[0.0, 0.6, 3.4],
                                                size=[3.4, 1.0, 1.2])])
    return [plow, dust, sensor]


# Each vehicle's tools: objects of their own under it.
TOOLS = {"TunnelDriller": driller_tools, "Tractor": tractor_tools}


def engineer_car_missions(base):
    return [comp("CarComponents", handleTrigger=base + "Handle", door=base + "Door", sitPoint=base + "Seat",
                 DoorTrigger=base + "DoorZone"),
            comp("EngrCarWorking", blast="LevelManager/Level1/Blast", stoneDestroyer="LevelManager/Level1/Rocks",
                 timeBombPlace="LevelManager/Level1/TimeBomb", pointPassedSound="point_passed")]


def driller_missions(base):
    return [comp("TunnelDrillerWorking", drillerTool=base + "Drill", DrillerPlower=base + "DrillerPlower")]


def tractor_missions(base):
    return [comp("TractorWorking", plowTool=base + "Plow", dustparticles=base + "PlowDust")]


# Each vehicle's own mission components.
MISSIONS = {"EngineerCar": engineer_car_missions, "TunnelDriller": driller_missions, "Tractor": tractor_missions,
            "DumperTruck": dumper_missions, "Excavator": excavator_missions}


def wheel_names(rig):
    names = []
    for i, _ in enumerate(rig.axles):
        names += [f"Axle{i}L", f"Axle{i}R"]
    for i, _ in enumerate(rig.trailer_axles):
        names += [f"Trailer{i}L", f"Trailer{i}R"]
    return names


def vehicle(rig):
    wheels_on_ground = 2 * (len(rig.axles) + len(rig.trailer_axles))
    sag = 9.81 / (wheels_on_ground * SPRING)  # how far the springs sink under the vehicle's weight
    rest = 0.3
    base = f"Vehicles/{rig.name}/"

    wheel_objects, model_objects = [], []
    records, trailer_records = [], []

    def add_pair(prefix, z, half, radius):
        pair = []
        for side, x in (("L", -half), ("R", half)):
            name = prefix + side
            # The wheel hangs from here; at rest its bottom touches the ground.
            y = round(radius + rest - sag, 3)
            wheel_objects.append(obj(name, pos=(x, y, z), components=[comp(
                "WheelCollider", radius=radius, suspensionDistance=rest, suspensionSpring=SPRING,
                suspensionDamper=0.45, friction=1.2)]))
            width = 0.25 + 0.4 * radius
            # The tyre and rim meshes turn about x, as the wheel does, sized by the wheel's radius.
            tyre = [] if rig.name in NO_TYRES else [
                obj("Tyre", scale=(width, radius, radius), components=[renderer("tyre", "rubber")]),
                obj("Rim", scale=(width, radius, radius), components=[renderer("rim", LOOKS[rig.name]["rim"])])]
            model_objects.append(obj(name, pos=(x, radius, z), children=tyre or None))
            pair.append({"collider": base + "Wheels/" + name, "visual": base + "WheelModels/" + name})
        return pair

    for i, (z, half, radius, motor, steering, coeff) in enumerate(rig.axles):
        left, right = add_pair(f"Axle{i}", z, half, radius)
        records.append({"leftWheel": left, "rightWheel": right, "motor": motor, "steering": steering,
                        "steerCoeff": coeff})
    for i, (z, half, radius) in enumerate(rig.trailer_axles):
        left, right = add_pair(f"Trailer{i}", z, half, radius)
        trailer_records.append({"leftWheel": left, "rightWheel": right})

    (_, own_centre, own_size), extra = rig.boxes[0], rig.boxes[1:]
    controller = dict(rig.controller, axleInfos=records)
    if trailer_records:
        controller["trailerAxleInfos"] = trailer_records
    spot = (rig.spot[0], ground(rig.spot[0], rig.spot[2]) + 0.1, rig.spot[2])
    cx, cy, cz = LOOKS[rig.name]["close"]
    close_anchor = (cx, round(cy - 0.1, 3), cz + 1.0)
    fx, fx_component = effects(rig, base)
    # Every vehicle stands where the scene puts it, seen; the vehicle manager tags the one being driven.
    return obj(rig.name, tag="Untagged", pos=spot, components=[
        comp("RigidBody", mass=rig.mass, drag=0.05, angularDrag=0.5),
        comp("BoxCollider", center=list(map(float, own_centre)), size=list(map(float, own_size))),
        comp("VehicleController", **controller),
        comp("CentreOfMass", com=list(map(float, rig.com))),
        comp("SafePlaceKeeper"),
        # The body's parts are drawn merged; a wheel or an arm that moves draws by itself.
        comp("StaticBatch"),
        *MISSIONS.get(rig.name, lambda base: [])(base),
    ], children=[
        # child 0: the camera anchors (chase, close); its child 0 is also the orbit look-at point
        # The close view trails its anchor by 1 m and looks from 0.1 m above it: the anchor sits a metre
        # ahead of where the camera should be.
        obj("CameraPoints", children=[obj("ChaseAnchor", pos=(0, 2, -6)), obj("CloseAnchor", pos=close_anchor)]),
        obj("VMapPoint", children=[obj("Marker", active=False, components=[comp("MapItem", icon="vehicle", color="#5ad2ff")])]),
        obj("Body", children=[obj(n, pos=c, components=[comp("BoxCollider", size=list(map(float, s)))])
                              for n, c, s in extra]),
        obj("Wheels", children=wheel_objects),
        obj("WheelModels", children=model_objects),
        obj("Model", children=MODELS[rig.name] + fx, components=[fx_component]),
        *ENTRY.get(rig.name, lambda base: [])(base),
        *TOOLS.get(rig.name, lambda base: [])(base),
    ])


def vehicles_root():
    return obj("Vehicles", components=[comp("VehicleManager", chracterPlayer="Player")],
               children=[vehicle(v) for v in VEHICLES])


def figure():
    """The engineer: jointed so the character's figure can pose him (walking, climbing in, sitting,
    planting the bomb). Joints are empty objects at the hips, knees and shoulders; the parts hang from them."""
    def leg(side, x):
        return obj(f"Leg{side}", pos=(x, 0.0, 0.0), children=[
            box("Thigh", "work_trousers", (0, -0.23, 0), (0.17, 0.46, 0.19)),
            obj(f"Knee{side}", pos=(0, -0.46, 0), children=[
                box("Shin", "work_trousers", (0, -0.2, 0), (0.15, 0.4, 0.17)),
                box("Boot", "boot", (0, -0.43, 0.05), (0.16, 0.1, 0.28))])])

    def arm(side, x, extra=()):
        return obj(f"Arm{side}", pos=(x, 0.5, 0.0), children=[
            box("UpperArm", "hi_vis", (0, -0.15, 0), (0.12, 0.32, 0.13)),
            box("Forearm", "skin", (0, -0.42, 0), (0.1, 0.26, 0.1)),
            *extra])

    bomb = obj("Bomb", active=False, pos=(0.0, -0.56, 0.12), children=[
        box("Charge", "bomb", (0, 0, 0), (0.4, 0.28, 0.24)),
        box("Timer", "bomb_light", (0, 0.15, -0.12), (0.16, 0.06, 0.02))])
    return obj("Model", children=[
        obj("Hips", pos=(0, 0.95, 0), children=[
            box("Pelvis", "work_trousers", (0, 0.0, 0), (0.38, 0.16, 0.22)),
            leg("L", -0.11), leg("R", 0.11),
            obj("Chest", pos=(0, 0.05, 0), children=[
                box("Torso", "hi_vis", (0, 0.27, 0), (0.42, 0.52, 0.25)),
                box("Stripe", "reflective", (0, 0.33, 0), (0.43, 0.05, 0.26)),
                part("Head", "sphere", "skin", (0, 0.7, 0), (0.24, 0.27, 0.25)),
                part("Helmet", "sphere", "helmet", (0, 0.79, 0), (0.29, 0.17, 0.31)),
                arm("L", -0.27), arm("R", 0.27, [bomb])])])])


def player():
    """The engineer on foot: a capsule on a body that turns only about the vertical (rotation frozen about
    x and z: FreezeRotationX + FreezeRotationZ = 80), walked by the third-person character; it gets in and out
    of the car and plants the bomb. Children by index: 0 the model, 1 the map point, 2 the camera's target,
    3 a small sensor that still notices the places it passes while riding in the car."""
    x, z = PLAYER_START
    me = "Player"
    # Facing the car's door zone, eight metres off.
    return obj(me, active=False, tag="Untagged", pos=(x, ground(x, z) + 0.05, z), rot=(0, 43, 0),
               components=[comp("RigidBody", mass=70, constraints=80, angularDrag=0.0),
                           comp("CapsuleCollider", radius=0.35, height=1.8, center=[0.0, 0.9, 0.0]),
                           comp("ThirdPersonCharacter"),
                           comp("ThirdPersonUserControl"),
                           comp("NavMeshObstacle", radius=0.4, height=1.8),
                           comp("Animator", parameters=[{"name": "CarStatus", "type": "float"},
                                                        {"name": "DriveCar", "type": "bool"},
                                                        {"name": "BombFit", "type": "bool"}],
                                layers=[{"name": "Base", "defaultState": "Locomotion", "states": [
                                    {"name": "Locomotion", "length": 1.0, "loop": True},
                                    {"name": "Drive Car", "length": 1.0},
                                    {"name": "BombFit", "length": 1.5}],
                                    "transitions": [
                                        {"to": "BombFit", "conditions": [{"parameter": "BombFit", "mode": "if"}]},
                                        {"from": "BombFit", "to": "Locomotion",
                                         "conditions": [{"parameter": "BombFit", "mode": "ifNot"}]},
                                        {"from": "Drive Car", "to": "Locomotion",
                                         "conditions": [{"parameter": "DriveCar", "mode": "ifNot"}]}]}]),
                           comp("DriveVehicle", characterComponents={
                               "rigidBody": me, "collider": me, "navMeshObstacle": me,
                               "thirdPersonCharacter": me, "thirdPersonUserControl": me}),
                           comp("CharacterFigure", model=me + "/Model"),
                           comp("SafePlaceKeeper"),
                           comp("EngrWorking",
                                characterTimeBomb=me + "/Model/Hips/Chest/ArmR/Bomb",
                                FixedTimeBomb="LevelManager/Level1/FixedTimeBomb",
                                blastCamera="LevelManager/Level1/BlastCamera",
                                crushedStones="BlastRemains/CrushedStones",
                                BombTriggerPlace="LevelManager/Level1/BombTrigger",
                                dustParticles="BlastRemains/BlastDust")],
               children=[figure(),
                         obj("VMapPoint", children=[obj("Marker", active=False,
                                                        components=[comp("MapItem", icon="player")])]),
                         obj("CameraTarget", pos=(0, 1.6, 0)),
                         obj("Sensor", components=[comp("SphereCollider", isTrigger=True, radius=0.3,
                                                        center=[0.0, 0.9, 0.0])])])


def _drawn_only(o):
    """A copy of a scene object keeping only what is drawn (the missions' colliders and bodies stay
    in the level)."""
    c = {k: v for k, v in o.items() if k not in ("components", "children")}
    comps = [x for x in o.get("components", []) if x["type"] == "MeshRenderer"]
    if comps:
        c["components"] = comps
    kids = [_drawn_only(k) for k in o.get("children", []) if k["name"] not in ("Smoke", "DustL", "DustR", "Engine")]
    if kids:
        c["children"] = kids
    return c


def display_model(name, pos=(0, 0, 0), rot=None, active=None):
    """A vehicle as the menus show it: its model and its wheels, standing on its origin, drawn only."""
    rig = next(r for r in VEHICLES if r.name == name)
    v = vehicle(rig)
    parts = {k["name"]: k for k in v["children"]}
    return obj(name, pos=pos, rot=rot, active=active, components=[comp("StaticBatch")],
               children=[_drawn_only(parts["Model"]), _drawn_only(parts["WheelModels"])])
