"""The level scene (build index 5), in which every level is played."""
from .common import obj, comp
from .level_hud import hud
from .level_sites import level_objects
from .level_vehicles import player, vehicles_root
from .services import beacon_manager


def level_scene():
    return {
        "name": "level",
        "objects": [
            obj("GameManager", components=[comp("Constants")]),
            hud(),
            obj("LevelManager", components=[comp("LevelManager", DrillerBtn="HUD/Canvas/DrillerBtn")],
                children=level_objects()),
            vehicles_root(),
            player(),
            beacon_manager(),
        ],
    }
