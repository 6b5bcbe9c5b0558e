"""The level objects under the level manager: one per career level, in level order."""
from .common import obj, comp, GROUND
from .looks import part, renderer

# Where each level's site lies on the 500 m x 500 m terrain (its corner is the world origin).
SITES = {
    1: (120, 0, 80), 2: (250, 0, 400), 3: (250, 0, 380), 4: (300, 0, 120), 5: (380, 0, 200),
    6: (400, 0, 300), 7: (200, 0, 260), 8: (380, 0, 200), 9: (120, 0, 80), 10: (120, 0, 80),
}


def at(level, dx=0.0, dz=0.0, y=0.0):
    """A point of a level's site, y metres above the ground."""
    x, _, z = SITES[level]
    return (x + dx, GROUND + y, z + dz)


def stone_parts(loose):
    # Loose stones are pushed, picked and dropped; the ones that block the tunnel stand still.
    parts = [comp("BoxCollider", size=[1.0, 1.0, 1.0]), renderer("box", "stone")]
    return ([comp("RigidBody", mass=150, drag=0.1, angularDrag=0.5)] if loose else []) + parts


def stones(prefix, count, level, tag="stone", dz=20.0, loose=True):
    return [obj(f"{prefix}{i + 1}", tag=tag, pos=at(level, -4 + (i % 5) * 2, dz + (i // 5) * 2, 0.5),
                components=stone_parts(loose))
            for i in range(count)]


def level_objects():
    # Vehicles stand with their origin on the ground; the markers are a little above it.
    def vehiclepos(level, dz=-30.0):
        return obj("vehiclepos", pos=at(level, 0, dz, 0.1))

    def dumperpos(level):
        return obj("dumperpos", pos=at(level, 8, 4, 0.1), rot=(0, 90, 0))

    def trigger(name, tag, level, dx=0, dz=0, active=None):
        # Task places show on the minimap; the missions remove their markers as the places are done.
        # A volume 6 m across and 4 m high standing on the ground.
        components = [comp("BoxCollider", isTrigger=True, center=[0.0, 2.0, 0.0], size=[6.0, 4.0, 6.0])]
        marking = None
        if tag != "Untagged":
            components.append(comp("MapItem", icon="target", color="#ffd200"))
            # The place shows on the ground as a pad the trigger's size.
            marking = [part("Marking", "plane", "marking", (0, 0.03, 0), (0.6, 1.0, 0.6))]
        return obj(name, tag=tag, pos=at(level, dx, dz), active=active, components=components, children=marking)

    def border(name, dx, dz):
        return obj(name, pos=at(3, dx, dz, 0.5), components=[comp("BoxCollider", size=[1.0, 1.0, 1.0]),
                                                             renderer("box", "concrete")])

    levels = [
        # 1: the engineer's blasting
        [trigger("Parking", "parking", 1, 0, 30), trigger("TimeBomb", "timebomb", 1, 5, 40),
         trigger("BombTrigger", "bombtrigger", 1, -20, 0, active=False), vehiclepos(1)],
        # 2: the driller; child 0 holds the stones to drill
        [obj("DrillStones", children=stones("Stone", 5, 2, loose=False)), trigger("TunnelObjective", "tunnelobj", 2, 0, 5),
         trigger("TunnelEnter", "tunnelenter", 2, 0, 12), trigger("Parking", "parking", 2, 10, -10),
         vehiclepos(2)],
        # 3: the tractor; child 0 its parking place, child 1 the stones and four further pieces
        [trigger("TractorParking", "parking", 3, -10, -10, active=False),
         obj("PlowStones", children=stones("Stone", 10, 3) + [
             border("Border1", -8, 18), border("Border2", 8, 18), border("Border3", -8, 30),
             border("Border4", 8, 30)]),
         trigger("CollectionArea", "Untagged", 3, 0, 40), vehiclepos(3)],
        # 4: the dumper's delivery
        [trigger("Parking", "parking", 4, 0, 40), vehiclepos(4)],
        # 5: the excavator loads the dumper; child 0 the excavator's parking place
        [trigger("ExcavatorParking", "parking", 5, -12, -12, active=False),
         trigger("StonePickPoint", "stonepickpoint", 5, 0, -10), trigger("Operations", "excavatoroperations", 5, 0, 0),
         obj("LoadStones", children=stones("Stone", 10, 5, dz=4)), vehiclepos(5), dumperpos(5)],
        # 6: the dumper dumps
        [trigger("DumpSite", "parking", 6, 0, 20, active=False), trigger("Parking", "parking", 6, 0, 30),
         vehiclepos(6)],
        # 7: the accident; child 0 the tractor's parking, child 1 the dumper's, child 2 the spilled stones
        [trigger("TractorParking", "parking", 7, -10, -10, active=False),
         trigger("DumperParking", "parking", 7, 10, 30, active=False),
         obj("SpilledStones", children=stones("Stone", 10, 7)), trigger("CollectionArea", "Untagged", 7, 0, 40),
         vehiclepos(7), dumperpos(7)],
        # 8: loading, then driving and dumping
        [trigger("ExcavatorParking", "parking", 8, -12, -12, active=False),
         trigger("StonePickPoint", "stonepickpoint", 8, 0, -10), trigger("Operations", "excavatoroperations", 8, 0, 0),
         obj("LoadStones", children=stones("Stone", 10, 8, dz=4)), vehiclepos(8), dumperpos(8)],
        # 9: the combined level plays the stages of 1, 2, 3, 5 and 6 on their own level objects
        [vehiclepos(9)],
        # 10: inspection
        [trigger("InspectArea1", "inspectarea", 10, 0, 30), trigger("InspectArea2", "inspectarea", 10, 20, 50),
         trigger("InspectEnd", "inspectend", 10, 40, 70), vehiclepos(10)],
    ]
    return [obj(f"Level{i + 1}", active=False, children=kids) for i, kids in enumerate(levels)]
