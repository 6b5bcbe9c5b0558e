"""Levels 4 to 8: the dumper truck and the excavator.

The loading levels (5 and 8) are laid out round the spot where the excavator stops when it drives into the
operations area from the west along the loading area's south side: the stone pile in an arc in front of and
to the right of it, within reach of its arm (about 7 m from its turntable), and the dumper truck on
"dumperpos" on its left, its body abeam at the same reach, parallel to it. The places a careless driver
misses lead to water: the dump road passes the pond under the dump site, the site road the pond on its way
to the tunnel, and the accident's bend its pond.
"""
import math

from .common import obj, comp
from . import world as W
from .level_places import on_ground, trigger, vehiclepos, dumperpos, stone_parts, stone_row
from .level_tunnel import loose_stone
from .level_work_vehicles import HINGE, BED_LENGTH
from .looks import box, part, renderer

LOADING = W.pad("LoadingArea").centre
DUMP = W.pad("DumpSite").centre
APRON = W.pad("TunnelApron").centre

# Where the excavator stands to load: it drives east into the operations area and stops here, facing east.
WORK_SPOT = (LOADING[0] - 9.0, LOADING[1] - 6.0)
WORK_HEADING = 90.0
# The operations area: a narrow band across its way, so that it stops where the layout expects it.
OPERATIONS = (WORK_SPOT[0] + 1.9, WORK_SPOT[1])
# Metres from the excavator's turntable to the stones, and to the middle of the truck's body.
REACH = 7.0
TRUCK_REACH = 6.6
# The pile: its stones' bearings from the excavator's heading (degrees, to the right positive).
PILE_BEARINGS = [-30.0 + i * 10.0 for i in range(10)]
STONE_SIZE = 0.5
STONE_MASS = 80.0


def bearing_point(centre, heading, bearing, distance):
    a = math.radians(heading + bearing)
    return (centre[0] + math.sin(a) * distance, centre[1] + math.cos(a) * distance)


def stone_pile(name):
    """The loose stones the excavator loads, each small and light enough for its bucket."""
    stones = []
    for i, b in enumerate(PILE_BEARINGS):
        x, z = bearing_point(WORK_SPOT, WORK_HEADING, b, REACH)
        stones.append(obj(f"Stone{i + 1}", tag="stone", pos=on_ground(x, z, STONE_SIZE / 2 + 0.02),
                          rot=(0, 23 * i, 0), scale=(STONE_SIZE,) * 3, components=stone_parts(True, 1.0, STONE_MASS)))
    return obj(name, children=stones)


def truck_beside_excavator():
    """dumperpos: the truck parallel to the excavator on its left, the middle of its body abeam."""
    body_middle = bearing_point(WORK_SPOT, WORK_HEADING, -90.0, TRUCK_REACH)
    # The body's middle lies behind the truck's origin by the hinge's place less half the body's length.
    behind = -(HINGE[2] + BED_LENGTH / 2)
    at = bearing_point(body_middle, WORK_HEADING, 0.0, -behind)
    ahead = bearing_point(at, WORK_HEADING, 0.0, 10.0)
    return dumperpos(at, ahead)


def excavator_approach():
    """The excavator's start, the stone pick-up point on its way, and the operations area."""
    start = (WORK_SPOT[0] - 30.0, WORK_SPOT[1])
    return [trigger("StonePickPoint", "stonepickpoint", (WORK_SPOT[0] - 14.0, WORK_SPOT[1])),
            trigger("Operations", "excavatoroperations", OPERATIONS, size=(1.5, 3.0, 8.0)),
            vehiclepos(start, WORK_SPOT)]


def delivery_level():
    """Level 4: the loaded dumper from the site yard to the tunnel's apron (its parking place)."""
    start, towards = (118.0, 98.0), (160.0, 108.0)
    return [trigger("Parking", "parking", (APRON[0] - 12, APRON[1])),
            delivery_load(start, towards),
            vehiclepos(start, towards)]


def delivery_load(start, towards):
    """What the truck carries on its delivery: loose rock lying in its body (not the loading levels'
    stones, which count when they land on it)."""
    h = math.atan2(towards[0] - start[0], towards[1] - start[1])
    fwd, right = (math.sin(h), math.cos(h)), (math.cos(h), -math.sin(h))
    middle = HINGE[2] + BED_LENGTH / 2          # the body's middle, along the truck from its origin
    floor = W.ground(*start) + 0.1 + HINGE[1] + 0.1
    rocks = []
    for i, (dx, dz) in enumerate([(-0.6, -1.2), (0.6, -1.0), (0.0, 0.2), (-0.5, 1.3), (0.55, 1.4)]):
        x = start[0] + fwd[0] * (middle + dz) + right[0] * dx
        z = start[1] + fwd[1] * (middle + dz) + right[1] * dx
        rocks.append(obj(f"Rock{i + 1}", pos=(x, floor + 0.32, z), rot=(0, 31 * i, 0), scale=(0.6, 0.6, 0.6),
                         components=stone_parts(True, 1.0, 90.0)))
    return obj("Load", children=rocks)


def loading_level():
    """Level 5: the excavator loads the pile into the truck; child 0 its parking place (unused here)."""
    return [trigger("ExcavatorParking", "parking", (WORK_SPOT[0] + 12.0, WORK_SPOT[1] - 10.0), active=False),
            *excavator_approach(),
            stone_pile("LoadStones"),
            truck_beside_excavator()]


def dumping_level():
    """Level 6: the loaded dumper drives to the dump site and tips; child 0 shows where the load goes."""
    return [obj("DumpMark", active=False, pos=on_ground(DUMP[0] + 6, DUMP[1] + 6)),
            trigger("Parking", "parking", DUMP),
            vehiclepos((LOADING[0] + 4, LOADING[1] + 2), (382, 212))]


# The accident on the east road's bend: the overturned truck south of the road, its stones spilled along
# the road, the collection area on along the road to the east (the stones are pushed along it, from the
# west, the way the tractor comes), the tractor's parking place back west past the bend's pond.
ACCIDENT = (263.0, 129.0)
SPILL = [(253.0, 133.5, 0.95, 12), (256.0, 135.5, 1.0, -25), (258.5, 134.0, 0.9, 40), (261.0, 137.0, 1.05, 5),
         (263.5, 135.5, 0.95, -15), (266.0, 138.5, 1.0, 30), (268.0, 136.5, 0.9, -35), (270.5, 140.0, 1.0, 20),
         (273.0, 138.0, 0.95, -5), (275.0, 141.5, 1.0, 15)]
ACCIDENT_AREA = (291.0, 149.0)
ACCIDENT_AREA_SIZE = 12.0


def overturned_truck():
    """The stone-loaded dumper truck that went over: on its side by the road, its body spilled out."""
    x, z = ACCIDENT
    g = W.ground(x, z)

    def block(name, mat, centre, size):
        return obj(name, pos=centre, scale=size, components=[renderer("box", mat),
                                                             comp("BoxCollider", size=[1.0, 1.0, 1.0])])
    # Lying on its side, its length along the road.
    return obj("OverturnedTruck", pos=(x, g, z), rot=(0, 69, 90), children=[
        block("Chassis", "dark_steel", (0, -1.25, 0), (1.2, 2.5, 7.5)),
        block("Cab", "paint_orange", (-0.9, -1.25, 2.6), (1.4, 2.4, 1.8)),
        block("Bed", "paint_orange", (-1.1, -1.25, -1.2), (1.0, 2.5, 4.8)),
        part("Wheel1", "cylinder", "rubber", (0.9, -2.4, 2.8), (1.1, 0.5, 1.1), rot=(0, 0, 90)),
        part("Wheel2", "cylinder", "rubber", (0.9, -2.4, -1.6), (1.1, 0.5, 1.1), rot=(0, 0, 90))])


def accident_level():
    """Level 7: the tractor plows the spilled stones into the collection area and parks; then the new
    dumper truck drives to the accident site. Child 0 the tractor's parking place, child 1 the dumper's,
    child 2 the spilled stones."""
    ax, az = ACCIDENT_AREA
    half = ACCIDENT_AREA_SIZE / 2
    lines = [box(f"Line{k}", "paint_line", (lx, 0.06, lz), size) for k, (lx, lz, size) in enumerate([
        (0, -half, (ACCIDENT_AREA_SIZE, 0.02, 0.3)), (0, half, (ACCIDENT_AREA_SIZE, 0.02, 0.3)),
        (-half, 0, (0.3, 0.02, ACCIDENT_AREA_SIZE)), (half, 0, (0.3, 0.02, ACCIDENT_AREA_SIZE))])]
    area = trigger("CollectionArea", "Untagged", ACCIDENT_AREA, size=(ACCIDENT_AREA_SIZE, 3.0, ACCIDENT_AREA_SIZE),
                   marker=True, children=lines)
    area["components"].append(comp("StoneCollection"))
    return [trigger("TractorParking", "parking", (206.0, 104.0), size=(7.0, 4.0, 8.0), active=False),
            trigger("DumperParking", "parking", (262.0, 136.0), active=False),
            obj("SpilledStones", children=[loose_stone(i, *st) for i, st in enumerate(SPILL)]),
            area,
            overturned_truck(),
            # Where the plowing starts: the plow is made ready on the way in.
            trigger("PlowerActivate", "ploweractivate", (243.0, 128.0), size=(20.0, 4.0, 20.0), marker=False),
            vehiclepos((216.0, 120.0), (260.0, 137.0)),
            dumperpos((150.0, 100.0), (200.0, 114.0))]


def load_and_dump_level():
    """Level 8: loading, then the excavator parks and the dumper drives to the dump site and tips; child 0
    the excavator's parking, child 1 the dumper's at the dump site."""
    return [trigger("ExcavatorParking", "parking", (WORK_SPOT[0] + 12.0, WORK_SPOT[1] - 10.0), active=False),
            trigger("DumperParking", "parking", DUMP, active=False),
            *excavator_approach(),
            stone_pile("LoadStones"),
            truck_beside_excavator()]
