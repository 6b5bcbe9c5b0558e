"""The excavator's arm and the dumper truck's tipping body: jointed models whose joints the missions turn,
with the colliders that move with them, and the two vehicles' mission components.

The excavator's arm works in one plane: the turntable turns about the vertical (its local z points up); the
boom's mount turns the plane so that the big arm, the small arm and the bucket all tilt about their local
z, the arm's lateral axis, with x forward and y up at angle 0. The bucket is a scoop of colliders that can
lift a loose stone: a floor, a back wall and two sides, open at the top and at its mouth. Its mouth faces
the cab when it is upright, and tipping it further (a larger angle) pours out over the mouth.

The dumper's body turns about its hinge at the back of the chassis (its local x); the frame above it is
turned half round, so that raising the body (a larger angle) lifts its front.
"""
from .common import obj, comp
from .looks import box, part, renderer

# ----------------------------------------------------------------------------------------- excavator

EXCAVATOR = "Vehicles/Excavator/"
# Metres in the vehicle's own space (origin on the ground under its middle).
TURNTABLE_HEIGHT = 1.3
BOOM_FOOT = (0.0, 1.0, 1.0)        # from the turntable, in the upper works' frame (x right, y up, z forward)
BOOM_LENGTH = 5.5
STICK_LENGTH = 3.0
STICK_REST = -150.0               # the small arm's direction on the big arm at angle 0, degrees
# The bucket's hollow, from its hinge at the top of its back wall: depth along the floor, wall height, width.
BUCKET_DEPTH, BUCKET_HEIGHT, BUCKET_WIDTH = 1.1, 0.55, 1.2
WALL = 0.08
# The arm's pose when the level starts: the boom up, the stick folded, the bucket near upright, clear of
# the ground.
REST = {"big": 45.0, "small": 0.0, "scoop": 110.0}


def excavator_bucket():
    """Children in the order the bucket's mission needs: the pouring effect, the colliders, the sand."""
    d, h, w, t = BUCKET_DEPTH, BUCKET_HEIGHT, BUCKET_WIDTH, WALL
    # In the bucket's frame the hollow is x 0..d (its mouth at x = d), y 0..h (its floor at y = h: below
    # the hollow when the bucket is upright, the frame being turned half round), z across.
    plates = [
        ("Floor", (d / 2, h + t / 2, 0), (d + t, t, w + 2 * t)),
        ("Back", (-t / 2, (h + t) / 2, 0), (t, h + t, w + 2 * t)),
        ("SideL", (d / 2, h / 2, w / 2 + t / 2), (d, h, t)),
        ("SideR", (d / 2, h / 2, -w / 2 - t / 2), (d, h, t)),
    ]
    colliders = obj("ToolColliders", children=[
        obj(n, pos=c, scale=s, components=[comp("BoxCollider", size=[1.0, 1.0, 1.0]), renderer("box", "steel")])
        for n, c, s in plates])
    pour = obj("Particles", active=False, pos=(d * 0.8, h * 0.5, 0), rot=(-90, 0, 0), components=[comp(
        "ParticleSystem", emissionRate=70.0, lifetime=1.4, lifetimeRandom=0.4, startSpeed=1.5, speedRandom=0.5,
        spread=30.0, radius=0.4, startSize=0.35, endSize=0.9, startColor="#8a6a44ff", endColor="#a8906c00",
        gravity=[0.0, -6.0, 0.0], drag=0.3)])
    sand = obj("Sand", active=False, children=[
        part("Heap", "box", "sand", (d / 2, h * 0.55, 0), (d * 0.9, h * 0.7, w * 0.9)),
        part("Top", "box", "sand", (d / 2, h * 0.12, 0), (d * 0.6, h * 0.3, w * 0.7))])
    teeth = [box(f"Tooth{i}", "dark_steel", (d + 0.06, h * 0.9, -0.45 + 0.3 * i), (0.14, 0.08, 0.1)) for i in range(4)]
    return obj("Bucket", components=[
        # A body of its own, moved with the arm: what it carries is carried by its floor and walls as they
        # move (a part of the excavator's own body would slide out from under its load).
        comp("RigidBody", mass=400.0, isKinematic=True),
        # The bucket's trigger: its hollow, down to just short of its floor's top. It leaves the ground as
        # the floor's top comes up out of it, so that a stone lying there is met by a floor a few
        # centimetres into it, not a hand's breadth.
        comp("BoxCollider", isTrigger=True, center=[d / 2, (h - 0.08) / 2, 0.0], size=[d + 0.2, h + 0.02, w + 0.2]),
        comp("ExcavatorDiging"),
    ], pos=(STICK_LENGTH * -0.8660254, STICK_LENGTH * -0.5, 0.0), rot=(0, 0, REST["scoop"]),
        children=[pour, colliders, sand] + teeth)


def excavator_arm():
    lb, ls = BOOM_LENGTH, STICK_LENGTH
    stick = obj("SmallArm", pos=(lb, 0, 0), rot=(0, 0, REST["small"]), children=[
        part("Stick", "box", "paint_yellow", (ls * -0.4330127, ls * -0.25, 0), (ls + 0.3, 0.4, 0.35),
             rot=(0, 0, STICK_REST)),
        excavator_bucket()])
    boom = obj("BigArm", rot=(0, 0, REST["big"]), children=[
        part("Boom", "box", "paint_yellow", (lb / 2, 0, 0), (lb + 0.3, 0.5, 0.45)),
        part("Ram", "box", "steel", (lb * 0.3, -0.35, 0), (lb * 0.45, 0.14, 0.14)),
        stick])
    # The mount turns the arm's plane: its x forward, y up, z to the left.
    return obj("BoomMount", pos=BOOM_FOOT, rot=(0, -90, 0), children=[boom])


def excavator_upper():
    """The turntable and what it carries: the house, the cab and the counterweight (solid, they turn with
    it) and the arm."""
    upper = obj("Upper", rot=(90, 0, 0), children=[
        obj("HouseCollider", pos=(0, 0.6, -0.3), components=[comp("BoxCollider", size=[2.6, 1.2, 2.8])]),
        box("House", "paint_yellow", (0, 0.6, -0.3), (2.6, 1.2, 2.8)),
        box("Counterweight", "dark_steel", (0, 0.55, -1.85), (2.5, 0.9, 0.5)),
        box("Cab", "glass", (-0.75, 1.7, 0.4), (1.0, 1.0, 1.2)),
        box("CabRoof", "paint_yellow", (-0.75, 2.25, 0.4), (1.05, 0.1, 1.25)),
        excavator_arm(),
        # Where the tool view watches the bucket work: ahead of the cab at the arm's reach, near the ground,
        # turned so that the camera behind it looks from over the right shoulder, clear of the cab on the left.
        obj("ToolView", pos=(0.8, -0.8, 5.5), rot=(0, -20, 0)),
    ])
    # Its local z points up: it turns about its own z.
    return obj("Turntable", pos=(0, TURNTABLE_HEIGHT, 0), rot=(-90, 0, 0), children=[upper])


def excavator_model():
    return [
        box("Undercarriage", "dark_steel", (0, 0.9, 0), (2.8, 0.8, 4.0)),
        box("TrackLeft", "tracks", (-1.3, 0.45, 0), (0.7, 0.9, 4.2)),
        box("TrackRight", "tracks", (1.3, 0.45, 0), (0.7, 0.9, 4.2)),
        excavator_upper(),
    ]


TURNTABLE_PATH = EXCAVATOR + "Model/Turntable"
ARM_PATH = TURNTABLE_PATH + "/Upper/BoomMount/BigArm"


def excavator_missions(base):
    return [comp("ExcavatorToolsWorking", baseRotate=TURNTABLE_PATH, bigArm=ARM_PATH,
                 smallArm=ARM_PATH + "/SmallArm", scoopTool=ARM_PATH + "/SmallArm/Bucket"),
            comp("ExcavatorTasks"),
            comp("Excavatorchain", chainMaterial="tracks")]


# -------------------------------------------------------------------------------------------- dumper

DUMPER = "Vehicles/DumperTruck/"
HINGE = (0.0, 1.9, -3.6)      # the body's hinge, at the back of the chassis's top
BED_LENGTH, BED_WIDTH, BED_WALL = 4.8, 2.5, 0.9


def dumper_body():
    """The tipping body and what rides in it. In its frame the body runs from the hinge (z 0) to the front
    (z -BED_LENGTH), x across, y up from the chassis."""
    ln, wd, hh = BED_LENGTH, BED_WIDTH, BED_WALL
    mid = -ln / 2

    def plate(name, centre, size):
        return obj(name, pos=centre, scale=size, components=[comp("BoxCollider", size=[1.0, 1.0, 1.0]),
                                                             renderer("box", "paint_orange")])
    plates = [
        plate("Floor", (0, 0.05, mid), (wd, 0.1, ln)),
        plate("SideL", (wd / 2 - 0.05, 0.1 + hh / 2, mid), (0.1, hh, ln)),
        plate("SideR", (-wd / 2 + 0.05, 0.1 + hh / 2, mid), (0.1, hh, ln)),
        plate("Front", (0, 0.1 + hh / 2 + 0.1, -ln + 0.05), (wd, hh + 0.2, 0.1)),
    ]
    # The tailgate, hung at the back along the top of the sides: shut it keeps the load in on the road; it
    # swings open as the body rises, and the load slides out under it.
    tailgate = obj("Tailgate", pos=(0, 0.1 + hh, -0.05), children=[plate("Gate", (0, -hh / 2, 0), (wd, hh, 0.1))])
    # Boards above the sides while the excavator loads, so that what it drops stays in; not drawn.
    up = 0.5
    upper = obj("UpperCollider", active=False, children=[
        obj(n, pos=c, components=[comp("BoxCollider", size=list(s))]) for n, c, s in [
            ("BoardL", (wd / 2 - 0.05, 0.1 + hh + up / 2, mid), (0.1, up, ln)),
            ("BoardR", (-wd / 2 + 0.05, 0.1 + hh + up / 2, mid), (0.1, up, ln)),
            ("BoardFront", (0, 0.3 + hh + up / 2, -ln + 0.05), (wd, up, 0.1)),
            ("BoardBack", (0, 0.1 + hh + up / 2, -0.05), (wd, up, 0.1))]])
    trigger = obj("LoadTrigger", tag="dumpertrigger", components=[
        comp("BoxCollider", isTrigger=True, center=[0.0, 1.8, mid], size=[wd + 0.1, 3.2, ln + 0.1])])
    sand = obj("Sand", active=False, pos=(0, 0.1, mid), children=[
        part("Heap", "box", "sand", (0, 0.14, 0), (1.5, 0.28, 2.4)),
        part("Crest", "box", "sand", (0, 0.32, 0), (0.9, 0.16, 1.5))])
    load = obj("Stones", active=False, pos=(0, 0.1, mid), children=[
        part(f"Load{i}", "box", "stone", (x, 0.3, z), (0.6, 0.55, 0.65), rot=(0, 17 * i, 0))
        for i, (x, z) in enumerate([(-0.6, -1.4), (0.5, -1.2), (0.0, -0.3), (-0.5, 0.6), (0.6, 0.7), (0.1, 1.5)])])
    pour = obj("DumpParticles", active=False, pos=(0, 0.3, 0.3), rot=(35, 0, 0), components=[comp(
        "ParticleSystem", emissionRate=60.0, lifetime=1.6, lifetimeRandom=0.4, startSpeed=2.0, speedRandom=0.5,
        spread=35.0, radius=0.9, startSize=0.5, endSize=1.4, startColor="#8a7a66ff", endColor="#b0a49000",
        gravity=[0.0, -5.0, 0.0], drag=0.3)])
    body = obj("DumperBack", children=plates + [tailgate, upper, trigger, sand, load, pour])
    return obj("Tipper", pos=HINGE, rot=(0, 180, 0), children=[body])


def dumper_bar():
    """The hydraulic bar: it lies along the chassis when the body is down and stands up as it rises."""
    bar = obj("Bar", children=[
        part("Cylinder", "cylinder", "steel", (0, 0, -0.7), (0.22, 1.4, 0.22), rot=(90, 0, 0)),
        part("Rod", "cylinder", "dark_steel", (0, 0, -1.3), (0.12, 0.6, 0.12), rot=(90, 0, 0))])
    return obj("BarMount", pos=(0, 1.95, -1.0), rot=(0, 180, 0), children=[bar])


def dumper_model():
    return [
        # Where the tool view watches the body tip: over the back of the chassis, turned so that the camera
        # behind it looks from the left and a little behind, where the load comes out.
        obj("ToolView", pos=(0.0, 2.2, -3.0), rot=(0, 70, 0)),
        box("Chassis", "dark_steel", (0, 1.3, 0), (2.5, 1.2, 7.5)),
        box("Cab", "paint_orange", (0, 2.5, 2.6), (2.4, 1.4, 1.8)),
        box("Windscreen", "glass", (0, 2.75, 2.61), (2.42, 0.6, 1.82)),
        dumper_bar(),
        dumper_body(),
    ]


BODY_PATH = DUMPER + "Model/Tipper/DumperBack"


def dumper_missions(base):
    return [comp("DumperTruckTasks", DumperSand=BODY_PATH + "/Sand", UperCollider=BODY_PATH + "/UpperCollider",
                 stones=BODY_PATH + "/Stones"),
            comp("DumperToolWorking", dumperBack=BODY_PATH, dumperBackBar=DUMPER + "Model/BarMount/Bar",
                 dumperSand=BODY_PATH + "/Sand", dumperParticles=BODY_PATH + "/DumpParticles",
                 DumperStones=BODY_PATH + "/Stones", tailgate=BODY_PATH + "/Tailgate")]
