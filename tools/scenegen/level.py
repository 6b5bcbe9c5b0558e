"""The level scene (build index 5), in which every level is played."""
from .common import obj, comp
from .looks import part
from . import world as W
from .level_bounds import level_bounds
from .level_hud import hud, minimap_canvas, map_canvas, FAIL_REASON
from .level_props import site
from .level_sites import crushed_stones, level_objects
from .level_vehicles import player, vehicles_root
from .level_world import world_objects
from .services import beacon_manager


# A clear late-morning sky: pale and hazy at the horizon (the distance haze takes this colour), deep blue
# overhead.
SKY_HORIZON, SKY_TOP = "#c4d3df", "#4a7fc0"


def cameras():
    """The game camera with its follow and orbit behaviours, the top-down camera of the full-screen map,
    and the switcher that drives them."""
    main = obj("MainCamera", tag="MainCamera", pos=(60, 5, 50), components=[
        comp("Camera", background=SKY_HORIZON, skyTop=SKY_TOP, shadowDistance=50.0),
        comp("FollowCamera", distance=6.0, height=2.5, avoidWalls=True),
        comp("OrbitCamera", enabled=False, avoidWalls=True),
    ])
    map_camera = obj("MapCamera", active=False, pos=(250, 400, 250), rot=(90, 0, 0), components=[
        comp("Camera", orthographic=True, orthographicSize=260.0, depth=1),
        comp("MapMarkers"),
    ])
    switcher = obj("CameraManager", components=[comp("CameraControler", cam="MainCamera", orbitCam="MainCamera")])
    return [main, map_camera, switcher]


def map_manager():
    return obj("MapManager", components=[
        comp("MiniMapManager", target="MiniMapCanvas/MiniMap"),
        comp("MapController", mainCanvas="HUD/Canvas", minimapCanvas="MiniMapCanvas", mapCamera="MapCamera",
             MainCamera="MainCamera", crossBtn="MapCanvas/CrossBtn"),
    ])


def sound_manager():
    """The music and the interface sounds; the clips are made in code (game/ingame/sound_clips.cpp). Neither
    is placed in the world; the music plays on the music bus, the rest on the effects bus."""
    return obj("SoundManager", components=[comp(
        "SoundManager", backGroundMusicSource="SoundManager/Music", generalMusicSource="SoundManager/General",
        clickSound="click", openDoorClip="door_open", closeDoorClip="door_close")], children=[
        obj("Music", components=[comp("AudioSource", clip="music", loop=True, volume=0.6, playOnAwake=True,
                                      bus="music")]),
        obj("General", components=[comp("AudioSource", clip="site_ambience", loop=True, volume=0.4,
                                        playOnAwake=True)]),
    ])


def terrain():
    # Its corner is the world origin; the maps are world.py's. Layers: dry ground, dug earth (the
    # excavator paints it), the tracks' gravel, grass.
    return obj("Terrain", tag="terrain", components=[
        comp("Terrain", size=list(W.SIZE), heightmap=W.HEIGHTS_NAME, alphamap=W.HEIGHTS_NAME, layers=[
                 {"texture": "ground", "color": "#b8a27e", "tileSize": 6.0},
                 {"texture": "dirt", "color": "#7a5a3c", "tileSize": 3.0},
                 {"texture": "gravel", "color": "#c9c1b2", "tileSize": 1.6},
                 {"texture": "grass", "color": "#e8eed8", "tileSize": 4.0}]),
        comp("TerrainCollider"),
        # Where the excavator's bucket is in the ground, it sinks (about 0.4 m a second under the brush's
        # middle at 60 frames a second) and turns to dug earth; both come back when the level is left.
        comp("Digg", DepthofDigg=0.00017, DiggTexture={"brush": "round", "width": 6, "height": 6, "hardness": 0.3}),
        comp("TextureChanger", tex={"brush": "round", "width": 6, "height": 6, "hardness": 0.3}),
    ])


def objective_beacon():
    """The beacon over the next place to reach: a turning marker, pointing down, over a shaft of light."""
    height = 4.0
    return obj("ObjectiveBeacon", components=[comp("ObjectiveBeacon", height=height)], children=[
        obj("Beacon", active=False, children=[
            part("Marker", "box", "objective_marker", (0, 0, 0), (0.8, 0.8, 0.8), rot=(45, 0, 45)),
            part("Shaft", "cylinder", "objective_shaft", (0, -height / 2, 0), (0.5, height, 0.5)),
        ])])


def level_scene():
    return {
        "name": "level",
        "objects": [
            # The level outcome subscribes before the HUD, so a completion is stored before its dialog shows.
            obj("GameManager", components=[comp("Constants"), comp("Game_EndStatus_Manager", failReasonText=FAIL_REASON),
                                           comp("Generic_UI_Controllers"), comp("FPSDisplay", enabled=False),
                                           # Off the phone, escape pauses the level instead of quitting.
                                           comp("BackKey", onBack=[{"target": "GameManager",
                                                                    "component": "Generic_UI_Controllers",
                                                                    "op": "BackPressed"}])]),
            obj("GameController", components=[comp("GameController")]),
            terrain(),
            hud(),
            minimap_canvas(),
            map_canvas(),
            obj("LevelManager", components=[comp("LevelManager", DrillerBtn="HUD/Canvas/DrillerBtn")],
                children=level_objects()),
            vehicles_root(),
            player(),
            *cameras(),
            map_manager(),
            sound_manager(),
            beacon_manager(),
            objective_beacon(),
            *world_objects(),
            crushed_stones(),
            *site(),
            level_bounds(),
        ],
    }
