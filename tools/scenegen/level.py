"""The level scene (build index 5), in which every level is played."""
from .common import obj, comp, TERRAIN_SIZE, TERRAIN_FLAT
from .level_hud import hud
from .level_sites import level_objects
from .level_vehicles import player, vehicles_root


def terrain():
    # Its corner is the world origin; two texture layers (ground, and dug earth for the excavator).
    return obj("Terrain", tag="terrain", components=[
        comp("Terrain", size=list(TERRAIN_SIZE), heightmapResolution=513, alphamapResolution=512,
             alphamapLayers=2, flatHeight=TERRAIN_FLAT),
        comp("TerrainCollider"),
    ])


def level_scene():
    return {
        "name": "level",
        "objects": [
            obj("GameManager", components=[comp("Constants"), comp("GameController")]),
            terrain(),
            hud(),
            obj("LevelManager", components=[comp("LevelManager", DrillerBtn="HUD/Canvas/DrillerBtn")],
                children=level_objects()),
            vehicles_root(),
            player(),
        ],
    }
