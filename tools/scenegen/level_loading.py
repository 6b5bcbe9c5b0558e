"""Levels 4 to 8: the dumper truck and the excavator."""
from .common import obj
from . import world as W
from .level_places import on_ground, trigger, vehiclepos, dumperpos, stone_row


def delivery_level():
    """Level 4: the dumper's delivery from the site yard to the tunnel"""
    tx, portal, face = W.TUNNEL_X, W.TUNNEL_PORTAL_Z, W.TUNNEL_FACE_Z
    loading = W.pad("LoadingArea").centre
    dump = W.pad("DumpSite").centre
    apron = W.pad("TunnelApron").centre
    return [trigger("Parking", "parking", (apron[0] - 12, apron[1])), vehiclepos((118, 98), (160, 108))]


def loading_level():
    """Level 5: the excavator loads the dumper; child 0 the excavator's parking place"""
    tx, portal, face = W.TUNNEL_X, W.TUNNEL_PORTAL_Z, W.TUNNEL_FACE_Z
    loading = W.pad("LoadingArea").centre
    dump = W.pad("DumpSite").centre
    apron = W.pad("TunnelApron").centre
    return [trigger("ExcavatorParking", "parking", (loading[0] - 16, loading[1] - 12), active=False),
     trigger("StonePickPoint", "stonepickpoint", (loading[0] - 14, loading[1])),
     trigger("Operations", "excavatoroperations", (loading[0], loading[1])),
     obj("LoadStones", children=stone_row("Stone", 10, (loading[0] - 3, loading[1] + 6), spacing=1.6)),
     vehiclepos((loading[0] - 40, loading[1] - 6), loading),
     dumperpos((loading[0] + 7, loading[1] + 1), (loading[0] + 7, loading[1] + 20))]


def dumping_level():
    """Level 6: the loaded dumper drives to the dump site and tips; child 0 shows where the load goes"""
    tx, portal, face = W.TUNNEL_X, W.TUNNEL_PORTAL_Z, W.TUNNEL_FACE_Z
    loading = W.pad("LoadingArea").centre
    dump = W.pad("DumpSite").centre
    apron = W.pad("TunnelApron").centre
    return [obj("DumpMark", active=False, pos=on_ground(dump[0] + 6, dump[1] + 6)),
     trigger("Parking", "parking", dump),
     vehiclepos((loading[0] + 4, loading[1] + 2), (382, 212))]


def accident_level():
    """Level 7: the accident; child 0 the tractor's parking, child 1 the dumper's, child 2 the spilled stones"""
    tx, portal, face = W.TUNNEL_X, W.TUNNEL_PORTAL_Z, W.TUNNEL_FACE_Z
    loading = W.pad("LoadingArea").centre
    dump = W.pad("DumpSite").centre
    apron = W.pad("TunnelApron").centre
    return [trigger("TractorParking", "parking", (206, 104), active=False),
     trigger("DumperParking", "parking", (238, 138), active=False),
     obj("SpilledStones", children=stone_row("Stone", 10, (244, 140), spacing=2.2)),
     trigger("CollectionArea", "Untagged", (252, 122), size=(10.0, 3.0, 10.0), marker=True),
     vehiclepos((190, 110), (244, 140)),
     dumperpos((150, 100), (200, 114))]


def load_and_dump_level():
    """Level 8: loading, then the excavator parks and the dumper drives to the dump site and tips;"""
    tx, portal, face = W.TUNNEL_X, W.TUNNEL_PORTAL_Z, W.TUNNEL_FACE_Z
    loading = W.pad("LoadingArea").centre
    dump = W.pad("DumpSite").centre
    apron = W.pad("TunnelApron").centre
    # child 0 the excavator's parking, child 1 the dumper's at the dump site
    return [trigger("ExcavatorParking", "parking", (loading[0] - 16, loading[1] - 12), active=False),
     trigger("DumperParking", "parking", dump, active=False),
     trigger("StonePickPoint", "stonepickpoint", (loading[0] - 14, loading[1])),
     trigger("Operations", "excavatoroperations", (loading[0], loading[1])),
     obj("LoadStones", children=stone_row("Stone", 10, (loading[0] - 3, loading[1] + 6), spacing=1.6)),
     vehiclepos((loading[0] - 40, loading[1] - 6), loading),
     dumperpos((loading[0] + 7, loading[1] + 1), (loading[0] + 7, loading[1] + 20))]
