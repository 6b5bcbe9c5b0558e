"""Levels 2 and 3: the tunnel driller and the tractor's plow."""
from .common import obj, comp
from .looks import renderer
from . import world as W
from .level_places import on_ground, trigger, vehiclepos, stone_row


def tunnel_inside():
    tx, portal, face = W.TUNNEL_X, W.TUNNEL_PORTAL_Z, W.TUNNEL_FACE_Z
    return trigger("TunnelEnter", "tunnelenter", (tx, (portal + face) / 2 + 2),
                   size=(2 * W.TUNNEL_HALF_WIDTH - 0.5, 6.0, face - portal - 2), marker=False)


def border(name, x, z):
    return obj(name, pos=on_ground(x, z, 0.5), components=[comp("BoxCollider", size=[1.0, 1.0, 1.0]),
                                                           renderer("box", "concrete")])


def driller_level():
    """Level 2; child 0 holds the stones to drill."""
    tx, portal, face = W.TUNNEL_X, W.TUNNEL_PORTAL_Z, W.TUNNEL_FACE_Z
    loading = W.pad("LoadingArea").centre
    dump = W.pad("DumpSite").centre
    apron = W.pad("TunnelApron").centre
    return [obj("DrillStones", children=stone_row("Stone", 5, (tx, portal + 24), spacing=2.8, loose=False)),
     trigger("TunnelObjective", "tunnelobj", (tx, portal - 12)),
     tunnel_inside(),
     trigger("Parking", "parking", (tx, face - 8)),
     vehiclepos((238, 332), (tx, portal))]


def tractor_level():
    """Level 3; child 0 its parking place, child 1 the stones and four further pieces."""
    tx, portal, face = W.TUNNEL_X, W.TUNNEL_PORTAL_Z, W.TUNNEL_FACE_Z
    loading = W.pad("LoadingArea").centre
    dump = W.pad("DumpSite").centre
    apron = W.pad("TunnelApron").centre
    return [trigger("TractorParking", "parking", (apron[0] - 20, apron[1] - 6), active=False),
     obj("PlowStones", children=stone_row("Stone", 10, (tx, portal - 12), spacing=3.0) + [
         border("Border1", tx + 18, apron[1] - 6), border("Border2", tx + 30, apron[1] - 6),
         border("Border3", tx + 18, apron[1] + 6), border("Border4", tx + 30, apron[1] + 6)]),
     trigger("CollectionArea", "Untagged", (tx + 24, apron[1]), size=(10.0, 3.0, 10.0), marker=True),
     tunnel_inside(),
     vehiclepos((232, 330), (tx, portal))]
