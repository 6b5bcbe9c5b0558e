"""The start-up scene (build index 0): the ads manager, which checks the network, starts the ad network
and moves on to the main menu after its delay, and the analytics wrapper."""
from .services import adsmanager_object, beacon_manager


def startup_scene():
    return {
        "name": "startup",
        "objects": [
            adsmanager_object("Adsmanager"),
            beacon_manager(),
        ],
    }
